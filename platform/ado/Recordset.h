#pragma once

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"

#include <QString>
#include <QVariant>

namespace ado {

// A static, read-only snapshot: every row is read at Open, so nothing stays locked while a
// routine walks it. The end flags are Bof()/Eof() because EOF is a C library macro.
class Recordset {
public:
    static constexpr int adOpenStatic = 3;
    static constexpr int adLockReadOnly = 1;
    static constexpr int adUseClient = 3;
    static constexpr int adPosBOF = -2;
    static constexpr int adPosEOF = -3;

    // Kept for the program's preparation of its recordsets; reading is the same whatever they hold.
    int CacheSize() const { return cacheSize_; }
    void SetCacheSize(int rows) { cacheSize_ = rows; }
    int CursorLocation() const { return cursorLocation_; }
    void SetCursorLocation(int location) { cursorLocation_ = location; }
    int CursorType() const { return cursorType_; }
    int LockType() const { return lockType_; }

    // Runs the query and stands on the first row. Any cursor or lock type gives the same static
    // snapshot. On failure the recordset stays closed and LastError says why.
    bool Open(const QString& sql, Connection& cn, int cursorType = adOpenStatic, int lockType = adLockReadOnly,
              const QVariantList& params = {});
    void Close();
    int State() const { return open_ ? 1 : 0; }
    bool IsOpen() const { return open_; }

    // Before the first row / past the last; both when empty, and both when closed.
    bool Bof() const { return !open_ || result_.Rows.isEmpty() || pos_ < 0; }
    bool Eof() const { return !open_ || result_.Rows.isEmpty() || pos_ >= result_.Rows.size(); }

    // A move past an end stops there and gives false with 3021.
    bool MoveFirst();
    bool MoveLast();
    bool MoveNext();
    bool MovePrevious();
    bool Move(int rows);
    // 1 for the first row; adPosBOF or adPosEOF off the rows.
    int AbsolutePosition() const;
    bool SetAbsolutePosition(int position);

    int RecordCount() const { return open_ ? static_cast<int>(result_.Rows.size()) : -1; }
    int FieldCount() const { return open_ ? static_cast<int>(result_.Columns.size()) : 0; }
    QString FieldName(int index) const;
    // The value of the current row; a null QVariant for Null, and also (with LastError set) for
    // an unknown field or when no row is current. Names ignore letter case.
    QVariant Field(const QString& name);
    QVariant Field(int index);

    const Error& LastError() const { return lastError_; }

private:
    bool Fail(int number, const QString& detail = {});
    bool MoveTo(int pos);

    int cacheSize_ = 1;
    int cursorLocation_ = 2;
    int cursorType_ = adOpenStatic;
    int lockType_ = adLockReadOnly;
    bool open_ = false;
    ResultRows result_;
    int pos_ = 0;
    Error lastError_;
};

}
