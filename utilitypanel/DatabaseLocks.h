#pragma once

#include "platform/lockfile/DbLockFile.h"

#include <QString>

// The lock files that keep every clock out of the database while the panel works on it: the one
// beside the database path the panel was given and, when that path is a link, the one beside the
// file it leads to, which a clock given the file's own path takes. Held exclusively, both or none.
class DatabaseLocks {
public:
    // Never waits: false when a clock holds either lock file (LastProblem says why).
    bool Acquire(const QString& databasePath);
    void Release();
    bool IsHeld() const { return named_.IsHeld(); }
    // True while every lock held is still on the file that bears its lock file's name.
    bool StillGuards() const;
    DbLockFile::Problem LastProblem() const { return problem_; }

private:
    DbLockFile named_;
    DbLockFile target_;
    DbLockFile::Problem problem_ = DbLockFile::Problem::None;
};
