#include "timeclock/startup/DatabaseChecks.h"

#include "platform/ado/Connection.h"
#include "shared/ProgramTables.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <unistd.h>

namespace {

bool MayWrite(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

}

std::optional<QString> DatabaseDamage(ado::Connection& cn)
{
    ado::ResultRows result;
    // quick_check reports up to this many problems; the first few say enough.
    if (!cn.Run(QStringLiteral("PRAGMA quick_check(5)"), {}, 0, &result))
        return cn.LastError().Description;
    QStringList problems;
    for (const QVariantList& row : std::as_const(result.Rows)) {
        const QString line = row.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    if (!problems.isEmpty())
        return QStringLiteral("The database file is damaged: ") + problems.join(QStringLiteral("; "));

    QStringList missing;
    for (const QString& table : ProgramTables()) {
        ado::ResultRows found;
        if (!cn.Run(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ? COLLATE NOCASE"), {table}, 0,
                    &found))
            return cn.LastError().Description;
        if (found.Rows.isEmpty())
            missing << table;
    }
    if (!missing.isEmpty())
        return QStringLiteral("The database file lacks the table(s) ") + missing.join(QStringLiteral(", "))
            + QStringLiteral(": it is not a whole Tempolark database");
    return std::nullopt;
}

WriteProblem DatabaseWriteProblem(const QString& databasePath)
{
    if (!MayWrite(databasePath))
        return WriteProblem::ReadOnlyFile;
    if (!MayWrite(QFileInfo(databasePath).absolutePath()))
        return WriteProblem::ReadOnlyFolder;
    return WriteProblem::None;
}
