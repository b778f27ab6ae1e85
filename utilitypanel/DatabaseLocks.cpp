#include "utilitypanel/DatabaseLocks.h"

#include "shared/FileIdentity.h"

bool DatabaseLocks::Fail(const DbLockFile& lock, const QString& lockPath)
{
    problem_ = lock.LastProblem();
    reason_ = lock.LastReason();
    problemPath_ = lockPath;
    Release();
    return false;
}

bool DatabaseLocks::Acquire(const QString& databasePath)
{
    Release();
    problem_ = DbLockFile::Problem::None;
    reason_.clear();
    problemPath_.clear();
    // A lock that cannot be made beside the file itself keeps no clock out: a clock started later by
    // somebody who may write that folder would make it and punch into the file while it is replaced.
    const QString itself = FileItself(databasePath);
    if (!itself_.Acquire(itself, DbLockFile::Mode::Exclusive))
        return Fail(itself_, DbLockFile::PathFor(itself));
    const QString besideLink = DbLockFile::PathFor(databasePath);
    if (SameFile(besideLink, itself_.Path()))
        return true;
    if (named_.Acquire(databasePath, DbLockFile::Mode::Exclusive))
        return true;
    // No lock file beside the link and none can be made there: nobody holds one there either, and
    // the file itself is guarded.
    if (named_.LastProblem() == DbLockFile::Problem::CannotMake)
        return true;
    return Fail(named_, besideLink);
}

void DatabaseLocks::Release()
{
    named_.Release();
    itself_.Release();
}

bool DatabaseLocks::StillGuards() const
{
    return itself_.StillGuards() && (!named_.IsHeld() || named_.StillGuards());
}
