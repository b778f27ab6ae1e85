#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace ado {
class Connection;
}

// The employee list the accounting package writes with its Export command (an IIF file): read
// into records first, then stored in one transaction. Nothing here draws anything.

// One employee line, its values cleaned and cut to their columns.
struct ImportedEmployee {
    int Line = 0;            // 1-based line of the file
    QString QbName;          // NAME
    QString SocSecNum;       // SSNO, trimmed
    QString Phone;           // PHONE1
    QString FirstName;       // FIRSTNAME
    QString MI;              // MIDINIT, its first character
    QString LastName;        // LASTNAME
    bool Shortened = false;  // a value was longer than its column and was cut
};

struct ImportFile {
    std::vector<ImportedEmployee> Employees;
    int SkippedWithoutSsn = 0;
    // The number is the employee's key: cut to its column it would name another employee.
    int SkippedSsnTooLong = 0;
    // The file is UTF-8 (by its mark or its characters) or UTF-16 text but for some bytes; read
    // otherwise its names would be stored garbled ("RenÃ©e", "B\uFFFD"), so nothing of it may be
    // stored. DamagedLine is the first such byte's line (0: none), DamagedEncoding the encoding.
    int DamagedLine = 0;
    QString DamagedEncoding;
    // The file's header names a product, version or release the import does not know, or an
    // employee line comes before any accepted release; nothing of the file may be stored then.
    bool Refused = false;
    int RefusedLine = 0;
};

// The longest text each column of Employees takes.
struct EmployeeColumnLengths {
    int QbName = 50;
    int SocSecNum = 11;
    int Phone = 25;
    int FirstName = 50;
    int MI = 5;
    int LastName = 50;
};

// The file's bytes as text: UTF-16 or UTF-8 when it starts with their byte-order mark, UTF-8 when
// it is valid UTF-8, Windows-1252 (what the accounting package writes) otherwise.
struct ImportText {
    QString Text;
    // The 1-based line of the first bad byte of a file marked as UTF-16 or UTF-8, or holding UTF-8
    // characters beside bytes that are not UTF-8; 0 when the file keeps to its encoding.
    int DamagedLine = 0;
    QString Encoding; // of a damaged file: "UTF-8" or "UTF-16"
};
ImportText DecodeImportText(const QByteArray& bytes);

// Reads the header and employee lines; lines end with CR LF or LF, or with CR alone in a file
// without LF. Values lose every control character (a TAB or line break
// inside a value would forge records in the payroll exports).
ImportFile ParseEmployeeList(const QByteArray& bytes, const EmployeeColumnLengths& lengths = {});

// The declared lengths of the Employees columns of the open database.
EmployeeColumnLengths ReadEmployeeColumnLengths(ado::Connection& cn);

// A social security number in its one compared form: its digits. Empty when it has none.
QString SsnKey(const QString& ssn);

struct ImportOutcome {
    bool Ok = false;
    int Processed = 0;        // lines stored
    int Added = 0;
    int Updated = 0;
    int FailedLine = 0;       // the line whose statement failed; nothing was stored then
    QString Error;
};

// Stores the records in one transaction: an employee whose social security number is stored is
// updated (names, initial, phone, accounting name; wage, balances and password stay), any other is
// added with the wage 0. `progress` is told the count after each stored line.
ImportOutcome StoreImportedEmployees(ado::Connection& cn, const std::vector<ImportedEmployee>& employees,
                                     const std::function<void(int processed)>& progress = {});
