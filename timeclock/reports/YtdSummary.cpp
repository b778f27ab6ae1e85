#include "timeclock/reports/YtdSummary.h"

#include "platform/ado/Connection.h"
#include "platform/trap/Trap.h"
#include "shared/Currency.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/startup/DbHelpers.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <numeric>

namespace {

const QString Module = QStringLiteral("frmTimeClock");

constexpr int FigureFont = 7;
constexpr int NameFont = 4;

// Column k (1 to 12) stands right-aligned at this x.
constexpr int ColumnX(int k)
{
    return 3000 + 700 * (k - 1);
}

// The quarters reuse columns 2, 5, 8 and 11.
constexpr std::array<int, 4> QuarterColumns{2, 5, 8, 11};

int ColumnOfMonth(YtdReportType type, int month)
{
    return type == YtdReportType::MonthByMonth ? month : QuarterColumns[static_cast<std::size_t>((month - 1) / 3)];
}

// The columns of the type that carry a figure, in order.
std::vector<int> PeriodColumns(YtdReportType type)
{
    if (type == YtdReportType::QtrByQtr)
        return {QuarterColumns.begin(), QuarterColumns.end()};
    std::vector<int> all(12);
    std::iota(all.begin(), all.end(), 1);
    return all;
}

QString ColumnLabel(YtdReportType type, int column)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (type == YtdReportType::MonthByMonth)
        return QString::fromLatin1(months[column - 1]);
    return QStringLiteral("Qtr%1").arg((column + 1) / 3);
}

// To whole hours, halves to the even hour (7.5 gives 8, 6.5 gives 6).
qint64 WholeHours(qint64 tenThousandths)
{
    qint64 q = tenThousandths / Currency::Scale;
    qint64 r = tenThousandths % Currency::Scale;
    if (r < 0) {
        r += Currency::Scale;
        --q;
    }
    if (r > Currency::Scale / 2 || (r == Currency::Scale / 2 && (q & 1) != 0))
        ++q;
    return q;
}

QString Figure(qint64 hours)
{
    return QStringLiteral(" %1.00").arg(hours);
}

// The year's first and last second as stored dates; a row belongs to the year when its TimeOut
// lies between them, both included. An open row's empty TimeOut never does.
QVariantList YearBounds(int year)
{
    const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    return {y + QStringLiteral("-01-01 00:00:00"), y + QStringLiteral("-12-31 23:59:59")};
}

// The year's rows by TrxId, hours as whole ten-thousandths, so a month of many rows adds up
// exactly; the failure has gone to the guard in force.
std::optional<std::vector<YtdRowRead>> ReadYearRows(ado::Connection& VmAdoCn, int year)
{
    const auto rows = GuardedRead(VmAdoCn,
                                  QStringLiteral("Select TrxId, EmployeeId, CAST(round(Hours * 10000) AS INTEGER), TimeOut "
                                                 "From TimeClock Where TimeOut >= ? And TimeOut <= ? Order By TrxId"),
                                  YearBounds(year));
    if (!rows)
        return std::nullopt;
    std::vector<YtdRowRead> out;
    out.reserve(static_cast<std::size_t>(rows->Rows.size()));
    for (const QVariantList& r : rows->Rows)
        out.push_back({r[0].toLongLong(), r[1], r[2], r[3].toString()});
    return out;
}

}

bool LeapYear(int Yr)
{
    return Yr % 400 == 0 || (Yr % 4 == 0 && Yr % 100 != 0);
}

