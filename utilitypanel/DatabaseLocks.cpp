#include "utilitypanel/DatabaseLocks.h"

#include "shared/FileIdentity.h"
#include "utilitypanel/DbMaintenance.h"

bool DatabaseLocks::Acquire(const QString& databasePath)
{
    Release();
    problem_ = DbLockFile::Problem::None;
    if (!named_.Acquire(databasePath, DbLockFile::Mode::Exclusive)) {
        problem_ = named_.LastProblem();
        return false;
    }
    const QString target = FileItself(databasePath);
    if (SameFile(DbLockFile::PathFor(target), named_.Path()))
        return true;
    if (target_.Acquire(target, DbLockFile::Mode::Exclusive))
        return true;
    // Where no lock file can be made, no clock can hold one either.
    if (target_.LastProblem() == DbLockFile::Problem::CannotMake)
        return true;
    problem_ = target_.LastProblem();
    named_.Release();
    return false;
}

void DatabaseLocks::Release()
{
    target_.Release();
    named_.Release();
}

bool DatabaseLocks::StillGuards() const
{
    return named_.StillGuards() && (!target_.IsHeld() || target_.StillGuards());
}
