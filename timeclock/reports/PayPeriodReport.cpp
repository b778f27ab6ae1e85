/*
 * Lays out a printed pay period report: a framed heading, one summary line of hours and wages per
 * employee, and under it the employee's sessions with day and week totals. Printing goes through
 * the shared vertical position y_, which the text calls read and the step calls move, so several
 * calls can fill one line. Begin has to run first, since it sets the page bottom that the footer
 * and the page breaks are measured from. PpNextLine starts new pages and prints the heading and
 * footer again. A failed step returns false up through its callers, with the reason kept in
 * error_.
 */
#include "timeclock/reports/PayPeriodReport.h"

#include "platform/format/DateText.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/ReportPage.h"

#include <cmath>

namespace {

const QString ProductTitle = QStringLiteral("Tempolark");

// Horizontal positions are twips from the left edge. Those ending in Right are where text ends,
// the others where it starts. PageBottomMargin must stay larger than the footer's lowest offset,
// the page number at 1000 below the body.
constexpr int NameX = 250;
constexpr int StampRight = 11450;
constexpr int FooterStep = 150;
constexpr int PageBottomMargin = 1400;
constexpr int MarkRight = 450;
constexpr int SessionStartX = 500;
constexpr int SessionEndX = 2500;
constexpr int HoursRight = 4900;
constexpr int DayTotalRight = 5550;
constexpr int WeekTotalRight = 6200;
constexpr int LegendMarkX = 250;
constexpr int LegendTextX = 450;
constexpr int LegendMarkX2 = 5750;
constexpr int LegendTextX2 = 5950;

QDate SundayOf(const QDate& day)
{
    // Qt numbers Monday 1 to Sunday 7, and the remainder turns Sunday into 0: a Wednesday (3) goes
    // back three days, a Sunday stays where it is.
    return day.addDays(-(day.dayOfWeek() % 7));
}

QString MarkOf(const QString& SessionType)
{
    const auto is = [&](const char* word) { return SessionType.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    if (is("VacationHrs"))
        return QStringLiteral("V");
    if (is("SickHours"))
        return QStringLiteral("S");
    if (is("HolidayHours"))
        return QStringLiteral("H");
    if (is("Lunch/Break"))
        return QStringLiteral("LB");
    // An empty mark means an ordinary session: DetailRow prints it unmarked, and IsLeave takes it
    // as not leave.
    return QString();
}

bool IsLeave(const QString& SessionType)
{
    // Leave is whatever MarkOf marks except breaks, so a type given a new mark there also counts
    // as leave here, and its posted rows drop out of the detail.
    return !MarkOf(SessionType).isEmpty() && SessionType.compare(QLatin1String("Lunch/Break"), Qt::CaseInsensitive) != 0;
}

QString DateText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    return datetext::GeneralDate(value.toDateTime());
}

}

std::vector<PayPeriodColumn> PayPeriodColumns(int OvertimeMethod)
{
    using S = PayPeriodSummary;
    // Each column points to either a text member or an hours member of the summary, the other
    // being null; SummaryLine chooses by that. Right is filled in below, once the number of
    // columns is known.
    const PayPeriodColumn holiday{0, QStringLiteral("HdyHrs"), nullptr, &S::Holiday};
    const PayPeriodColumn sick{0, QStringLiteral("SckHrs"), nullptr, &S::Sick};
    const PayPeriodColumn vacation{0, QStringLiteral("VacHrs"), nullptr, &S::Vacation};
    const PayPeriodColumn regular{0, QStringLiteral("RegHrs"), nullptr, &S::Regular};
    const PayPeriodColumn overtime{0, QStringLiteral("OvtHrs"), nullptr, &S::Overtime};
    const PayPeriodColumn doubleTime{0, QStringLiteral("DblHrs"), nullptr, &S::DoubleTime};
    const PayPeriodColumn wages{0, QStringLiteral("Wages"), &S::WagesText, nullptr};
    std::vector<PayPeriodColumn> columns;
    switch (OvertimeMethod) {
    case 1:
    case 2:
        columns = {holiday, sick, vacation, regular, overtime, doubleTime, wages};
        break;
    case 3:
        columns = {holiday, sick, vacation, regular, wages};
        break;
    default:
        columns = {holiday, sick, vacation, regular, overtime, wages};
        break;
    }
    // The wages end at 11200 and each column left of them 1000 twips earlier.
    int right = 11200 - 1000 * static_cast<int>(columns.size() - 1);
    // Seven columns end at 5200, 6200 and so on up to 11200; five start at 7200, which leaves the
    // name more room.
    for (PayPeriodColumn& c : columns) {
        c.Right = right;
        right += 1000;
    }
    return columns;
}

