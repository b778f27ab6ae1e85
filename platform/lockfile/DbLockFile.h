#pragma once

#include <QString>

// The sidecar lock file beside a database ("tl.mdb" -> "tl.ldb"). Every running time clock holds a
// shared lock on it while connected; maintenance that replaces the database file takes it
// exclusively, so it never swaps a file out from under a running clock.
class DbLockFile {
public:
    enum class Mode { Shared, Exclusive };
    // Why the last Acquire failed.
    enum class Problem {
        None,
        Busy,       // another process holds a lock that conflicts
        CannotMake, // there is no lock file and the folder does not let us make one
        CannotOpen, // the lock file is there but we may not even read it
        NotAFile,   // a link, a FIFO, a folder or the like stands under the lock file's name
    };

    DbLockFile() = default;
    ~DbLockFile();
    DbLockFile(const DbLockFile&) = delete;
    DbLockFile& operator=(const DbLockFile&) = delete;

    static QString PathFor(const QString& databasePath);

    // Never waits: false when another process holds a conflicting lock or the file cannot be used;
    // LastProblem says which.
    bool Acquire(const QString& databasePath, Mode mode);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    QString Path() const { return path_; }
    Problem LastProblem() const { return problem_; }
    // The system's words for why the lock file could not be made or opened; for NotAFile, what stands
    // there instead ("a FIFO"); empty otherwise.
    QString LastReason() const { return reason_; }

    // Turns a shared lock held here into an exclusive one, without waiting: false while anybody
    // else holds the file, and the shared lock is kept then. ToShared turns it back.
    bool TryExclusive();
    bool ToShared();

    // True while the lock is held on the file that still bears the lock file's name: a lock file
    // removed or replaced behind our back no longer keeps anyone out.
    bool StillGuards() const;

    // True while some time clock holds the database open.
    static bool InUse(const QString& databasePath);

private:
    int fd_ = -1;
    QString path_;
    Problem problem_ = Problem::None;
    QString reason_;
};
