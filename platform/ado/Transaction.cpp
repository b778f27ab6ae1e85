#include "platform/ado/Transaction.h"

#include "platform/ado/Connection.h"

namespace ado {

Transaction::Transaction(Connection& cn, bool immediate)
    : cn_(cn)
    , active_(immediate ? cn.BeginTransImmediate() : cn.BeginTrans())
{
}

Transaction::~Transaction()
{
    Rollback();
}

bool Transaction::Commit()
{
    if (!active_)
        return false;
    // A commit that fails (a lock held elsewhere) leaves the transaction open for the rollback.
    active_ = !cn_.CommitTrans();
    return !active_;
}

bool Transaction::Rollback()
{
    if (!active_)
        return false;
    active_ = false;
    return cn_.RollbackTrans();
}

}
