#include "timeclock/startup/UpdateUtilityPanel.h"

#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "shared/DoesFileExist.h"
#include "shared/Paths.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/Program.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kNotFound = QStringLiteral("Zip");

// Copies beside the target and renames over it: an interrupted copy never leaves a broken
// program, and a running copy keeps its old file until it ends.
bool ReplaceWhole(const QString& source, const QString& target, QString* error)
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

}

QString UtilityPanelFileName()
{
#ifdef Q_OS_WIN
    return QStringLiteral("tlUtilityPanel.exe");
#else
    return QStringLiteral("tlUtilityPanel");
#endif
}

void UpdateUtilityPanel(Program& p)
{
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("UpdateUtilityPanel"));
    const QString product = Program::Product();
    const QString folders = QStringLiteral("Folders");
    const QString programFolder = WithClosingSeparator(p.AppFolder);

    if (GetFromLocalFolder(programFolder, QStringLiteral("InstFldr"), kNotFound) == kNotFound) {
        QString found = GetLocalMachineSetting(product, folders, QStringLiteral("InstallFolder"), kNotFound);
        if (found == kNotFound)
            found = registry::GetSetting(product, folders, QStringLiteral("InstallFolder"), kNotFound);
        p.InstallFolderPath = found != kNotFound ? found : programFolder + QStringLiteral("InstallFolder/");
        SaveToLocalFolder(programFolder, QStringLiteral("InstFldr"), p.InstallFolderPath);
        registry::SaveSetting(product, folders, QStringLiteral("InstallFolder"), p.InstallFolderPath);
    }

    const QString source = QDir(p.InstallFolderPath).filePath(UtilityPanelFileName());
    const QString target = programFolder + UtilityPanelFileName();
    const auto sourceTime = DoesFileExist(source);
    if (!sourceTime)
        return;
    const auto targetTime = DoesFileExist(target);
    if (!targetTime || *sourceTime > *targetTime) {
        QString error;
        trap::Attempt([&] { return ReplaceWhole(source, target, &error); },
                      [&] { return trap::Failure{75, error, source + QStringLiteral(" -> ") + target}; });
    }
    QCoreApplication::processEvents();
}
