/*
 * Turns values into pieces of SQL text, prepares recordsets and data controls before they are
 * opened, and runs reads whose failures go through the error trap.
 */
#include "timeclock/startup/DbHelpers.h"

#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/ado/Recordset.h"
#include "platform/format/DateText.h"
#include "platform/trap/AdoFailure.h"

// Doubles each apostrophe, so O'Brien becomes O''Brien; the caller still puts the outer quotes
// around it.
QString ApostropheEscape(const QString& StringIn)
{
    QString out;
    out.reserve(StringIn.size() + 8);
    for (const QChar c : StringIn) {
        out += c;
        if (c == QLatin1Char('\''))
            out += c;
    }
    return out;
}

QString tcQryDate(const QVariant& Dt)
{
    const auto value = datetext::FromVariant(Dt);
    // A value that gives no date becomes the bare word Null, without # marks.
    if (!value)
        return QStringLiteral("Null");
    return QLatin1Char('#') + datetext::GeneralDate(*value) + QLatin1Char('#');
}

bool IsRsEmpty(const ado::Recordset& Rs)
{
    if (Rs.State() != 1)
        return true;
    // Also true for a recordset with rows once it has moved past either end.
    return Rs.Bof() || Rs.Eof();
}

void InitRecordSetCS(ado::Recordset& Rs)
{
    Rs.SetCacheSize(100);
    Rs.SetCursorLocation(ado::Recordset::adUseClient);
}

void InitDcClientSide(ado::DataControl& dc, ado::Connection& VmAdoCn)
{
    if (dc.IsOpen())
        dc.CloseRecordset();
    // Bound to the program's connection, the grid follows whatever database the program has open.
    dc.SetConnection(&VmAdoCn);
    dc.SetCacheSize(50);
    dc.SetCursorLocation(3);
    dc.SetLockType(2);
}

std::optional<ado::ResultRows> GuardedRead(ado::Connection& cn, const QString& sql, const QVariantList& params)
{
    ado::ResultRows rows;
    // A read that finds no rows still succeeds, so nullopt means failure, not emptiness.
    if (!trap::Attempt([&] { return cn.Run(sql, params, cn.CommandTimeout(), &rows); }, [&] { return cn.LastError(); }))
        return std::nullopt;
    return rows;
}
