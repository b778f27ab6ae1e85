#include "timeclock/payroll/ClosedPeriods.h"

#include "platform/format/DateText.h"
#include "timeclock/startup/DbHelpers.h"

#include <algorithm>
#include <functional>
#include <set>

std::optional<ListRows> ClosedPayPeriodRows(ado::Connection& VmAdoCn)
{
    const auto rs = GuardedRead(VmAdoCn, QStringLiteral("Select distinct PpEnds From TimeClock"));
    if (!rs)
        return std::nullopt;
    ListRows rows;
    if (rs->Rows.isEmpty())
        return rows;
    // Older databases may hold a period in another text form than the one posting writes now; the
    // list names each ending day once, and reopening it matches either form.
    std::set<QDate, std::greater<QDate>> days;
    for (const QVariantList& r : rs->Rows) {
        if (r.value(0).isNull())
            continue;
        if (const auto day = datetext::Parse(r.value(0).toString().trimmed()))
            days.insert(day->date());
    }
    rows.resize(static_cast<std::size_t>(rs->Rows.size()) + 1);
    rows[0][ListColEmployeeId] = QStringLiteral("0");
    rows[0][ListColName] = QStringLiteral("Cancel");
    std::size_t next = 1;
    for (const QDate& day : days) {
        rows[next][ListColEmployeeId] = QString::number(next);
        rows[next][ListColName] = datetext::ShortDate(day);
        ++next;
    }
    return rows;
}
