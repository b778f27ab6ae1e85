#include "SharedFolder.h"

#include "platform/ado/PlainFileVfs.h"
#include "platform/lockfile/DbLockFile.h"
#include "platform/registry/Registry.h"
#include "support/DialogScript.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/frmRestore.h"
#include "utilitypanel/frmTcUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcessEnvironment>

#include <sqlite3.h>

#include <cerrno>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

// A compaction and a restore paused at each of their steps in turn, while a clock of another member
// of the folder punches: every punch the clock reported done is in tl.mdb afterwards (or, for a
// restore, in the database it kept), the kept copy is whole, and the panel's box says what happened.
// The clock runs on after somebody removed its lock file, so only SQLite's own lock stands between
// its commit and the run.
namespace {

enum class Job { Compaction, Restore };
// Before the keep, while the database is held for it, the kept copy's flush, its name, the folder's
// flush, and SQLite's write lock held for the write.
enum class Pause { WorkFolder, Keep, Sync, Place, Flush, WriteLock };

struct Case {
    Job job;
    Pause pause;
};

constexpr Pause Pauses[] = {Pause::WorkFolder, Pause::Keep, Pause::Sync, Pause::Place, Pause::Flush, Pause::WriteLock};

std::vector<Case> EveryStepOfBothRuns()
{
    std::vector<Case> cases;
    for (const Job job : {Job::Compaction, Job::Restore}) {
        for (const Pause pause : Pauses)
            cases.push_back(Case{job, pause});
    }
    return cases;
}

std::string NameOf(const Case& c)
{
    static const char* pauses[] = {"BeforeTheKeep", "AtTheKeep", "AtTheSync", "AtThePlace", "AtTheFlush", "AtTheWriteLock"};
    return std::string(c.job == Job::Compaction ? "Compaction" : "Restore") + pauses[static_cast<int>(c.pause)];
}

void Say(int out, const std::string& line)
{
    const std::string text = line + "\n";
    if (::write(out, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        ::_exit(2);
}

struct ClockState {
    int out;
    int punch;
};

// A clock waits on a busy database as the time clock does; the first wait of a punch is told.
int WaitWhileBusy(void* arg, int count)
{
    auto* state = static_cast<ClockState*>(arg);
    if (count == 0)
        Say(state->out, "waiting " + std::to_string(state->punch));
    ::usleep(5000);
    return count < 12000 ? 1 : 0;
}

// The stand-in clock: another member, not root, whose primary group is not the folder's. It holds
// its lock file shared, and punches as the clock does (BEGIN IMMEDIATE, the row, COMMIT) each time it
// is asked, answering "done N" only once the commit returned, else "failed N <extended code>". A clock
// that `opensLater` opens the database only once told "open".
[[noreturn]] void ClockOfAnotherMember(const QByteArray& db, int in, int out, uid_t uid, gid_t primary, gid_t folderGroup,
                                       bool opensLater)
{
    if (::setgroups(1, &folderGroup) != 0 || ::setgid(primary) != 0 || ::setuid(uid) != 0) {
        Say(out, "failed 0 cannot become the member");
        ::_exit(1);
    }
    char c;
    if (opensLater) {
        std::string told;
        while (::read(in, &c, 1) == 1 && c != '\n')
            told += c;
        if (told != "open")
            ::_exit(0);
    }
    DbLockFile lock;
    sqlite3* h = nullptr;
    if (!lock.Acquire(QFile::decodeName(db), DbLockFile::Mode::Shared)
        || sqlite3_open_v2(db.constData(), &h, SQLITE_OPEN_READWRITE, ado::PlainFileVfs()) != SQLITE_OK) {
        Say(out, "failed 0 cannot open the database");
        ::_exit(1);
    }
    sqlite3_extended_result_codes(h, 1);
    ClockState state{out, 0};
    sqlite3_busy_handler(h, WaitWhileBusy, &state);
    Say(out, "ready");
    std::string line;
    while (::read(in, &c, 1) == 1) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (line == "quit")
            break;
        state.punch = std::stoi(line.substr(line.find(' ') + 1));
        line.clear();
        const std::string insert = "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                   "VALUES (1, 'HoursWorked', '2026-05-01 08:00:"
            + std::to_string(10 + state.punch) + "', NULL, 0, 0)";
        if (sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(h, insert.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK
            && sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            Say(out, "done " + std::to_string(state.punch));
            continue;
        }
        const int code = sqlite3_extended_errcode(h);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        Say(out, "failed " + std::to_string(state.punch) + " " + std::to_string(code));
    }
    sqlite3_close(h);
    ::_exit(0);
}

// What a clock says on its pipe, line by line; `fd` is read when a line is asked for, so the pipe may
// be made after this.
class Lines {
public:
    explicit Lines(const int& fd) : fd_(fd) {}
    // The next line; empty when none comes within `timeoutMs` (half a minute unless told).
    std::string Next(int timeoutMs = 30000)
    {
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            struct pollfd p {fd_, POLLIN, 0};
            char chunk[256];
            const ssize_t got = ::poll(&p, 1, timeoutMs) == 1 ? ::read(fd_, chunk, sizeof chunk) : 0;
            if (got <= 0)
                return {};
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

private:
    const int& fd_;
    std::string buffer_;
};

void TellLine(int fd, const std::string& line)
{
    const std::string text = line + "\n";
    (void)!::write(fd, text.data(), text.size());
}

class MemberClock {
public:
    ~MemberClock()
    {
        if (pid_ <= 0)
            return;
        Tell("quit");
        ::close(in_);
        ::close(out_);
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::usleep(100000);
            if (::waitpid(pid_, &status, WNOHANG) == 0) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
            }
        }
    }

    // A clock started while the panel holds SQLite's locks would inherit what this process knows of
    // them, and wait on them for ever: one that `opensLater` is started first and opened by Open().
    bool Start(const QString& db, gid_t folderGroup, bool opensLater = false)
    {
        const struct passwd* member = ::getpwnam("nobody");
        const struct group* own = ::getgrnam("users");
        if (!member || !own || own->gr_gid == folderGroup)
            return false;
        int toClock[2];
        int fromClock[2];
        if (::pipe(toClock) != 0 || ::pipe(fromClock) != 0)
            return false;
        const QByteArray name = QFile::encodeName(db);
        const uid_t uid = member->pw_uid;
        const gid_t primary = own->gr_gid;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(toClock[1]);
            ::close(fromClock[0]);
            ClockOfAnotherMember(name, toClock[0], fromClock[1], uid, primary, folderGroup, opensLater);
        }
        ::close(toClock[0]);
        ::close(fromClock[1]);
        in_ = toClock[1];
        out_ = fromClock[0];
        return pid_ > 0 && (opensLater || Answer() == "ready");
    }
    bool Open()
    {
        Tell("open");
        return Answer() == "ready";
    }

    // Asks for punch `n` and gives the clock's first answer: "done", "waiting" or "failed ...".
    std::string Punch(int n)
    {
        Tell("punch " + std::to_string(n));
        return First(Answer());
    }
    // The end of a punch that was waiting: "done" or "failed <code>".
    std::string End()
    {
        const std::string answer = Answer();
        return First(answer) == "failed" ? "failed " + answer.substr(answer.rfind(' ') + 1) : First(answer);
    }
    // The next line the clock says; empty when it says nothing for half a minute.
    std::string Answer()
    {
        const std::string line = lines_.Next();
        if (line.rfind("done ", 0) == 0)
            reported_.push_back(std::stoi(line.substr(5)));
        return line;
    }
    // The punches the clock said were done.
    const std::vector<int>& Reported() const { return reported_; }

private:
    static std::string First(const std::string& line) { return line.substr(0, line.find(' ')); }
    void Tell(const std::string& line) { TellLine(in_, line); }

    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    Lines lines_{out_};
    std::vector<int> reported_;
};

// Answers the panel's dialogs as DialogScript does, and acts while the box titled `title` is up,
// before it is answered.
class ScriptActingAtBox : public DialogScript {
public:
    ScriptActingAtBox(QString title, std::function<void()> act) : title_(std::move(title)), act_(std::move(act)) {}

    int MsgBox(const QString& text, int style, const QString& title) override
    {
        if (title == title_ && act_)
            std::exchange(act_, nullptr)();
        return DialogScript::MsgBox(text, style, title);
    }

private:
    QString title_;
    std::function<void()> act_;
};

class RunWhileAClockPunches : public SharedFolder, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        SharedFolder::SetUp();
        if (HasFatalFailure())
            return;
        archive = folder.FilePath(QStringLiteral("backups/tl.zip"));
        QDir().mkpath(QFileInfo(archive).absolutePath());
        // Who the running clock punches in, one person a punch, in the database and in its backup alike.
        ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES "
                                                              "('Member', 'One', 12.5), ('Member', 'Two', 12.5), ('Member', 'Three', 12.5)")));
        ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
        registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                        QStringLiteral("ZipArchive"), archive);
        ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId > 2")));
    }

    // The panel's steps, with the clock asked to punch at the one paused.
    void PauseAt(Pause pause)
    {
        PauseAt(pause, [this] {
            if (!firstAnswer.empty())
                return;
            firstAnswer = clock.Punch(1);
        });
    }
    // The panel's steps, with `punch` run at the one paused (each time it comes).
    void PauseAt(Pause pause, const std::function<void()>& punch)
    {
        switch (pause) {
        case Pause::WorkFolder: p.Steps.WorkFolderMade = [punch](const QString&) { punch(); }; break;
        case Pause::Keep: p.Steps.KeepHeld = punch; break;
        case Pause::Sync:
            p.Steps.Sync = [punch](int fd) {
                punch();
                return SyncToDisk(fd);
            };
            break;
        case Pause::Place:
            p.Steps.Place = [punch](const QString& from, const QString& to) {
                punch();
                return RenameNoReplace(from, to);
            };
            break;
        case Pause::Flush:
            p.Steps.Flush = [punch](const QString& folder) {
                punch();
                return process::FlushFolder(folder);
            };
            break;
        case Pause::WriteLock: p.Steps.WriteLockHeld = punch; break;
        }
    }

    // The program folder of a clock of `user` (primary group `primaryGroup`): theirs alone, with the
    // DbPath.txt that leads to the database.
    void MakeClockFolder(const QString& dir, const char* user, const char* primaryGroup)
    {
        const struct passwd* member = ::getpwnam(user);
        const struct group* own = ::getgrnam(primaryGroup);
        ASSERT_TRUE(member && own && own->gr_gid != group) << user;
        for (const QString& d : {dir, dir + QStringLiteral("settings"), dir + QStringLiteral("run")}) {
            ASSERT_TRUE(QDir().mkpath(d));
            ASSERT_EQ(::chown(QFile::encodeName(d).constData(), member->pw_uid, own->gr_gid), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(d).constData(), 0700), 0);
        }
        Write(dir + QStringLiteral("DbPath.txt"), (p.DbFilePath + QStringLiteral("\r\n")).toLocal8Bit());
        ASSERT_EQ(::chown(QFile::encodeName(dir + QStringLiteral("DbPath.txt")).constData(), member->pw_uid, own->gr_gid), 0);
    }

    // Runs the compaction or the restore through the panel, as its user does; the closing box is
    // the one whose title is `title` and whose text holds `says`. `atTheBox` runs while that box is
    // up, the panel still holding its lock file.
    void RunThroughThePanel(Job job, const QString& title, const QString& says, const std::function<void()>& atTheBox = {})
    {
        frmTcUtility panel(p);
        ScriptActingAtBox script(title, atTheBox);
        if (job == Job::Compaction) {
            script.ExpectMsgBox(QStringLiteral("Compact the Database?"), dialogs::Yes);
            script.ExpectMsgBox(title, dialogs::Ok).TextContains(says);
            panel.cmdStarter_Click(1);
        } else {
            script.ExpectModal(QStringLiteral("Tempolark Restore Utility"), [&](QDialog& dlg) {
                auto& w = static_cast<frmRestore&>(dlg);
                ScriptActingAtBox inner(title, atTheBox);
                inner.ExpectMsgBox(title, dialogs::Ok).TextContains(says);
                w.cmdBkUp_Click(3);
                w.cmdBkUp_Click(1);
                EXPECT_EQ(inner.Pending(), 0);
                w.cmdBkUp_Click(2);
            });
            panel.cmdStarter_Click(4);
        }
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(p.DbLock.IsHeld());
    }

    // Every punch `member` reported done is in tl.mdb or in the database a restore kept, and they
    // are whole.
    void ExpectInTheDatabase(const MemberClock& member)
    {
        const QStringList kept = QDir(QFileInfo(p.DbFilePath).absolutePath()).entryList({QStringLiteral("tl-*.mdb"), QStringLiteral("tlDbOld.mdb")});
        for (const int punch : member.Reported()) {
            const QString stored = QStringLiteral("SELECT count(*) FROM TimeClock WHERE TimeIn = '2026-05-01 08:00:%1'").arg(10 + punch);
            qint64 found = Count(p.DbFilePath, stored);
            for (const QString& copy : kept) {
                if (copy.startsWith(QStringLiteral("tl-")))
                    found += Count(QFileInfo(p.DbFilePath).dir().filePath(copy), stored);
            }
            EXPECT_EQ(found, 1) << "punch " << punch << " was reported done but is not in tl.mdb nor in the database a restore kept";
        }
        QString why;
        EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why)) << why.toStdString();
        for (const QString& copy : kept) {
            EXPECT_TRUE(CheckDatabase(QFileInfo(p.DbFilePath).dir().filePath(copy), &why)) << copy.toStdString() << ": " << why.toStdString();
        }
    }

    QString archive;
    MemberClock clock;
    std::string firstAnswer;
};

