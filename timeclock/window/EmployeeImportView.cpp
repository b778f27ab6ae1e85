/*
 * Takes an employee list from the administrator's choice of a file to stored records: confirm,
 * open, read, parse, store, report. A file that cannot be opened, read, parsed or stored ends the
 * run with a message of its own, and storing starts only after the whole file has been read and
 * accepted by the parser. ParseEmployeeList and StoreImportedEmployees do the data work; the
 * handler here checks the file, words the outcomes and keeps input away from the window while the
 * records are stored.
 */
#include "timeclock/window/frmTimeClock.h"

// The import of the accounting package's employee list, started from the File menu.

#include "platform/dialogs/Dialogs.h"
#include "platform/process/PlainFile.h"
#include "platform/trap/Trap.h"
#include "timeclock/employees/EmployeeImport.h"
#include "timeclock/startup/Deployment.h"
#include "timeclock/startup/Program.h"

#include <QCoreApplication>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");
const QString kCrLf = QStringLiteral("\r\n");

QString IntroductionText()
{
    const QStringList lines = {
        QStringLiteral("This will import the employee list from the file created via the 'Export' Option on the "),
        QStringLiteral("QuickBooks File Menu.  To continue click 'Yes' and then navigate to wherever the "),
        QStringLiteral("file was saved."),
        QString(),
        QStringLiteral("This can be done as often as is necessary (for example whenever new employees are"),
        QStringLiteral("added to QuickBooks). Data for employees without Social Security Numbers can not be"),
        QStringLiteral("imported."),
        QString(),
        QStringLiteral("Use the 'Export' option on QuickBooks File menu to create the employee list to be."),
        QStringLiteral("imported."),
    };
    // The empty entries become blank lines in the message. The join puts breaks only between
    // entries, so the closing one is added here.
    return lines.join(kCrLf) + kCrLf;
}

QString RefusalText()
{
    // The contact is read each time a refusal is worded, so its two lines come from the
    // deployment's settings and not from fixed text.
    const SupportContact support = ReadSupportContact();
    QString text = QStringLiteral("Tempolark is currently unable to import employees from this Version") + kCrLf
                   + QStringLiteral("of QuickBooks.") + kCrLf + kCrLf
                   + QStringLiteral("Please send a copy of the file you exported to our support team, so that a "
                                    "future version can read it.")
                   + kCrLf;
    text += SupportEmailLine(support) + kCrLf + SupportPhoneLine(support) + kCrLf;
    return text + kCrLf + QStringLiteral("The Tempolark Support Team");
}

} // namespace

