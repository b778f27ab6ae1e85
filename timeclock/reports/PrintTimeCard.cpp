/*
 * Prints one employee's time card and reports how the run ended. PrintTimeCard has a printer
 * chosen, then hands a TimeCardPrintout to PrintCard, which prints the card rows and their total,
 * then the balances and booked vacation it reads from the database between print steps. The
 * printout object holds the shared line position and page limit, so Begin must run before any text
 * is placed. Each step passes failure up as false, and PrintTimeCard turns that into an abort and
 * a status text.
 */
#include "timeclock/reports/PrintTimeCard.h"

#include "platform/ado/Connection.h"
#include "platform/format/DateText.h"
#include "platform/trap/AdoFailure.h"
#include "timeclock/startup/DbHelpers.h"
#include "timeclock/clock/HoursSource.h"
#include "timeclock/employees/LeaveStatus.h"
#include "timeclock/reports/PrintRoutines.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

const QString ReportTitle = QStringLiteral("Tempolark");

// Column positions in twips: time in (and the balance headings), time out (and the booked
// vacation), the right edge of hours, session type.
constexpr int ColTimeIn = 1500;
constexpr int ColTimeOut = 5000;
constexpr int ColHoursRight = 8500;
constexpr int ColSessionType = 9000;
// The page number stands this far above the bottom of the printable area.
constexpr int PageFooterRise = 800;

// A stored value that cannot be read as an amount prints as zero instead of stopping the card.
QString OneDecimal(const QVariant& stored)
{
    return Currency::FromStored(stored).value_or(Currency()).Fixed(1);
}

// Lays out one printout. Every step returns false when it failed; the caller then ends the
// document with what was printed so far.
class TimeCardPrintout {
public:
    TimeCardPrintout(PrintContext& ctx, QString employeeName, QDateTime now)
        : ctx_(ctx)
        , name_(std::move(employeeName))
        , now_(std::move(now))
    {
    }

    bool Begin()
    {
        // Must be set before PageHeader, which prints the page number at this height and checks
        // the heading against it. A printable height of 15000 gives a limit of 14200.
        pageLimit_ = std::lround(ctx_.Printer.ScaleHeight() - PageFooterRise);
        return PageHeader();
    }

    bool Text(int x, const QString& text, int font)
    {
        // Empty text counts as success without a printer call, so a blank cell does not end the
        // card. The line position stays put, which lets several calls fill one line.
        return text.isEmpty() || PHrz(ctx_, x, y_, text, ctx_.ReportFont(font));
    }

    bool RightText(int x, const QString& text, int font)
    {
        return text.isEmpty() || PrHrz(ctx_, x, y_, text, ctx_.ReportFont(font));
    }

    // Unlike NextLine this does not look at the page limit, so it cannot start a new page.
    bool Skip(int twips) { return Advance(twips); }

    // One line further down in the printer's current font; at the page limit a new page with its header.
    bool NextLine()
    {
        if (!Advance(ctx_.Printer.TextHeight(QStringLiteral("X"))))
            return false;
        // Reaching the limit exactly already breaks the page: with a limit of 14200, a step to
        // 14199 stays and one to 14200 moves on. PageHeader then resets the position.
        if (y_ < pageLimit_)
            return true;
        return ctx_.NewPage() && PageHeader();
    }

    // Stays empty when the failure came from the printer or the database; PrintTimeCard looks
    // there for the reason.
    QString Error() const { return error_; }

private:
    bool Advance(double twips) { return StepDown(y_, twips, error_); }

