#include "timeclock/reports/EmployeeLists.h"

#include "platform/format/DateText.h"
#include "platform/trap/Trap.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/startup/DbHelpers.h"

#include <algorithm>

namespace {

const QString Module = QStringLiteral("frmTimeClock");

// The second column; the list's own column width is 1400 twips.
constexpr int SecondColumn = 5600;
constexpr int ListFont = 5;

struct ListLayout {
    const char* Routine;
    const char* OrderBy;
    const char* Title;
    const char* SecondHeading;
};

const ListLayout& LayoutOf(EmployeeListKind kind)
{
    static const ListLayout phone{"RptPhoneList", "Order By LastName Collate LOCALE, FirstName Collate LOCALE, MI Collate LOCALE", "Employee Phone List", "Phone Number"};
    static const ListLayout birthday{"RptBirthdayList", "Order By LastName Collate LOCALE, FirstName Collate LOCALE, MI Collate LOCALE", "Employee Birthday List", "BirthDate"};
    return kind == EmployeeListKind::Phone ? phone : birthday;
}

// The birth month and day as the program reads a date (stored, or typed by older versions); a
// missing or unreadable date sorts ahead of January.
int BirthdayKey(const QVariant& birthDate)
{
    if (birthDate.isNull())
        return 0;
    const auto date = datetext::FromVariant(birthDate);
    return date ? date->date().month() * 100 + date->date().day() : 0;
}

QString SecondValue(EmployeeListKind kind, const QVariant& phone, const QVariant& birthDate)
{
    if (kind == EmployeeListKind::Phone)
        return phone.isNull() ? QString() : phone.toString();
    if (birthDate.isNull())
        return QString();
    const auto date = datetext::FromVariant(birthDate);
    return date ? datetext::ShortDate(date->date()) : birthDate.toString();
}

}

PrintOutcome RptEmployeeList(PrintContext& ctx, ado::Connection& VmAdoCn, EmployeeListKind kind, const QDateTime& now,
                             const ReportProgress& progress)
{
    const ListLayout& layout = LayoutOf(kind);
    trap::Guard guard(Module, QString::fromLatin1(layout.Routine));
    auto rs = GuardedRead(VmAdoCn, QStringLiteral("Select EmployeeId, FirstName, MI, LastName, Phone, BirthDate From Employees ")
                                             + QString::fromLatin1(layout.OrderBy));
    if (!rs)
        return PrintOutcome::Failed;
    if (rs->Rows.isEmpty())
        return PrintOutcome::Empty;
    // Within a birthday the rows keep their name order, so the list reads the same every time.
    if (kind == EmployeeListKind::Birthday)
        std::stable_sort(rs->Rows.begin(), rs->Rows.end(),
                         [](const QVariantList& a, const QVariantList& b) { return BirthdayKey(a[5]) < BirthdayKey(b[5]); });

    ReportPage page(ctx, QString::fromLatin1(layout.Title), now,
                    {{0, QStringLiteral("Employee")}, {SecondColumn, QString::fromLatin1(layout.SecondHeading)}});
    const auto row = [&](ReportPage& out, int i) {
        const QVariantList& r = rs->Rows[i];
        // A name ends a blank before the second column: one too long for that is shortened.
        const QFont& font = ctx.ReportFont(ListFont);
        const QString name = FitToWidth(ctx, ReportName(r[3], r[1], r[2]), font, SecondColumn - PrintedWidth(ctx, QStringLiteral(" "), font));
        return out.Text(0, name, ListFont)
            && out.Text(SecondColumn, SecondValue(kind, r[4], r[5]), ListFont);
    };
    return PrintReportRows(ctx, page, static_cast<int>(rs->Rows.size()), progress, row);
}