void frmTimeClock::mnuFileImpQbLists_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuFileImpQbLists_Click"));
    if (!Allowed(p_, QStringLiteral("Admin"), Hooks()))
        return;
    // No and Cancel both end here, before a file is asked for.
    if (dialogs::MsgBox(IntroductionText(), dialogs::YesNoCancel, QStringLiteral("Do you wish to import Employees from QuickBooks?"))
        != dialogs::Yes)
        return;
    // A save dialog picks the existing file, which is why its title tells the user to click Save.
    const auto chosen = dialogs::SaveFileName(QStringLiteral("Find and select 'QBLists.IIF', then click on Save"),
                                              QStringLiteral("*.IIF"), QStringLiteral("IIF files (*.IIF *.iif);;All files (*)"),
                                              dialogs::ExistingFile::Pick);
    // Cancel gives no value and is turned into an empty path, so a cancelled dialog and a blank
    // name share the same silent return.
    const QString path = chosen.value_or(QString()).trimmed();
    if (path.isEmpty())
        return;

    // Opened first and then looked at through the descriptor, so what is read is what was looked at,
    // and without waiting: a FIFO chosen here would keep the clock waiting for ever. A link is
    // followed, as the file it leads to is the one the administrator picked.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    // The short circuit keeps fstat away from the -1 of a failed open; `opened` means something
    // only when `looked` is true.
    const bool looked = fd >= 0 && ::fstat(fd, &opened) == 0;
    // Empty for a plain file, else the words for what was opened. It is also empty when the open
    // or fstat failed, and the message below then falls back to "cannot be read".
    const QString odd = looked ? process::KindOf(opened.st_mode) : QString();
    QFile file;
    if (looked && odd.isEmpty()) {
        // Not waiting mattered only for the open, so the flag is taken off before the reading.
        // When F_GETFL fails it returns -1, and the flags stay alone, since masking -1 would ask
        // for nearly every flag at once.
        if (const int status = ::fcntl(fd, F_GETFL); status >= 0)
            ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
        // AutoCloseHandle passes the descriptor to `file`, which closes it from here on, also on
        // the early return after a read error.
        file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    }
    // Reached when the open or fstat failed, when the thing opened is no plain file, or when QFile
    // did not take the descriptor. QFile owns nothing in these cases, so an open descriptor is
    // closed by hand.
    if (!file.isOpen()) {
        if (fd >= 0)
            ::close(fd);
        const QString why = odd.isEmpty() ? QStringLiteral(" cannot be read.") : QStringLiteral(" is %1, not a file.").arg(odd);
        dialogs::MsgBox(QStringLiteral("The file ") + path + why + kCrLf + QStringLiteral("No employees were imported."),
                        dialogs::OkOnly | dialogs::Exclamation, QStringLiteral("Import Employees From QuickBooks"));
        return;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns the bytes it got before an error and gives no sign of it in them. Without
    // this test a list cut off halfway would be imported as if it were complete.
    if (file.error() != QFileDevice::NoError) {
        dialogs::MsgBox(QStringLiteral("The file ") + path + QStringLiteral(" could not be read to its end: ")
                            + file.errorString() + kCrLf + QStringLiteral("No employees were imported."),
                        dialogs::OkOnly | dialogs::Exclamation, QStringLiteral("Import Employees From QuickBooks"));
        return;
    }
    // All the bytes are in memory now, so the file is not held open during the database work and
    // the dialogs that follow.
    file.close();

    // The field lengths come from the database, so the parser can tell which values have to be cut
    // and which Social Security Numbers are too long to take.
    const ImportFile parsed = ParseEmployeeList(bytes, ReadEmployeeColumnLengths(*p_.VmAdoCn));
    // Zero means no damaged line. One such line stops the whole import, and it is tested before
    // Refused, so its more exact message wins if both are set.
    if (parsed.DamagedLine > 0) {
        dialogs::MsgBox(QStringLiteral("The file ") + path + QStringLiteral(" holds %1 text, but line ").arg(parsed.DamagedEncoding)
                            + QString::number(parsed.DamagedLine)
                            + QStringLiteral(" has a character that is not %1, so its names cannot be read as they "
                                             "were written.").arg(parsed.DamagedEncoding)
                            + kCrLf + QStringLiteral("No employees were imported."),
                        dialogs::OkOnly | dialogs::Exclamation, QStringLiteral("Import Employees From QuickBooks"));
        SetStatusMsg(QStringLiteral("Unable to import employees from this file!"));
        return;
    }
    if (parsed.Refused) {
        dialogs::MsgBox(RefusalText(), dialogs::OkOnly | dialogs::Critical, QStringLiteral("Unsupported Version of QuickBooks"));
        SetTcModeToTimeClock();
        SetStatusMsg(QStringLiteral("Unable to import employees from this file!"));
        return;
    }

    // Collected once for two uses: the message for a file with no employees and the summary at the
    // end. With 3 lines lacking a number and none too long it holds a single line ending in 3;
    // when it stays empty, no line was skipped.
    QString skipped;
    if (parsed.SkippedWithoutSsn > 0)
        skipped += QStringLiteral("Lines skipped without a Social Security Number: ") + QString::number(parsed.SkippedWithoutSsn) + kCrLf;
    if (parsed.SkippedSsnTooLong > 0)
        skipped += QStringLiteral("Lines skipped with a Social Security Number longer than its field: ")
                   + QString::number(parsed.SkippedSsnTooLong) + kCrLf;
    // Stops before the menus are disabled and the storing begins, as there is nothing to store;
    // the skip counts tell the user why a file full of lines may still give no employee.
    if (parsed.Employees.empty()) {
        dialogs::MsgBox(QStringLiteral("No employee line was found in the file ") + path + QStringLiteral(".") + kCrLf + skipped
                            + QStringLiteral("No employees were imported."),
                        dialogs::OkOnly | dialogs::Exclamation, QStringLiteral("Import Employees From QuickBooks"));
        SetStatusMsg(QStringLiteral("No employees were found in this file!"));
        return;
    }
    // The window keeps painting while the employees are stored, but takes no input: anything a click
    // could start would run inside the import's transaction.
    SetMainMenusEnabled(false);
    // The storing runs on the window's own thread, so the new count would not be painted without
    // processEvents. Clicks and keys that arrive meanwhile stay queued and are not lost.
    const ImportOutcome outcome = StoreImportedEmployees(*p_.VmAdoCn, parsed.Employees, [this](int processed) {
        SetStatusMsg(QStringLiteral("Employees Processed: ") + QString::number(processed));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Comes before the outcome is looked at, so success and failure both leave the window in clock
    // mode; the status text is set after it on either path.
    SetTcModeToTimeClock();

    if (!outcome.Ok) {
        const QString where = outcome.FailedLine > 0
                                  ? QStringLiteral("Line ") + QString::number(outcome.FailedLine) + QStringLiteral(" of the file could not be stored:")
                                  : QStringLiteral("The employee list could not be stored:");
        dialogs::MsgBox(where + kCrLf + outcome.Error + kCrLf + kCrLf + QStringLiteral("No employees were imported."),
                        dialogs::OkOnly | dialogs::Critical, QStringLiteral("Import Employees From QuickBooks"));
        SetStatusMsg(QStringLiteral("Unable to import employees from this file!"));
        return;
    }

    SetStatusMsg(QStringLiteral("Finished Importing Employee List"));
    // Counts employees, not values: a line with three values cut adds one.
    int shortened = 0;
    for (const ImportedEmployee& e : parsed.Employees)
        shortened += e.Shortened ? 1 : 0;
    // An import with nothing skipped or cut reports in the status bar alone; the box appears only
    // when the user has something to check.
    if (!skipped.isEmpty() || shortened > 0) {
        QString text = QStringLiteral("Employees Processed: ") + QString::number(outcome.Processed) + kCrLf + skipped;
        if (shortened > 0)
            text += QStringLiteral("Lines with a value cut to the length of its field: ") + QString::number(shortened) + kCrLf;
        dialogs::MsgBox(text, dialogs::OkOnly | dialogs::Information, QStringLiteral("Finished Importing Employee List"));
    }
}
