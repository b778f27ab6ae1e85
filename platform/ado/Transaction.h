#pragma once

namespace ado {

class Connection;

// A transaction that rolls back when it goes out of scope without Commit(), so no early return
// can leave a write half-done.
class Transaction {
public:
    explicit Transaction(Connection& cn, bool immediate = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // False when the transaction could not begin; the connection's LastError says why.
    bool IsActive() const { return active_; }
    bool Commit();
    bool Rollback();

private:
    Connection& cn_;
    bool active_ = false;
};

}
