#pragma once

#include <QString>

// The sidecar lock file beside a database ("tl.mdb" -> "tl.ldb"). Every running time clock holds a
// shared lock on it while connected; maintenance that replaces the database file takes it
// exclusively, so it never swaps a file out from under a running clock.
class DbLockFile {
public:
    enum class Mode { Shared, Exclusive };

    DbLockFile() = default;
    ~DbLockFile();
    DbLockFile(const DbLockFile&) = delete;
    DbLockFile& operator=(const DbLockFile&) = delete;

    static QString PathFor(const QString& databasePath);

    // Never waits: false when another process holds a conflicting lock or the file cannot be made.
    bool Acquire(const QString& databasePath, Mode mode);
    void Release();
    bool IsHeld() const { return fd_ >= 0; }
    QString Path() const { return path_; }

    // True while some time clock holds the database open.
    static bool InUse(const QString& databasePath);

private:
    int fd_ = -1;
    QString path_;
};
