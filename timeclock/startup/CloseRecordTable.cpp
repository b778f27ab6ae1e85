#include "timeclock/startup/CloseRecordTable.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"

bool AddCloseRecordTable(ado::Connection& cn)
{
    ado::ResultRows found;
    if (!cn.Run(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'PpCloses' COLLATE NOCASE"), {},
                cn.CommandTimeout(), &found))
        return false;
    if (!found.Rows.isEmpty())
        return true;
    // The same table resources/tl.sql gives a new database; another clock starting at once may add
    // it first. PendingExport holds a path, which compares with its letter case.
    ado::Transaction trans(cn, true);
    return trans.IsActive()
        && cn.Execute(QStringLiteral("CREATE TABLE IF NOT EXISTS PpCloses (CloseId INTEGER PRIMARY KEY AUTOINCREMENT, "
                                     "PpEnds VARCHAR(25) COLLATE NOCASE NOT NULL, CloseMark VARCHAR(16) COLLATE NOCASE NOT NULL, "
                                     "PendingExport TEXT, Reopened INTEGER DEFAULT 0)"))
        && cn.Execute(QStringLiteral("CREATE INDEX IF NOT EXISTS PpClosesByPpEnds ON PpCloses (PpEnds)")) && trans.Commit();
}
