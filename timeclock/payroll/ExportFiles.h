#pragma once

#include "shared/Currency.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <sys/types.h>

class QTemporaryFile;

// The payroll files a pay-period run writes: a CSV file of each employee's daily hours and wages,
// or QuickBooks IIF time activities of daily hours by payroll item. Lines end in CR LF, the last
// one too, and the bytes are Windows-1252 whatever the machine's locale, as the accounting
// package reads them.

enum class ExportKind { None, Csv, Iif };

inline const QString CsvExportEntry = QStringLiteral("CSV File");
inline const QString IifExportEntry = QStringLiteral("QuickBooks");

// The kind the export list's entry names; an entry it does not know exports nothing.
ExportKind ExportKindOf(const QString& ExportTo);

// The employee fields the files carry, Null read as empty.
struct ExportEmployee {
    QString LastName;
    QString FirstName;
    QString MI;
    QString SocSecNum;
    QString QbName;
};

// One day's figures of one employee.
struct ExportDay {
    QDate Day;
    Currency Regular;
    Currency Overtime;
    Currency DoubleTime;
    Currency Sick;
    Currency Vacation;
    Currency Holiday;
    Currency Wages;
};

// A CSV field as it stands, or between double quotes (its quotes doubled) when it holds a comma,
// a quote or a line break, so a name or a money text with a comma stays one field.
QString CsvField(const QString& value);
// "Last, First, MI, SSN, 8.00, 0.00, $96.00" and CR LF; the names and SSN trimmed.
QString CsvLine(const ExportEmployee& employee, const ExportDay& day);

// The characters of the employee's fields that the kind of file writes (CSV: names and SSN; IIF:
// the QuickBooks name) which Windows-1252 has no byte for, each once, in the order they stand, as
// "Đ đ"; empty when every character fits. Such a character is written as "?", and the accounting
// package then finds no employee of that name.
QString CharactersTheFileCannotHold(ExportKind kind, const ExportEmployee& employee);
// The question asked before a run exports names holding such characters; `names` are lines such as
// "Đorđević, Ana: Đ đ".
QString UnwritableNamesText(ExportKind kind, const QStringList& names);
inline const QString UnwritableNamesTitle = QStringLiteral("Names the Export File Cannot Hold");

QString IifHeading();
// The day's time activities, one line per payroll item with hours above 0, in the items' order;
// empty when the employee has no QuickBooks name.
QString IifLines(const ExportEmployee& employee, const ExportDay& day);

// The payroll items QuickBooks must hold for the overtime method, in the order lines use them.
QStringList PayrollItemsFor(int OvertimeMethod);
inline const QString QuickBooksNoteTitle = QStringLiteral("Note:");
QString QuickBooksNoteText(int OvertimeMethod);


// How the export file reaches the disk: the system's own calls, which a test replaces with a
// system that takes a write only in part or reports a full disk when the data goes out.
struct ExportFileIo {
    std::function<ssize_t(int fd, const void* data, std::size_t size)> Write;
    std::function<int(int fd)> Sync;
    std::function<int(const char* from, const char* to)> Rename;
    // Puts the folder's entries on the disk; false, errno set, when it cannot.
    std::function<bool(const QString& folder)> Flush;
};
ExportFileIo SystemFileIo();

// The export file of one run. It is written under a temporary name beside the chosen one, readable
// and writable by its owner only (it holds social security numbers), and takes the chosen name
// only once it is whole on the disk, so a run that fails never leaves a half file there and a
// file of that name stays as it was.
class ExportFile {
public:
    explicit ExportFile(ExportFileIo io = SystemFileIo());
    ~ExportFile();
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    // False, with Error() saying why, when the file cannot be created beside path.
    bool Open(const QString& path);
    bool IsOpen() const;
    // The chosen name, as the report's footer quotes it.
    QString FileName() const { return path_; }
    // False once any write failed; later writes are refused.
    bool Write(const QString& text);
    // Sends the lines to the disk, which is where some file systems report a full disk, and makes
    // sure the chosen name can still be taken: after this, only PutInPlace is left to do.
    bool Sync();
    // Gives the synced file the name `pending` in the chosen folder, flushed to the disk, before the
    // close it stands for commits: a run killed after that commit leaves its lines under a name a
    // later run finds (see SettlePendingExports). Discard removes it again.
    bool TakePendingName(const QString& pending);
    // The file's own device and inode, which its renames keep: what it is once in place. nullopt
    // before Open.
    std::optional<std::pair<dev_t, ino_t>> Identity() const;
    // The name the file has on the disk now: the pending name once taken; empty before.
    QString PendingName() const { return pending_; }
    // Renames the synced file into place, replacing an older file of that name in one step.
    bool PutInPlace();
    // Sync and PutInPlace together.
    bool Commit();
    // Leaves the temporary file on the disk and gives its name: the lines of a period already
    // closed are never thrown away because their file could not take its name.
    QString Keep();
    // Removes the temporary file; the chosen name is untouched.
    void Discard();
    QString Error() const { return error_; }

private:
    ExportFileIo io_;
    std::unique_ptr<QTemporaryFile> file_;
    QString path_;
    QString error_;
    QString pending_;
    bool synced_ = false;
    // What stood at the chosen name when it was chosen (device, inode), or nothing: the only entry
    // the clerk agreed the export may replace.
    std::optional<std::pair<dev_t, ino_t>> standing_;
    bool NameStillAsChosen();
};

// The name a finished export takes while the close it stands for commits: the chosen name, then
// that it is pending the close of the period ending lastDay, then the close's mark (NewCloseMark):
// "tlExport.csv.pending-close-2024-01-13-0123456789abcdef".
QString PendingExportName(const QString& path, const QDate& lastDay, const QString& mark);

struct PendingExportParts {
    QString Path;     // the chosen name
    QDate LastDay;
    QString Mark;
};
// What a pending name says; nullopt for a name that is not one.
std::optional<PendingExportParts> ParsePendingExportName(const QString& pending);
