/*
 * Turns SQLite result codes into the numbered errors the program tests and shows. A failed call
 * goes to SqliteError, which settles on one code and one message, lets NumberFor pick a number
 * from them, and has MakeError join the fixed text of that number with the detail. NumberFor goes
 * from the extended code to the primary one, and looks at the message only for SQLITE_ERROR. A
 * database file replaced while it was open leaves this path early and gets its own description.
 */
#include "platform/ado/Error.h"

#include "platform/ado/PlainFileVfs.h"

#include <sqlite3.h>

namespace ado {

namespace {

// The default text also serves 3000, the number given when nothing more exact fits, so a number
// without a case still gets a readable description.
QString PlainText(int number)
{
    switch (number) {
    case 3001: return QStringLiteral("Invalid argument.");
    case 3021: return QStringLiteral("Either BOF or EOF is True, or the current record has been deleted.");
    case 3022: return QStringLiteral("The change was not saved because it would create a duplicate value in a key or unique field.");
    case 3026: return QStringLiteral("Not enough space on disk.");
    case 3027: return QStringLiteral("Cannot update. Database or object is read-only.");
    case 3034: return QStringLiteral("You tried to commit or rollback a transaction without first beginning a transaction.");
    case 3043: return QStringLiteral("Disk or network error.");
    case 3044: return QStringLiteral("The database file could not be opened. Check that the file and its folder exist and that you may read and write them.");
    case 3061: return QStringLiteral("The statement names a field that does not exist.");
    case 3075: return QStringLiteral("Syntax error in the SQL statement.");
    case 3078: return QStringLiteral("The database cannot find the table named in the statement.");
    case 3163: return QStringLiteral("The field is too small to accept the amount of data you attempted to add.");
    case 3129: return QStringLiteral("Invalid SQL statement: the statement is empty.");
    case 3142: return QStringLiteral("Characters found after end of SQL statement.");
    case 3201: return QStringLiteral("You cannot add or change a record because a related record is required.");
    case 3211: return QStringLiteral("The database engine couldn't lock the database because it is already in use by another person or process.");
    case 3234: return QStringLiteral("The statement did not finish within its time limit and was stopped.");
    case 3262: return QStringLiteral("Couldn't lock table; it is currently in use.");
    case 3265: return QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.");
    case 3314: return QStringLiteral("A field that requires a value was left empty.");
    case 3317: return QStringLiteral("One or more values are prohibited by the validation rule set for the table.");
    case 3326: return QStringLiteral("This Recordset is not updateable.");
    case 3343: return QStringLiteral("Unrecognized database format: the file is damaged or is not a database.");
    case 3380: return QStringLiteral("The table already has a field of that name.");
    case 3426: return QStringLiteral("This action was cancelled by an associated object.");
    case 3464: return QStringLiteral("Data type mismatch in criteria expression.");
    case 6: return QStringLiteral("Overflow.");
    case 3704: return QStringLiteral("Operation is not allowed when the object is closed.");
    default: return QStringLiteral("The database engine reported an error.");
    }
}

// SQLITE_ERROR covers many kinds of mistakes; only its message tells them apart.
int NumberForGenericError(const QString& message)
{
    // These tests rely on the wording of SQLite's English messages, as in "no such table: T"; a
    // message worded otherwise falls through to 3000.
    if (message.startsWith(QLatin1String("no such table")))
        return 3078;
    if (message.startsWith(QLatin1String("no such column")))
        return 3061;
    if (message.startsWith(QLatin1String("duplicate column name")))
        return 3380;
    if (message.contains(QLatin1String("syntax error")) || message.startsWith(QLatin1String("incomplete input"))
        || message.startsWith(QLatin1String("unrecognized token")))
        return 3075;
    // This test and the next catch messages raised by the SQL functions in JetSql.cpp, so the
    // opening words there and here must stay the same.
    if (message.startsWith(QLatin1String("Data type mismatch")))
        return 3464;
    if (message.startsWith(QLatin1String("Overflow")))
        return 6;
    return 3000;
}

int NumberFor(int extended, const QString& message)
{
    // Extended constraint codes go first because they share one low byte: SQLITE_CONSTRAINT_UNIQUE
    // is 2067, and 2067 & 0xff is 19, plain SQLITE_CONSTRAINT, which would end as 3317 instead of
    // 3022.
    switch (extended) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return 3022;
    case SQLITE_CONSTRAINT_NOTNULL:
        return 3314;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return 3201;
    }
    switch (extended & 0xff) {
    case SQLITE_ERROR: return NumberForGenericError(message);
    case SQLITE_BUSY: return 3211;
    case SQLITE_LOCKED: return 3262;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH: return 3044;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return 3343;
    case SQLITE_READONLY: return 3027;
    case SQLITE_INTERRUPT: return 3234;
    case SQLITE_IOERR: return 3043;
    case SQLITE_FULL: return 3026;
    case SQLITE_CONSTRAINT: return 3317;
    case SQLITE_MISMATCH: return 3464;
    case SQLITE_RANGE: return 3001;
    default: return 3000;
    }
}

}

// NativeCode stays 0 here, which marks an error of the layer itself; a caller that has an SQLite
// code sets it afterwards.
Error MakeError(int number, const QString& detail, const QString& sql)
{
    Error e;
    e.Number = number;
    e.Description = PlainText(number);
    if (!detail.isEmpty())
        e.Description += QStringLiteral(" (%1)").arg(detail);
    e.Sql = sql;
    return e;
}

bool IsReplacedFile(const Error& e)
{
    // The whole extended code is compared, since other read-only failures share its low byte and
    // the number 3027.
    return e.NativeCode == SQLITE_READONLY_DBMOVED;
}

Error ReplacedFileError(const QString& sql)
{
    // Not the read-only text: no right of the file is at fault, and trying again on the same file never helps.
    Error e = MakeError(3027, {}, sql);
    // Number stays 3027, so a test for a read-only database still matches; the description and
    // NativeCode tell the two cases apart.
    e.Description = QStringLiteral("The database file was replaced by another file after it was opened (a compaction or a "
                                   "restore), so nothing was written to it.");
    e.NativeCode = SQLITE_READONLY_DBMOVED;
    return e;
}

Error SqliteError(sqlite3* db, int rc, const QString& sql)
{
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    // The handle's code can be stale when the failure came from outside a statement.
    const int code = (extended & 0xff) == (rc & 0xff) ? extended : rc;
    // The handle's message is used only when its code was accepted. With rc 19 and a handle code
    // of 2067 the low bytes agree and 2067 is kept; with a handle code of 0, rc stands and
    // sqlite3_errstr supplies a general text.
    QString message = db && code == extended ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    // SQLite says only that it could not open "the database file", even when it was the journal, or
    // that a read-only connection could not play a journal back.
    if (const QString refused = TakeRefusedFile(); !refused.isEmpty() && IsOpenFailure(code))
        message = refused;
    // This must come before NumberFor, which would see only the low byte, SQLITE_READONLY, and
    // lead to the ordinary read-only text.
    if (code == SQLITE_READONLY_DBMOVED)
        return ReplacedFileError(sql);
    // The message serves twice: it can decide the number and it becomes the detail, so "no such
    // table: T" yields 3078 with that text in brackets after the plain one.
    Error e = MakeError(NumberFor(code, message), message, sql);
    e.NativeCode = code;
    return e;
}

}