PayPeriodReport::PayPeriodReport(PrintContext& ctx, Settings settings)
    : ctx_(ctx)
    , settings_(std::move(settings))
{
}

bool PayPeriodReport::Failed(const QString& why)
{
    // The first reason is kept, so a later failure on the way out cannot hide it. Without a reason
    // of its own, the caller gets the printer's last error.
    if (error_.isEmpty())
        error_ = why.isEmpty() ? ctx_.Printer.LastError() : why;
    return false;
}

bool PayPeriodReport::Text(int x, const QString& text, int font)
{
    return PHrz(ctx_, x, y_, text, ctx_.ReportFont(font)) || Failed({});
}

bool PayPeriodReport::RightText(int x, const QString& text, int font)
{
    return PrHrz(ctx_, x, y_, text, ctx_.ReportFont(font)) || Failed({});
}

bool PayPeriodReport::Advance(double twips)
{
    return StepDown(y_, twips, error_);
}

bool PayPeriodReport::Skip(int twips)
{
    return Advance(twips);
}

bool PayPeriodReport::Begin()
{
    // Set before the heading is printed, because the footer is placed from it and the heading's
    // height is checked against it. A page 15840 high gives a body ending at 14440.
    pageBottom_ = static_cast<int>(std::lround(ctx_.Printer.ScaleHeight())) - PageBottomMargin;
    if (!PrintPpHeader())
        return false;
    // The notice follows the first heading and is not repeated on later pages; a blank line parts
    // it from the first employee.
    for (const QString& line : settings_.Notice) {
        if (!Text(NameX, line, 2) || !PpNextLine())
            return false;
    }
    return settings_.Notice.isEmpty() || PpNextLine();
}

// The header's own line steps never start a page, so a page too short for its frame cannot loop.
bool PayPeriodReport::HeaderLine()
{
    return Advance(ctx_.Printer.TextHeight(QStringLiteral("X")));
}

bool PayPeriodReport::PrintPpHeader()
{
    y_ = 10;
    if (!(PrintCenter(ctx_, y_, ProductTitle, ctx_.ReportFont(1)) || Failed({})))
        return false;
    if (!Advance(ctx_.Printer.TextHeight(ProductTitle)) || !Advance(100))
        return false;
    // The time is read again for each page, so a long report can carry different stamps unless the
    // supplied Now returns a fixed moment.
    const QDateTime now = settings_.Now ? settings_.Now() : QDateTime::currentDateTime();
    const QString stamp = datetext::Format(now, QStringLiteral("Long Date")) + QStringLiteral("  ")
        + datetext::Format(now, QStringLiteral("Medium Time"));
    if (!Text(0, settings_.ReportTitle, 2) || !RightText(StampRight, stamp, 2))
        return false;
    if (!HeaderLine() || !Advance(50) || !Text(NameX, QStringLiteral("Employee"), 2))
        return false;
    for (const PayPeriodColumn& c : PayPeriodColumns(settings_.OvertimeMethod)) {
        if (!RightText(c.Right, c.Heading, 2))
            return false;
    }
    // The footer is printed along with the heading, before any rows, so a page has its legend and
    // number however early the report ends.
    if (!HeaderLine() || !Footer() || !Advance(100) || !Rule() || !Advance(75))
        return false;
    // Without this check PpNextLine would find each new page already full and give every line a
    // page of its own.
    if (y_ >= pageBottom_)
        return Failed(QStringLiteral("the page is too short for the report's heading"));
    return true;
}

