// The time clock as a program of its own, started as main() starts it (the window installed, Main's
// whole start-up), but driven through two pipes instead of a person: a test of another program (the
// Utility Panel) runs it as another member of the database folder and asks it to punch while it
// works on the database.
//
// Usage: PunchingClock <program folder> <fd to read> <fd to write>
//
// Told, one line each:      Says, one line each:
//   punch <n> <employee id>   ready                 Main ended with the clock running
//   again                     waiting <n>           punch n waits on another program's database lock
//   quit                      held <n>              punch n met a database replaced while the Utility
//                                                   Panel still holds its lock file; it tries again
//                                                   when told "again"
//                             done <n> <TrxId>      punch n was reported done
//                             failed <n> <why>      punch n failed
//                             box <title>: <text>   a dialog the person would have seen (answered as
//                                                   its close box, the error box with Next)
//                             stopped               the program ended through the error kit
//                             ended                 Main ended the program at start
#include "platform/ado/PlainFileVfs.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/fonts/FontSubstitutes.h"
#include "platform/process/ProcessSetup.h"
#include "platform/trap/Trap.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/startup/Program.h"
#include "timeclock/startup/Startup.h"
#include "timeclock/window/frmTimeClock.h"

#include <QApplication>
#include <QFile>
#include <QFont>

#include <sqlite3.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace {

int in = -1;
int out = -1;
int punch = 0;
bool toldWaiting = false;

void Say(const std::string& line)
{
    std::string text = line;
    for (char& c : text) {
        if (c == '\n' || c == '\r')
            c = ' ';
    }
    text += '\n';
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ::_exit(2);
}

void SayText(const QString& line)
{
    Say(line.toStdString());
}

// The next line told; "quit" when the test has gone.
std::string Told()
{
    std::string line;
    char c;
    for (;;) {
        if (::read(in, &c, 1) != 1)
            return "quit";
        if (c == '\n')
            return line;
        line += c;
    }
}

// SQLite's wait on a busy database sleeps through the layer the file was opened with: the first
// sleep of a punch tells the test that the punch waits.
sqlite3_vfs* base = nullptr;
sqlite3_vfs telling{};

int SleepTelling(sqlite3_vfs*, int microseconds)
{
    if (punch > 0 && !toldWaiting) {
        toldWaiting = true;
        Say("waiting " + std::to_string(punch));
    }
    return base->xSleep(base, microseconds);
}

void TellWhenWaiting()
{
    base = sqlite3_vfs_find(ado::PlainFileVfs());
    telling = *base;
    telling.zName = "tl-telling-waits";
    telling.xSleep = &SleepTelling;
    sqlite3_vfs_register(&telling, 1);
}

// Every dialog is told to the test and answered as a person closing it would.
class TellingDialogs : public dialogs::Backend {
public:
    int MsgBox(const QString& text, int style, const QString& title) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": ") + text);
        return dialogs::CloseAnswer(style);
    }
    std::optional<QString> InputBox(const QString& prompt, const QString& title, const QString&) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": ") + prompt);
        return std::nullopt;
    }
    std::optional<QString> OpenFileName(const QString& title, const QString&, const QString&) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": open a file"));
        return std::nullopt;
    }
    std::optional<QString> SaveFileName(const QString& title, const QString&, const QString&, dialogs::ExistingFile) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": save a file"));
        return std::nullopt;
    }
    std::optional<QString> BrowseFolder(const QString& title, const QString&) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": choose a folder"));
        return std::nullopt;
    }
    bool PrinterDialog(QPrinter&, const QString& title) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": choose a printer"));
        return false;
    }
    std::optional<QFont> FontDialog(const QString& title, const QFont&) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": choose a font"));
        return std::nullopt;
    }
    void Beep() override {}
    int Choose(const QString& title, const QString& text, const QStringList& buttons, int) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": ") + text);
        // The error kit's Next: the step fails and the program goes on.
        const int next = static_cast<int>(buttons.indexOf(QStringLiteral("Next")));
        return next >= 0 ? next : static_cast<int>(buttons.size()) - 1;
    }
    bool Modal(const QString& title, QDialog&) override
    {
        SayText(QStringLiteral("box ") + title + QStringLiteral(": a window"));
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 64;
    in = std::atoi(argv[2]);
    out = std::atoi(argv[3]);

    process::SetUpProcess();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tempolark"));
    QApplication::setOrganizationName(QStringLiteral("VELTMO"));
    fonts::InstallFontSubstitutes();
    TellingDialogs boxes;
    dialogs::SetBackend(&boxes);
    TellWhenWaiting();

    Program program;
    program.AppFolder = QFile::decodeName(argv[1]);
    program.Kit.SetStopHandler([&program] {
        program.CloseDatabase();
        Say("stopped");
        ::_exit(1);
    });
    // The panel still holds the lock file of the database it replaced: the test says when to try again.
    program.WaitForMaintenance = [] {
        Say("held " + std::to_string(punch));
        if (Told() != "again")
            ::_exit(0);
    };
    InstallTimeClockWindow(program);
    if (Main(program) != StartResult::Running) {
        Say("ended");
        return 1;
    }
    QCoreApplication::processEvents();
    Say("ready");

    for (std::string line = Told(); line != "quit"; line = Told()) {
        // "punch <n> <employee id>"
        const size_t first = line.find(' ');
        const size_t second = line.find(' ', first + 1);
        if (line.rfind("punch ", 0) != 0 || second == std::string::npos)
            continue;
        punch = std::stoi(line.substr(first + 1, second - first - 1));
        toldWaiting = false;
        const PunchResult r = PunchClock(program, std::stoll(line.substr(second + 1)));
        const int n = punch;
        punch = 0;
        // The window shows what the punch (and any reopen it made) changed, as after a click.
        QCoreApplication::processEvents();
        if (r.Ok)
            Say("done " + std::to_string(n) + " " + std::to_string(r.TrxId));
        else
            Say("failed " + std::to_string(n) + " " + r.Error.Description.toStdString());
    }
    program.MainWindow.reset();
    program.CloseDatabase();
    trap::SetKit(nullptr);
    dialogs::SetBackend(nullptr);
    return 0;
}
