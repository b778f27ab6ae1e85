#include "timeclock/startup/CloseRecordTable.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"

#include <QStringList>

#include <optional>

namespace {

// The columns that keep each close's export file, as "name type", that the table lacks.
std::optional<QStringList> MissingExportFileColumns(ado::Connection& cn)
{
    ado::ResultRows columns;
    if (!cn.Run(QStringLiteral("SELECT name FROM pragma_table_info('PpCloses')"), {}, cn.CommandTimeout(), &columns))
        return std::nullopt;
    QStringList have;
    for (const QVariantList& r : columns.Rows)
        have << r.value(0).toString();
    QStringList missing;
    for (const char* column : {"ExportPath TEXT", "ExportDevice INTEGER", "ExportInode INTEGER"}) {
        const QString definition = QString::fromLatin1(column);
        if (!have.contains(definition.section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive))
            missing << definition;
    }
    return missing;
}

// A record made before it kept each close's export file lacks its columns; its closes then hold no
// file, which no later run is kept from replacing. Another clock starting at once may add them first.
bool AddExportFileColumns(ado::Connection& cn)
{
    const auto missing = MissingExportFileColumns(cn);
    if (!missing || missing->isEmpty())
        return missing.has_value();
    ado::Transaction trans(cn, true);
    const auto stillMissing = trans.IsActive() ? MissingExportFileColumns(cn) : std::nullopt;
    if (!stillMissing)
        return false;
    for (const QString& definition : *stillMissing) {
        if (!cn.Execute(QStringLiteral("ALTER TABLE PpCloses ADD COLUMN ") + definition))
            return false;
    }
    return trans.Commit();
}

} // namespace

bool AddCloseRecordTable(ado::Connection& cn)
{
    ado::ResultRows found;
    if (!cn.Run(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'PpCloses' COLLATE NOCASE"), {},
                cn.CommandTimeout(), &found))
        return false;
    if (!found.Rows.isEmpty())
        return AddExportFileColumns(cn);
    // The same table resources/tl.sql gives a new database; another clock starting at once may add
    // it first. PendingExport and ExportPath hold paths, which compare with their letter case.
    ado::Transaction trans(cn, true);
    return trans.IsActive()
        && cn.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PpCloses (CloseId INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "PpEnds VARCHAR(25) COLLATE NOCASE NOT NULL, CloseMark VARCHAR(16) COLLATE NOCASE NOT NULL, "
                                     "PendingExport TEXT, Reopened INTEGER DEFAULT 0, ExportPath TEXT, ExportDevice INTEGER, "
                                     "ExportInode INTEGER)"))
        && cn.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS PpClosesByPpEnds ON PpCloses (PpEnds)")) && trans.Commit();
}