bool PayPeriodReport::Footer()
{
    const int keep = y_;
    // Slots are fixed: slot 1 lies 250 twips below the body and slot 4 lies 700 below, so a legend
    // left out leaves its gap and moves nothing else.
    const auto line = [this](int k) { y_ = pageBottom_ + 100 + k * FooterStep; };
    bool ok = true;
    if (settings_.IncludeDetail) {
        // Under method 3 DetailRow prints no posted rows, so their mark needs no explanation.
        if (settings_.OvertimeMethod != 3) {
            line(1);
            ok = ok && Text(LegendMarkX, QStringLiteral("**"), 6)
                && Text(LegendTextX,
                        QStringLiteral("Indicates paid hours from a previous pay period used only to calculate overtime in this "
                                       "period - but not included in paid total."),
                        6);
        }
        line(2);
        ok = ok && Text(LegendMarkX, QStringLiteral("V"), 6)
            && Text(LegendTextX, QStringLiteral("Vacation Hours taken - (not used in overtime calculations)."), 6)
            && Text(LegendMarkX2, QStringLiteral("H"), 6)
            && Text(LegendTextX2, QStringLiteral("Holiday Hours taken - (not used in overtime calculations)."), 6);
        line(3);
        ok = ok && Text(LegendMarkX, QStringLiteral("S"), 6)
            && Text(LegendTextX, QStringLiteral("Sick Hours taken - not used in overtime calculations."), 6)
            && Text(LegendMarkX2, QStringLiteral("LB"), 6)
            && Text(LegendTextX2, QStringLiteral("Break and/or Lunch Hours subtracted from regular hours."), 6);
    }
    if (ok && !settings_.ExportFileName.isEmpty()) {
        line(4);
        ok = Text(LegendTextX, QStringLiteral("This report has been exported to: ") + settings_.ExportFileName, 6);
    }
    y_ = pageBottom_ + 1000;
    ok = ok
        && (PrintCenter(ctx_, y_, QStringLiteral("Page ") + QString::number(ctx_.Printer.Page()), ctx_.ReportFont(3))
            || Failed({}));
    // Restored after a failure too, so the heading carries on from where it stood.
    y_ = keep;
    return ok;
}

bool PayPeriodReport::Rule()
{
    return PageRule(ctx_, y_, error_);
}

bool PayPeriodReport::PpNextLine()
{
    if (!Advance(ctx_.Printer.TextHeight(QStringLiteral("X"))))
        return false;
    // A line may start anywhere above the page bottom. On a new page y_ is left below the heading,
    // so callers simply go on printing.
    if (y_ < pageBottom_)
        return true;
    if (!ctx_.NewPage())
        return Failed({});
    return PrintPpHeader();
}

bool PayPeriodReport::SummaryLine(const PayPeriodSummary& line)
{
    const std::vector<PayPeriodColumn> columns = PayPeriodColumns(settings_.OvertimeMethod);
    const auto figureOf = [&](const PayPeriodColumn& c) { return c.Text ? line.*c.Text : (line.*c.Hours).Fixed(2); };
    // The name ends a blank before the line's first figure: one too long for that is shortened.
    const QFont& font = ctx_.ReportFont(4);
    // With the first column ending at 5200, a figure 400 wide and a blank of 50, the name gets
    // 5200 - 400 - 50 - 250 = 4500 twips.
    const double room = columns.front().Right - PrintedWidth(ctx_, figureOf(columns.front()), font)
        - PrintedWidth(ctx_, QStringLiteral(" "), font) - NameX;
    if (!Text(NameX, FitToWidth(ctx_, line.Name, font, room), 4))
        return false;
    for (const PayPeriodColumn& c : columns) {
        if (!RightText(c.Right, figureOf(c), 4))
            return false;
    }
    return true;
}