TEST_P(RunWhileAClockPunches, EveryPunchTheClockReportedIsInTheDatabaseAndTheBoxSaysWhatHappened)
{
    const Case c = GetParam();
    if (::geteuid() != 0) {
        std::printf("skipped: only root can play another member of the folder here\n");
        GTEST_SKIP() << "only root can play another member of the folder here";
    }
    ASSERT_TRUE(clock.Start(p.DbFilePath, group)) << "the clock of another member did not start";
    // Taken for a stale one while the clock runs: the panel makes and holds a new one.
    ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(p.DbFilePath)));
    PauseAt(c.pause);

    // Before the keep the clock's punch goes through at once and is kept with the database. From the
    // keep on it waits on SQLite's lock, and goes in once the run has written: never lost, never
    // reported failed.
    RunThroughThePanel(c.job, QStringLiteral("Finished"),
                       c.job == Job::Compaction ? QStringLiteral("tl.mdb has been compacted") : QStringLiteral("The database has been restored"));
    EXPECT_EQ(firstAnswer, c.pause == Pause::WorkFolder ? "done" : "waiting");
    if (firstAnswer == "waiting") {
        EXPECT_EQ(clock.End(), "done");
    }
    ExpectInTheDatabase(clock);
    if (c.job == Job::Restore && c.pause == Pause::WorkFolder) {
        // Punched before the keep: in the database the restore kept, not in the restored one.
        EXPECT_EQ(Count(p.DbFilePath, QStringLiteral("SELECT count(*) FROM TimeClock WHERE TimeIn = '2026-05-01 08:00:11'")), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RunWhileAClockPunches,
    ::testing::ValuesIn(EveryStepOfBothRuns()),
    [](const auto& info) { return NameOf(info.param); });

// The time clock itself, its start-up, punch and reopen of a replaced database, as a program of its own
// (tests/clockprocess), run as another member of the folder: `nobody`, not root, with `users` as its
// primary group and the folder's group only as a further one. It is driven through two pipes.
class ClockOfTheMember {
public:
    ~ClockOfTheMember()
    {
        if (pid_ <= 0)
            return;
        // Told nothing more, it ends; it has ended once it closed its end of the pipe. One that does not
        // end in ten seconds is killed.
        ::close(in_);
        struct pollfd p {out_, POLLIN, 0};
        char chunk[256];
        while (::poll(&p, 1, 10000) == 1 && ::read(out_, chunk, sizeof chunk) > 0) {
        }
        ::close(out_);
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
    }

    // Starts the clock in `programFolder` (which holds its DbPath.txt) and waits until its start-up has
    // ended; false, with `why`, when it did not start.
    bool Start(const QString& programFolder, gid_t folderGroup, std::string* why, const char* user = "nobody",
               const char* primaryGroup = "users")
    {
        const struct passwd* member = ::getpwnam(user);
        const struct group* own = ::getgrnam(primaryGroup);
        if (!member || !own || own->gr_gid == folderGroup) {
            *why = "no member whose primary group is not the folder's";
            return false;
        }
        int toClock[2];
        int fromClock[2];
        if (::pipe2(toClock, O_CLOEXEC) != 0 || ::pipe2(fromClock, O_CLOEXEC) != 0) {
            *why = "no pipes";
            return false;
        }
        // All made before the fork: the child only changes its user and starts the clock.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), programFolder);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), programFolder + QStringLiteral("settings"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), programFolder + QStringLiteral("run"));
        std::vector<std::string> envText;
        for (const QString& entry : env.toStringList())
            envText.push_back(entry.toStdString());
        std::vector<std::string> argText{TL_PUNCHING_CLOCK, QFile::encodeName(programFolder).toStdString(),
                                         std::to_string(toClock[0]), std::to_string(fromClock[1])};
        std::vector<char*> args;
        std::vector<char*> envp;
        for (std::string& a : argText)
            args.push_back(a.data());
        args.push_back(nullptr);
        for (std::string& e : envText)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const uid_t uid = member->pw_uid;
        const gid_t primary = own->gr_gid;

        pid_ = ::fork();
        if (pid_ == 0) {
            // Nothing of this process stays open in the clock but its two pipes: a lock file the
            // panel holds later must be the panel's alone.
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != toClock[0] && fd != fromClock[1])
                    ::close(fd);
            }
            ::fcntl(toClock[0], F_SETFD, 0);
            ::fcntl(fromClock[1], F_SETFD, 0);
            if (::setgroups(1, &folderGroup) == 0 && ::setgid(primary) == 0 && ::setuid(uid) == 0)
                ::execve(args[0], args.data(), envp.data());
            static const char failed[] = "ended: the clock could not be started as the member\n";
            (void)!::write(fromClock[1], failed, sizeof failed - 1);
            ::_exit(127);
        }
        ::close(toClock[0]);
        ::close(fromClock[1]);
        in_ = toClock[1];
        out_ = fromClock[0];
        if (pid_ < 0) {
            *why = "no fork";
            return false;
        }
        *why = Answer();
        return *why == "ready";
    }

    void Punch(int n, qint64 employeeId) { Tell("punch " + std::to_string(n) + " " + std::to_string(employeeId)); }
    void Tell(const std::string& line) { TellLine(in_, line); }

    // The next line the clock says, its boxes set apart; empty when it says nothing for half a minute
    // (or within `timeoutMs`).
    std::string Answer(int timeoutMs = 30000)
    {
        for (std::string line = lines_.Next(timeoutMs);; line = lines_.Next(timeoutMs)) {
            if (line.rfind("box ", 0) == 0) {
                boxes_.push_back(line);
                continue;
            }
            if (line.rfind("done ", 0) == 0) {
                std::istringstream done(line.substr(5));
                int n = 0;
                qint64 trxId = 0;
                done >> n >> trxId;
                reported_[n] = trxId;
                return "done " + std::to_string(n);
            }
            return line;
        }
    }

    // The punches the clock reported done, with the row each opened.
    const std::map<int, qint64>& Reported() const { return reported_; }
    // The dialogs the clock showed its person.
    const std::vector<std::string>& Boxes() const { return boxes_; }
    int Out() const { return out_; }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    Lines lines_{out_};
    std::map<int, qint64> reported_;
    std::vector<std::string> boxes_;
};

