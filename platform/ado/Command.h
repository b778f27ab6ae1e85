#pragma once

#include "platform/ado/Error.h"

#include <QString>
#include <QVariant>

namespace ado {

class Connection;

// A statement run again and again on one connection: inserts, updates, deletes and schema changes.
class Command {
public:
    static constexpr int adCmdText = 1;

    Command() = default;
    explicit Command(Connection* cn) : cn_(cn) {}

    Connection* ActiveConnection() const { return cn_; }
    void SetActiveConnection(Connection* cn) { cn_ = cn; }
    QString CommandText() const { return text_; }
    void SetCommandText(const QString& sql) { text_ = sql; }
    // Only text (1) is supported; Execute refuses any other type with 3001.
    int CommandType() const { return type_; }
    void SetCommandType(int type) { type_ = type; }
    // Seconds each execution may take; 0 means no limit.
    int CommandTimeout() const { return timeout_; }
    void SetCommandTimeout(int seconds) { timeout_ = seconds; }

    // Runs CommandText with the given parameter values; rows it may return are dropped.
    bool Execute(const QVariantList& params = {});
    int RecordsAffected() const { return recordsAffected_; }
    const Error& LastError() const { return lastError_; }

private:
    Connection* cn_ = nullptr;
    QString text_;
    int type_ = adCmdText;
    int timeout_ = 60;
    int recordsAffected_ = 0;
    Error lastError_;
};

}
