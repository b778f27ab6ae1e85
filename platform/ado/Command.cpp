/*
 * Runs a stored statement through a connection it borrows but does not own, then keeps the
 * resulting error and count of affected rows for callers to read afterwards.
 */
#include "platform/ado/Command.h"

#include "platform/ado/Connection.h"

namespace ado {

bool Command::Execute(const QVariantList& params)
{
    recordsAffected_ = 0;
    if (!cn_ || !cn_->IsOpen())
        lastError_ = MakeError(3704, QStringLiteral("the command has no open connection"), text_);
    else if (type_ != adCmdText)
        lastError_ = MakeError(3001, QStringLiteral("only text commands are supported"), text_);
    else
        lastError_ = cn_->Run(text_, params, timeout_, nullptr, &recordsAffected_) ? Error() : cn_->LastError();
    return !lastError_.IsSet();
}

}
