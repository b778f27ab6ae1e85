#pragma once

#include "platform/lockfile/DbLockFile.h"

#include <QString>

// The lock files that keep every clock out of the database while the panel works on it. The one that
// guards is beside the file itself, the lock every clock takes, whatever path leads it there; when the
// panel's path is a link, the one beside the link is held as well wherever it exists or can be made.
// Held exclusively, all or none.
class DatabaseLocks {
public:
    // Never waits: false when a clock holds a lock file, or when the lock beside the file itself can
    // be neither made nor opened (LastProblem, LastReason and ProblemPath say which and where).
    bool Acquire(const QString& databasePath);
    void Release();
    bool IsHeld() const { return itself_.IsHeld(); }
    // True while every lock held is still on the file that bears its lock file's name.
    bool StillGuards() const;
    DbLockFile::Problem LastProblem() const { return problem_; }
    QString LastReason() const { return reason_; }
    // The lock file that could not be taken.
    QString ProblemPath() const { return problemPath_; }

private:
    bool Fail(const DbLockFile& lock, const QString& lockPath);

    DbLockFile itself_;
    DbLockFile named_;
    DbLockFile::Problem problem_ = DbLockFile::Problem::None;
    QString reason_;
    QString problemPath_;
};
