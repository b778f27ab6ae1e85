#include "shared/ProgramFiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

QString UtilityPanelFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tlUtilityPanel.exe");
#else
    return QStringLiteral("tlUtilityPanel");
#endif
}

QString TimeClockFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("Tempolark.exe");
#else
    return QStringLiteral("Tempolark");
#endif
}

bool ReplaceFileWhole(const QString& source, const QString& target, QString* error)
{
    const QString temp = target + QStringLiteral(".new");
    QFile::remove(temp);
    QFile in(source);
    if (!in.copy(temp)) {
        *error = in.errorString();
        return false;
    }
    QFile copy(temp);
    const QDateTime modified = QFileInfo(source).lastModified();
    if (copy.open(QIODevice::ReadWrite)) {
        copy.setFileTime(modified, QFileDevice::FileModificationTime);
        copy.close();
    }
    copy.setPermissions(QFile(source).permissions());
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temp);
        return false;
    }
    return true;
}