bool PayPeriodReport::NotComputedLine(const QString& name)
{
    // The message starts 1000 twips left of where the first figure would end, in place of all the
    // figures.
    return Text(NameX, name, 4)
        && Text(PayPeriodColumns(settings_.OvertimeMethod).front().Right - 1000,
                QStringLiteral("Hours could not be read: not included, exported or closed"), 4);
}

bool PayPeriodReport::DetailRow(const PayPeriodDetailRow& row, bool& printed, Currency& shown)
{
    // Cleared first, because a posted row returns with shown still zero: it may be printed, but it
    // adds nothing to the totals.
    printed = false;
    shown = Currency();
    const QString hours = row.Hours.Fixed(2);
    if (!row.Posted) {
        const QString mark = MarkOf(row.SessionType);
        if ((!mark.isEmpty() && !RightText(MarkRight, mark, 6)) || !Text(SessionStartX, DateText(row.TimeIn), 7)
            || !Text(SessionEndX, DateText(row.TimeOut), 7) || !RightText(HoursRight, hours, 7))
            return false;
        // The totals add what the page shows, so they always agree with the printed hours.
        shown = row.Hours.Rounded(2);
        printed = true;
        return true;
    }
    // Skipping a row is a success; printed stays false, so the caller does not step down and no
    // empty line appears.
    if (settings_.OvertimeMethod == 3 || IsLeave(row.SessionType))
        return true;
    const bool isBreak = row.SessionType.compare(QLatin1String("Lunch/Break"), Qt::CaseInsensitive) == 0;
    if (!RightText(MarkRight, isBreak ? QStringLiteral("*B") : QStringLiteral("**"), 6)
        || !Text(SessionStartX, DateText(row.TimeIn), 6) || !Text(SessionEndX, DateText(row.TimeOut), 6)
        || !RightText(HoursRight, hours, 6))
        return false;
    printed = true;
    return true;
}

bool PayPeriodReport::PrintEmpDetail(const std::vector<PayPeriodDetailRow>& rows)
{
    // Rows must come in order of TimeIn: totals are closed whenever the date changes, so a day
    // split up in the list would get several partial totals.
    if (rows.empty())
        return true;
    if (!PpNextLine())
        return false;
    Currency dayTotal;
    Currency weekTotal;
    QDate lastDay = rows.front().TimeIn.date();
    // Weeks are told apart by their Sunday, so a week over New Year stays one week.
    QDate lastWeek = SundayOf(lastDay);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        bool printed = false;
        Currency shown;
        if (!DetailRow(rows[i], printed, shown))
            return false;
        dayTotal += shown;
        weekTotal += shown;
        if (settings_.Yield)
            settings_.Yield();
        // Looking ahead lets a total go on the current line before y_ moves. With 8.00 on Friday,
        // 4.00 on Saturday and a Sunday row next, Saturday's line shows 4.00 for the day and 12.00
        // for the week.
        if (i + 1 < rows.size()) {
            const QDate nextDay = rows[i + 1].TimeIn.date();
            if (nextDay != lastDay) {
                // A day holding nothing but posted rows adds up to zero and gets no total.
                if (dayTotal > Currency() && !RightText(DayTotalRight, dayTotal.Fixed(2), 7))
                    return false;
                dayTotal = Currency();
                lastDay = nextDay;
                if (SundayOf(nextDay) != lastWeek) {
                    if (weekTotal > Currency() && !RightText(WeekTotalRight, weekTotal.Fixed(2), 7))
                        return false;
                    weekTotal = Currency();
                    lastWeek = SundayOf(nextDay);
                    // This extra step leaves a blank line between weeks, on top of the row's own
                    // step below.
                    if (!PpNextLine())
                        return false;
                }
            }
        } else {
            // The last row closes both totals even when they are zero, so an employee with detail
            // rows ends with a pair of figures.
            if (!RightText(DayTotalRight, dayTotal.Fixed(2), 7) || !RightText(WeekTotalRight, weekTotal.Fixed(2), 7))
                return false;
            dayTotal = Currency();
            weekTotal = Currency();
            if (!Advance(75))
                return false;
        }
        if (printed && !PpNextLine())
            return false;
    }
    return true;
}