// A clock that stays open across a compaction or a restore of the Utility Panel, paused at each of its
// steps in turn while the clock punches. The clock's lock file was taken for a stale one and
// removed, so the panel's run goes ahead while the clock runs.
class AClockThatStaysOpen : public RunWhileAClockPunches {
protected:
    void SetUp() override
    {
        RunWhileAClockPunches::SetUp();
        if (HasFatalFailure() || ::geteuid() != 0)
            return;
        // The member may write the database only as one of the folder's group.
        ASSERT_EQ(::chown(QFile::encodeName(p.DbFilePath).constData(), 0, group), 0);
        clockFolder = folder.FilePath(QStringLiteral("clock/"));
        MakeClockFolder(clockFolder, "nobody", "users");
        if (HasFatalFailure())
            return;
        for (int n = 1; n <= 3; ++n) {
            employee[n] = Count(p.DbFilePath, QStringLiteral("SELECT EmployeeId FROM Employees WHERE LastName = 'Member' AND FirstName = '%1'")
                                                  .arg(QStringLiteral("One,Two,Three").split(QLatin1Char(',')).at(n - 1)));
            ASSERT_GT(employee[n], 0);
        }
    }

    // Every punch the clock reported done is in tl.mdb, as the row it reported, and the database is whole.
    // A restore replaces whatever the database held before its write: a punch that waited on the keep's
    // lock and got in between the keep and the write (a slow machine lets it) made the run keep the
    // database again, and is in that kept copy instead, once.
    void ExpectEveryReportedPunchInTheDatabase(bool restore)
    {
        const QDir shared = QFileInfo(p.DbFilePath).dir();
        for (const auto& [n, trxId] : running.Reported()) {
            const QString row = QStringLiteral("SELECT count(*) FROM TimeClock WHERE TrxId = %1 AND EmployeeId = %2 AND TimeOut IS NULL")
                                    .arg(trxId)
                                    .arg(employee[n]);
            qint64 found = Count(p.DbFilePath, row);
            if (restore && found == 0) {
                for (const QString& kept : shared.entryList({QStringLiteral("tl-*.mdb")}))
                    found += Count(shared.filePath(kept), row);
            }
            EXPECT_EQ(found, 1) << "punch " << n << " was reported done but is not in tl.mdb" << (restore ? " nor in the kept copy" : "");
        }
        QString why;
        EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why)) << why.toStdString();
    }

    QString clockFolder;
    qint64 employee[4] = {};
    ClockOfTheMember running;
};