    bool PageHeader()
    {
        y_ = 10;
        if (!PrintCenter(ctx_, y_, ReportTitle, ctx_.ReportFont(1)) || !Advance(ctx_.Printer.TextHeight(ReportTitle)))
            return false;
        const QString stamp = datetext::Format(now_, QStringLiteral("Long Date")) + QStringLiteral("  ")
            + datetext::Format(now_, QStringLiteral("Long Time"));
        // The header's own line steps never break a page, so a page too short for it cannot loop.
        if (!OwnerAndStamp(stamp) || !HeaderLine() || !Advance(100))
            return false;
        if (!Text(ColTimeIn, QStringLiteral("Time In"), 2) || !Text(ColTimeOut, QStringLiteral("Time Out"), 2)
            || !RightText(ColHoursRight, QStringLiteral("Hours"), 2) || !Text(ColSessionType, QStringLiteral("Session Type"), 2))
            return false;
        if (!HeaderLine())
            return false;
        // Placed at the page limit without moving y_, so the heading goes on from where it was.
        if (!PrintCenter(ctx_, pageLimit_, QStringLiteral("Page %1").arg(ctx_.Printer.Page()), ctx_.ReportFont(3)))
            return false;
        if (!Advance(100) || !PageRule(ctx_, y_, error_) || !HeaderLine())
            return false;
        // Success therefore means that y_ is above the limit and at least one line can start on
        // the page. Without this check, NextLine could break page after page.
        if (y_ >= pageLimit_) {
            error_ = QStringLiteral("the page is too short for the time card's heading");
            return false;
        }
        return true;
    }

    // The card's owner is printed whole, on further lines where the name is wider than the page;
    // the date and time stand beside its last line where they leave a gap, else on the line below.
    bool OwnerAndStamp(const QString& stamp)
    {
        const QFont& font = ctx_.ReportFont(2);
        // A name that fits gives one piece. Each further piece is preceded by a line step, so y_
        // ends on the last piece, the line the stamp is tried on.
        const QStringList owner = BreakToWidth(ctx_, QStringLiteral("Time Card: ") + name_, font, ContentWidth);
        for (qsizetype i = 0; i < owner.size(); ++i) {
            if ((i > 0 && !HeaderLine()) || !Text(0, owner[i], 2))
                return false;
        }
        const double used = owner.isEmpty() ? 0 : PrintedWidth(ctx_, owner.last(), font);
        const double gap = PrintedWidth(ctx_, QStringLiteral("    "), font);
        // With a last piece 6000 wide, a gap of 200 and a stamp of 3500, the sum of 9700 is
        // compared with ContentWidth; above it, the stamp moves down one line.
        if (used + gap + PrintedWidth(ctx_, stamp, font) > ContentWidth && !HeaderLine())
            return false;
        return RightText(ContentWidth, stamp, 2);
    }

    bool HeaderLine() { return Advance(ctx_.Printer.TextHeight(QStringLiteral("X"))); }

    PrintContext& ctx_;
    QString name_;
    QDateTime now_;
    long pageLimit_ = 0;
    // Moved through StepDown, which refuses to go past 32767; PageHeader sets it back to 10 on
    // each new page.
    int y_ = 0;
    QString error_;
};

