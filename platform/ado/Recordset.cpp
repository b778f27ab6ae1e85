/*
 * Fetches a whole query result into memory through the connection, then walks it with a zero-based
 * index, pos_, that runs from -1 (before the first row) to the row count (past the last). Open has
 * to succeed before moves or field reads do. Failures are recorded in lastError_, and successful
 * opens, moves and reads clear it.
 */
#include "platform/ado/Recordset.h"

#include <algorithm>

namespace ado {

bool Recordset::Open(const QString& sql, Connection& cn, int cursorType, int lockType, const QVariantList& params)
{
    Close();
    cursorType_ = cursorType;
    lockType_ = lockType;
    if (!cn.Run(sql, params, cn.CommandTimeout(), &result_)) {
        lastError_ = cn.LastError();
        // Drops any rows a failed run left behind.
        result_ = {};
        return false;
    }
    lastError_ = {};
    open_ = true;
    pos_ = 0;
    return true;
}

void Recordset::Close()
{
    open_ = false;
    result_ = {};
    pos_ = 0;
}

bool Recordset::Fail(int number, const QString& detail)
{
    lastError_ = MakeError(number, detail);
    return false;
}

bool Recordset::MoveTo(int pos)
{
    if (!open_)
        return Fail(3704);
    pos_ = std::clamp(pos, -1, static_cast<int>(result_.Rows.size()));
    lastError_ = {};
    return true;
}

bool Recordset::MoveFirst()
{
    // A closed recordset skips the 3021 test so that MoveTo reports 3704 instead.
    return result_.Rows.isEmpty() && open_ ? Fail(3021) : MoveTo(0);
}

bool Recordset::MoveLast()
{
    return result_.Rows.isEmpty() && open_ ? Fail(3021) : MoveTo(static_cast<int>(result_.Rows.size()) - 1);
}

bool Recordset::MoveNext()
{
    return Move(1);
}

bool Recordset::MovePrevious()
{
    return Move(-1);
}

bool Recordset::Move(int rows)
{
    // Fails only when already off that end: with 3 rows, Move(5) from pos_ 2 is clamped to 3 and
    // succeeds, and the next forward move gives 3021.
    if (open_ && ((rows > 0 && Eof()) || (rows < 0 && Bof())))
        return Fail(3021);
    return MoveTo(pos_ + rows);
}

int Recordset::AbsolutePosition() const
{
    if (Bof())
        return adPosBOF;
    if (Eof())
        return adPosEOF;
    return pos_ + 1;
}

bool Recordset::SetAbsolutePosition(int position)
{
    if (open_ && (position < 1 || position > result_.Rows.size()))
        return Fail(3001, QStringLiteral("no row at position %1").arg(position));
    return MoveTo(position - 1);
}

QString Recordset::FieldName(int index) const
{
    return index >= 0 && index < FieldCount() ? result_.Columns[index].Name : QString();
}

QVariant Recordset::Field(const QString& name)
{
    // The first of several equally named columns wins. When closed, FieldCount() is 0, so the loop
    // is skipped.
    for (int i = 0; i < FieldCount(); ++i) {
        if (result_.Columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return Field(i);
    }
    Fail(open_ ? 3265 : 3704, name);
    return {};
}

QVariant Recordset::Field(int index)
{
    if (!open_)
        Fail(3704);
    else if (index < 0 || index >= FieldCount())
        Fail(3265, QString::number(index));
    else if (Bof() || Eof())
        Fail(3021);
    else {
        // Clearing the error lets callers tell a stored Null from a failed read.
        lastError_ = {};
        return result_.Rows[pos_][index];
    }
    return {};
}

}