TEST_P(AClockThatStaysOpen, HasEveryPunchItReportedInTheDatabaseAndGoesOnWithItsConnection)
{
    const Case c = GetParam();
    if (::geteuid() != 0) {
        std::printf("skipped: only root can play another member of the folder here\n");
        GTEST_SKIP() << "only root can play another member of the folder here";
    }
    std::string why;
    ASSERT_TRUE(running.Start(clockFolder, group, &why)) << "the clock did not start: " << why;
    ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(p.DbFilePath)));

    // Before the keep the punch is made at once; from the keep on it waits on SQLite's lock until the
    // run has written, and is then made in the database the run wrote.
    std::string first;
    PauseAt(c.pause, [&] {
        if (!first.empty())
            return;
        running.Punch(1, employee[1]);
        first = running.Answer();
    });
    // While the box is up the panel still holds its lock file: the clock, whose file was never
    // replaced, punches all the same.
    std::string atTheBox;
    const auto atTheClosingBox = [&] {
        if (first == "waiting 1")
            first = running.Answer();
        running.Punch(2, employee[2]);
        atTheBox = running.Answer();
    };
    RunThroughThePanel(c.job, QStringLiteral("Finished"),
                       c.job == Job::Compaction ? QStringLiteral("tl.mdb has been compacted") : QStringLiteral("The database has been restored"),
                       atTheClosingBox);
    EXPECT_EQ(first, "done 1");
    EXPECT_EQ(atTheBox, "done 2");
    // Once the run is over the clock goes on, and is seen by the next run again.
    running.Punch(3, employee[3]);
    EXPECT_EQ(running.Answer(), "done 3");
    EXPECT_TRUE(DbLockFile::InUse(p.DbFilePath));
    EXPECT_EQ(running.Reported().size(), 3u);
    EXPECT_TRUE(running.Boxes().empty()) << running.Boxes().front();
    if (c.job == Job::Restore && c.pause == Pause::WorkFolder) {
        // Made before the keep: it is in the database the restore kept.
        const QStringList kept = QDir(QFileInfo(p.DbFilePath).absolutePath()).entryList({QStringLiteral("tl-*.mdb")});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(Count(QFileInfo(p.DbFilePath).dir().filePath(kept.first()),
                        QStringLiteral("SELECT count(*) FROM TimeClock WHERE TrxId = %1").arg(running.Reported().at(1))),
                  1);
        return;
    }
    ExpectEveryReportedPunchInTheDatabase(c.job == Job::Restore);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AClockThatStaysOpen,
    ::testing::ValuesIn(EveryStepOfBothRuns()),
    [](const auto& info) { return NameOf(info.param); });