std::optional<int> YtdYear(const QString& text)
{
    const QString year = text.trimmed();
    if (year.size() != 4 || !std::all_of(year.begin(), year.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return year.toInt();
}

std::optional<YtdSummary> ReadYtdSummary(ado::Connection& VmAdoCn, int year, YtdReportType type)
{
    trap::Guard guard(Module, QStringLiteral("ReadYtdSummary"), {year});
    const auto employees =
        GuardedRead(VmAdoCn, QStringLiteral("Select EmployeeId, FirstName, MI, LastName From Employees Order By LastName Collate LOCALE, FirstName Collate LOCALE, MI Collate LOCALE"));
    if (!employees)
        return std::nullopt;
    const auto rows = ReadYearRows(VmAdoCn, year);
    if (!rows)
        return std::nullopt;

    YtdSummary summary;
    summary.RowsRead = std::move(*rows);
    summary.Rows = static_cast<qint64>(summary.RowsRead.size());
    QHash<qint64, YtdColumns> raw;
    for (const YtdRowRead& r : summary.RowsRead) {
        const int month = QStringView(r.TimeOut).mid(5, 2).toInt();
        if (month < 1 || month > 12 || r.EmployeeId.isNull())
            continue;
        raw[r.EmployeeId.toLongLong()][static_cast<std::size_t>(ColumnOfMonth(type, month) - 1)] += r.Hours.toLongLong();
    }
    const std::vector<int> columns = PeriodColumns(type);
    summary.Lines.reserve(static_cast<std::size_t>(employees->Rows.size()));
    for (const QVariantList& e : employees->Rows) {
        YtdSummaryLine line;
        line.Name = ReportName(e[3], e[1], e[2]);
        const auto found = raw.constFind(e[0].toLongLong());
        if (found != raw.constEnd()) {
            for (int k : columns) {
                const auto i = static_cast<std::size_t>(k - 1);
                line.Hours[i] = WholeHours((*found)[i]);
                summary.Totals[i] += line.Hours[i];
            }
        }
        summary.Lines.push_back(std::move(line));
    }
    return summary;
}

PrintOutcome PrintYtdSummary(PrintContext& ctx, const YtdSummary& summary, YtdReportType type, const QString& yearText,
                             bool final, const QDateTime& now, const ReportProgress& progress)
{
    trap::Guard guard(Module, QStringLiteral("RptYtdSummary"), {yearText, final});
    if (summary.Lines.empty())
        return PrintOutcome::Empty;
    const std::vector<int> columns = PeriodColumns(type);
    std::vector<ReportHeading> headings{{0, QStringLiteral("Employee")}};
    for (int k : columns)
        headings.push_back({ColumnX(k), ColumnLabel(type, k), true});
    ReportPage page(ctx, yearText + (final ? QStringLiteral(" Final TimeClock Summary") : QStringLiteral(" Time Clock Summary")),
                    now, std::move(headings));

    // The names end before the widest figure of the first column on their lines, with a blank's
    // room between: a name too long for that is shortened, never printed over a figure. Measured
    // once the printer is chosen, in its fonts.
    std::optional<double> nameRoom;
    const auto roomForNames = [&] {
        if (!nameRoom) {
            const auto first = static_cast<std::size_t>(columns.front() - 1);
            double widest = 0;
            for (const YtdSummaryLine& l : summary.Lines)
                widest = std::max(widest, PrintedWidth(ctx, Figure(l.Hours[first]), ctx.ReportFont(FigureFont)));
            nameRoom = ColumnX(columns.front()) - widest - PrintedWidth(ctx, QStringLiteral(" "), ctx.ReportFont(NameFont));
        }
        return *nameRoom;
    };
    const auto line = [&](ReportPage& out, int i) {
        const YtdSummaryLine& l = summary.Lines[static_cast<std::size_t>(i)];
        for (int k : columns) {
            if (!out.RightText(ColumnX(k), Figure(l.Hours[static_cast<std::size_t>(k - 1)]), FigureFont))
                return false;
        }
        return out.Text(0, FitToWidth(ctx, l.Name, ctx.ReportFont(NameFont), roomForNames()), NameFont);
    };
    const auto totals = [&](ReportPage& out) {
        if (!out.NextLine())
            return false;
        // A quarterly summary's totals stand in the names' bold font, a monthly one's in the narrower figures' font.
        const int font = type == YtdReportType::MonthByMonth ? FigureFont : NameFont;
        for (int k : columns) {
            if (!out.RightText(ColumnX(k), Figure(summary.Totals[static_cast<std::size_t>(k - 1)]), font))
                return false;
        }
        return out.Text(0, QStringLiteral("Totals"), NameFont);
    };
    return PrintReportRows(ctx, page, static_cast<int>(summary.Lines.size()), progress, line, totals);
}

YtdPurgeOutcome PurgeYtdYear(ado::Connection& VmAdoCn, int year, const YtdSummary& summary, ado::Error* error)
{
    trap::Guard guard(Module, QStringLiteral("PurgeYtdYear"), {year, summary.Rows}, trap::OnError::Silent);
    const auto failed = [&] {
        if (error)
            *error = VmAdoCn.LastError();
        if (VmAdoCn.InTransaction())
            VmAdoCn.RollbackTrans();
        return YtdPurgeOutcome::Failed;
    };
    if (!VmAdoCn.BeginTransImmediate())
        return failed();
    // Read again under the write lock, the year's rows stay as they are until the delete: when
    // another clock added, changed or removed one since the report read them, the person agreed
    // to other rows.
    const auto now = ReadYearRows(VmAdoCn, year);
    if (!now)
        return failed();
    if (*now != summary.RowsRead) {
        VmAdoCn.RollbackTrans();
        return YtdPurgeOutcome::Changed;
    }
    int deleted = 0;
    if (!VmAdoCn.Execute(QStringLiteral("Delete From TimeClock Where TimeOut >= ? And TimeOut <= ?"), YearBounds(year), &deleted))
        return failed();
    if (deleted != static_cast<qint64>(summary.RowsRead.size())) {
        VmAdoCn.RollbackTrans();
        return YtdPurgeOutcome::Changed;
    }
    if (!VmAdoCn.CommitTrans())
        return failed();
    return YtdPurgeOutcome::Deleted;
}
