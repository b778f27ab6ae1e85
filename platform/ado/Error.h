#pragma once

#include <QString>

struct sqlite3;

namespace ado {

// A failure of the database layer. Number is the Jet-style number the program tests and shows;
// NativeCode is SQLite's extended result code (0 when the failure did not come from SQLite).
//
// | Number | when                                                                   |
// |--------|------------------------------------------------------------------------|
// | 6      | a number beyond what format() or DatePart() can convert (Overflow)     |
// | 3000   | any other failure of the database engine                               |
// | 3001   | a bad argument: wrong count of parameters, unsupported command type    |
// | 3021   | a field read while the recordset stands on no row (BOF or EOF)         |
// | 3022   | a duplicate value in a unique column or key                            |
// | 3026   | the disk is full                                                       |
// | 3027   | the file or folder is read-only                                        |
// | 3034   | a commit or rollback with no transaction open                          |
// | 3043   | a disk or network error while reading or writing                       |
// | 3044   | the file cannot be opened: missing file or folder, no rights           |
// | 3061   | an unknown column name in the statement                                |
// | 3075   | a syntax error in the statement                                        |
// | 3078   | an unknown table name in the statement                                 |
// | 3129   | an empty statement                                                     |
// | 3142   | text after the end of the statement (one statement per call)           |
// | 3163   | a text longer than its column's declared length (VARCHAR(n))          |
// | 3201   | a foreign key has no matching row                                      |
// | 3211   | the database is locked by another connection (SQLITE_BUSY)             |
// | 3234   | the statement ran past its time limit and was stopped                  |
// | 3262   | a table is locked by this connection's own work (SQLITE_LOCKED)        |
// | 3265   | an unknown field name or index asked of a recordset                    |
// | 3314   | a required column got no value (NOT NULL)                              |
// | 3317   | a value breaks a CHECK rule or another constraint                      |
// | 3326   | a write asked of a query that cannot be written back                   |
// | 3343   | the file is damaged or is not a database ("Unrecognized database format") |
// | 3380   | ALTER TABLE ADD of a column the table already has                      |
// | 3426   | the change was refused by a hook of the data control                   |
// | 3464   | a value of the wrong kind given to a function (not a date, ...)        |
// | 3704   | an operation on a closed connection or recordset                       |
struct Error {
    int Number = 0;
    int NativeCode = 0;
    QString Description;
    QString Sql;

    bool IsSet() const { return Number != 0; }
};

// An error of the layer itself; Description is the plain text, extended with detail when given.
Error MakeError(int number, const QString& detail = {}, const QString& sql = {});
// True when the error says the connection's file was replaced under it (renamed away, another file put
// under its name): nothing was written, and nothing written there would reach whoever opens the name.
bool IsReplacedFile(const Error& e);
// The error of a write stopped because the connection's file was replaced under it.
Error ReplacedFileError(const QString& sql = {});

// The error SQLite reported for result code rc on db, classified into the numbers above.
Error SqliteError(sqlite3* db, int rc, const QString& sql = {});

}