// Eight clocks of two members (four each; their own groups differ, the folder's group a further one
// of both) punch every 200 ms through the clock's own punch routine. Before each run a member removes
// tl.ldb, taking it for a stale one, so the panel does not see the clocks; then a compaction and a
// restore run with each of their steps paused in turn while the clocks go on. Every punch a clock
// reported is in tl.mdb (or, when a restore replaced it since, in the database the restore kept),
// no punch failed and no clock showed a box, and every kept copy is whole.
class EightClocksOfTwoMembers : public RunWhileAClockPunches {
protected:
    static constexpr int Clocks = 8;
    struct Member {
        const char* user;
        const char* group;
    };
    static constexpr Member Members[2] = {{"nobody", "users"}, {"daemon", "daemon"}};

    void SetUp() override
    {
        RunWhileAClockPunches::SetUp();
        if (HasFatalFailure() || ::geteuid() != 0)
            return;
        for (int i = 0; i < Clocks; ++i) {
            ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("INSERT INTO Employees (LastName, FirstName, Wage) VALUES "
                                                                  "('Clock', 'Person %1', 12.5)")
                                                       .arg(i)));
            employee[i] = Count(p.DbFilePath, QStringLiteral("SELECT EmployeeId FROM Employees WHERE LastName = 'Clock' AND "
                                                             "FirstName = 'Person %1'")
                                                  .arg(i));
            ASSERT_GT(employee[i], 0);
        }
        // The restores go back to this database, before any of the clocks' punches.
        ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
        ASSERT_EQ(::chown(QFile::encodeName(p.DbFilePath).constData(), 0, group), 0);
        for (int i = 0; i < Clocks; ++i) {
            const Member& m = Members[i % 2];
            const QString dir = folder.FilePath(QStringLiteral("clock%1/").arg(i));
            MakeClockFolder(dir, m.user, m.group);
            if (HasFatalFailure())
                return;
            std::string why;
            ASSERT_TRUE(clocks[i].Start(dir, group, &why, m.user, m.group)) << "clock " << i << " did not start: " << why;
        }
    }

    // Lets the clocks punch for `ms` milliseconds: each asks for its next punch 200 ms after its last
    // one ended, and every answer is taken in.
    void Punching(int ms, bool askForMore = true)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms && (askForMore || std::any_of(std::begin(busy), std::end(busy), [](bool b) { return b; }))) {
            std::vector<struct pollfd> fds;
            for (int i = 0; i < Clocks; ++i) {
                if (askForMore && !busy[i] && timer.elapsed() >= ready[i]) {
                    clocks[i].Punch(++asked[i], employee[i]);
                    busy[i] = true;
                }
                fds.push_back({clocks[i].Out(), POLLIN, 0});
            }
            if (::poll(fds.data(), fds.size(), 10) <= 0)
                continue;
            for (int i = 0; i < Clocks; ++i) {
                if (!(fds[static_cast<size_t>(i)].revents & (POLLIN | POLLHUP)))
                    continue;
                for (std::string line = clocks[i].Answer(0); !line.empty(); line = clocks[i].Answer(0)) {
                    if (line.rfind("waiting ", 0) == 0)
                        continue;
                    if (line.rfind("held ", 0) == 0) {
                        // A clock that met its database replaced waits on the panel's lock file.
                        held.push_back("clock " + std::to_string(i) + ": " + line);
                        clocks[i].Tell("again");
                        continue;
                    }
                    if (line.rfind("done ", 0) != 0)
                        failed.push_back("clock " + std::to_string(i) + ": " + line);
                    busy[i] = false;
                    ready[i] = timer.elapsed() + 200;
                }
            }
        }
        for (int i = 0; i < Clocks; ++i)
            ready[i] = std::max<qint64>(0, ready[i] - timer.elapsed());
    }

    // Every kept copy beside the database is whole.
    void ExpectKeptCopiesWhole()
    {
        for (const QString& copy : QDir(Shared(QString())).entryList({QStringLiteral("tl-*.mdb"), QStringLiteral("tlDbOld.mdb")})) {
            QString why;
            EXPECT_TRUE(CheckDatabase(Shared(copy), &why)) << copy.toStdString() << ": " << why.toStdString();
        }
    }

    ClockOfTheMember clocks[Clocks];
    qint64 employee[Clocks] = {};
    int asked[Clocks] = {};
    bool busy[Clocks] = {};
    qint64 ready[Clocks] = {};
    std::vector<std::string> failed;
    std::vector<std::string> held;
};