// Fills `why` for a failed database read alone. After a failed print step it stays empty, which
// tells the caller to ask the printout or the printer.
bool PrintCard(TimeCardPrintout& out, ado::Connection& cn, qint64 EmployeeId, const std::vector<CardLine>& card,
               const QDateTime& now, QString& why)
{
    if (!out.Begin())
        return false;

    Currency total;
    for (const CardLine& line : card) {
        if (!out.Text(ColTimeIn, line.TimeIn, 4) || !out.Text(ColTimeOut, line.TimeOut, 4)
            || !out.RightText(ColHoursRight, line.Hours, 4) || !out.Text(ColSessionType, line.SessionType, 4))
            return false;
        // Adds up the texts as printed, not values read anew, so the total agrees with the column
        // above it. Cells "8.50", "-0.50" and "" give 8.00.
        total += LeadingHours(line.Hours);
        if (!out.NextLine())
            return false;
    }
    // The loop has already stepped past the last row, so this first step leaves a blank line above
    // the total. An empty card still gets its total, 0.00.
    if (!out.NextLine() || !out.RightText(ColHoursRight, total.Fixed(2), 2) || !out.NextLine() || !out.NextLine())
        return false;

    const auto balances = GuardedRead(
        cn, QStringLiteral("Select VacationHrsAvailable, SickHrsAvailable From Employees Where EmployeeId = ?"), {EmployeeId});
    if (!balances) {
        why = cn.LastError().Description;
        return false;
    }
    // Stands in when the employee has no row, so both balance lines are still printed.
    const QVariantList none{QVariant(), QVariant()};
    const QVariantList& balance = balances->Rows.isEmpty() ? none : balances->Rows.first();
    // The query returns vacation first and sick second, while the card prints sick first; hence
    // index 1 before index 0.
    if (!out.Text(ColTimeIn, OneDecimal(balance.value(1)) + QStringLiteral(" Sick Hours Available"), 4) || !out.NextLine()
        || !out.Text(ColTimeIn, OneDecimal(balance.value(0)) + QStringLiteral(" Unscheduled Vacation Hours Available"), 4))
        return false;

    // The values follow the order of the query's placeholders: the start of the day of `now`, then
    // the employee.
    const auto booked = GuardedRead(cn, BookedVacationQuery, {StoredText(ToClockSeconds(now.date())), EmployeeId});
    if (!booked) {
        why = cn.LastError().Description;
        return false;
    }
    if (booked->Rows.isEmpty())
        return true;
    // The balance line above was left without a step, so one comes first. The label then shares
    // its line with the first booking, which stands further right at ColTimeOut.
    if (!out.NextLine() || !out.Skip(100) || !out.Text(ColTimeIn, QStringLiteral("Scheduled Vacation Hours:"), 4))
        return false;
    for (qsizetype i = 0; i < booked->Rows.size(); ++i) {
        const QVariantList& row = booked->Rows[i];
        const auto day = ClockSecondsFromStored(row.value(0));
        // A day that cannot be read as a clock time is shown as stored rather than failing the
        // card.
        const QString when = day ? datetext::Format(FromClockSeconds(*day), QStringLiteral("m/d/yyyy")) : row.value(0).toString();
        if (!out.Text(ColTimeOut, when + QStringLiteral("  ") + OneDecimal(row.value(1)), 4))
            return false;
        // No step after the last booking, so a list ending at the foot of a page does not open
        // another page holding just the heading.
        if (i + 1 < booked->Rows.size() && !out.NextLine())
            return false;
    }
    return true;
}

}

Currency LeadingHours(const QString& text)
{
    // Group 1 takes the sign and digits without the leading blanks: "  7.25 late" gives "7.25" and
    // ".5" gives ".5", while "about 8" does not match because the number must come first.
    static const QRegularExpression leading(QStringLiteral("^\\s*([-+]?(\\d+(\\.\\d*)?|\\.\\d+))"));
    const auto match = leading.match(text);
    if (!match.hasMatch())
        return Currency();
    return Currency::FromText(match.captured(1)).value_or(Currency());
}

PrintTimeCardResult PrintTimeCard(PrintContext& ctx, ado::Connection& VmAdoCn, qint64 EmployeeId,
                                  const QString& EmployeeName, const std::vector<CardLine>& card, const QDateTime& now)
{
    // The printout handles its own failures: it ends the document and tells the status line.
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("PrintTimeCard"), {EmployeeId, EmployeeName},
                      trap::OnError::Silent);
    // Comes before the printout is built, so a cancel leaves no document to end, and Begin
    // measures the page of the chosen printer.
    if (!SelectAPrinter(ctx, false))
        return {PrintOutcome::Cancelled, QString()};

    TimeCardPrintout out(ctx, EmployeeName, now);
    QString why;
    // EndDoc runs only after the whole card succeeded; if it fails itself, the same failure path
    // below is taken.
    if (PrintCard(out, VmAdoCn, EmployeeId, card, now, why) && ctx.EndDoc())
        return {PrintOutcome::Printed, QString()};

    // A database reason wins, then the printout's own, then the printer's. It is collected before
    // Abort, so it belongs to the step that failed.
    if (why.isEmpty())
        why = out.Error().isEmpty() ? ctx.Printer.LastError() : out.Error();
    ctx.Printer.Abort();
    QString text = QStringLiteral("The time card of %1 was not printed completely").arg(EmployeeName.trimmed());
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    return {PrintOutcome::Failed, text + QLatin1Char('.')};
}