TEST_F(EightClocksOfTwoMembers, LoseNoPunchAndReportNoneFailedWhileCompactionsAndRestoresPauseAtEachStep)
{
    if (::geteuid() != 0) {
        std::printf("skipped: only root can play the members of the folder here\n");
        GTEST_SKIP() << "only root can play the members of the folder here";
    }
    Punching(600);
    for (const Pause pause : Pauses) {
        for (const Job job : {Job::Compaction, Job::Restore}) {
            SCOPED_TRACE(NameOf(Case{job, pause}));
            p.Steps = {};
            PauseAt(pause, [this] { Punching(500); });
            ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(p.DbFilePath)) || !QFileInfo::exists(DbLockFile::PathFor(p.DbFilePath)));
            RunThroughThePanel(job, QStringLiteral("Finished"),
                               job == Job::Compaction ? QStringLiteral("tl.mdb has been compacted")
                                                      : QStringLiteral("The database has been restored"));
            ExpectKeptCopiesWhole();
            Punching(400);
        }
    }
    // The last punches end.
    Punching(30000, false);
    for (int i = 0; i < Clocks; ++i)
        EXPECT_FALSE(busy[i]) << "clock " << i << " never ended its punch " << asked[i];

    EXPECT_TRUE(failed.empty()) << failed.size() << " punches failed, the first: " << failed.front();
    EXPECT_TRUE(held.empty()) << held.front();
    QStringList databases{p.DbFilePath};
    for (const QString& copy : QDir(Shared(QString())).entryList({QStringLiteral("tl-*.mdb"), QStringLiteral("tlDbOld.mdb")}))
        databases << Shared(copy);
    int reported = 0;
    for (int i = 0; i < Clocks; ++i) {
        EXPECT_TRUE(clocks[i].Boxes().empty()) << "clock " << i << ": " << clocks[i].Boxes().front();
        for (const auto& [n, trxId] : clocks[i].Reported()) {
            ++reported;
            qint64 found = 0;
            for (const QString& db : databases)
                found += Count(db, QStringLiteral("SELECT count(*) FROM TimeClock WHERE TrxId = %1 AND EmployeeId = %2").arg(trxId).arg(employee[i]));
            EXPECT_GE(found, 1) << "clock " << i << " reported punch " << n << " (row " << trxId << ") but it is nowhere";
        }
    }
    EXPECT_GT(reported, 8 * Clocks) << "the clocks hardly punched";
    QString why;
    EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why)) << why.toStdString();
    ExpectKeptCopiesWhole();
}

} // namespace
