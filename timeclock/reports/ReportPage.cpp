/*
 * Supplies the page frame and the run loop for list-like reports, plus the step and rule helpers
 * that other printouts can share. PrintReportRows drives a ReportPage: Begin sets the page limit
 * and draws the first frame, the callbacks place text at the current line, and NextLine moves
 * down, drawing a new frame when the limit is reached. The line position belongs to the page
 * object, so callbacks place text by x alone. Failures travel back as false and end the run.
 */
#include "timeclock/reports/ReportPage.h"

#include "platform/format/DateText.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <cmath>
#include <limits>

namespace {

const QString ProductTitle = QStringLiteral("Tempolark");
// The line steps stop this far above the bottom of the printable area; the page number stands
// 800 twips below that limit.
constexpr int PageFoot = 1200;
// Must stay below PageFoot, or the number leaves the printable area. For a height of 15000 the
// limit is 13800 and the number stands at 14600.
constexpr int PageNumberDrop = 800;

QString TextOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

}

ReportRunning::ReportRunning(PrintContext& ctx)
    : ctx_(ctx)
{
    // A plain flag, not a count: the end of any one run clears it, so runs must not be nested.
    ctx_.ReportRunning = true;
}

ReportRunning::~ReportRunning()
{
    ctx_.ReportRunning = false;
}

// The stamp is formatted once here, so every page of the run shows the same time even if printing
// takes long.
ReportPage::ReportPage(PrintContext& ctx, QString title, const QDateTime& now, std::vector<ReportHeading> headings)
    : ctx_(ctx)
    , title_(std::move(title))
    , stamp_(datetext::Format(now, QStringLiteral("Long Date")) + QStringLiteral("  ")
             + datetext::Format(now, QStringLiteral("Medium Time")))
    , headings_(std::move(headings))
{
}

bool ReportPage::Begin()
{
    // In the default rounding mode nearbyint takes halves to the even number, so 14640.5 becomes
    // 14640, where lround alone would give 14641.
    pageLimit_ = std::lround(std::nearbyint(ctx_.Printer.ScaleHeight() - PageFoot));
    return PageHeader();
}

bool ReportPage::Text(int x, const QString& text, int font)
{
    return PHrz(ctx_, x, y_, text, ctx_.ReportFont(font));
}

bool ReportPage::RightText(int x, const QString& text, int font)
{
    return PrHrz(ctx_, x, y_, text, ctx_.ReportFont(font));
}

bool ReportPage::NextLine()
{
    if (!HeaderLine())
        return false;
    if (y_ < pageLimit_)
        return true;
    if (!ctx_.NewPage()) {
        // Kept here because the caller sees just false; the other reasons in error_ come from
        // StepDown, PageRule and the heading check.
        error_ = ctx_.Printer.LastError();
        return false;
    }
    return PageHeader();
}

bool ReportPage::Advance(double twips)
{
    return StepDown(y_, twips, error_);
}

bool ReportPage::HeaderLine()
{
    return Advance(ctx_.Printer.TextHeight(QStringLiteral("X")));
}

bool ReportPage::PageHeader()
{
    y_ = 10;
    if (!PrintCenter(ctx_, y_, ProductTitle, ctx_.ReportFont(1)) || !Advance(ctx_.Printer.TextHeight(ProductTitle) + 100))
        return false;
    if (!Text(0, title_, 2) || !RightText(ContentWidth, stamp_, 2))
        return false;
    // The frame's own line steps never break a page, so a page too short for it cannot loop.
    if (!HeaderLine() || !HeaderLine())
        return false;
    for (const ReportHeading& h : headings_) {
        if (!(h.RightAligned ? RightText(h.x, h.Text, 2) : Text(h.x, h.Text, 2)))
            return false;
    }
    if (!HeaderLine())
        return false;
    if (!PrintCenter(ctx_, pageLimit_ + PageNumberDrop, QStringLiteral("Page %1").arg(ctx_.Printer.Page()),
                     ctx_.ReportFont(3)))
        return false;
    if (!Advance(100) || !PageRule(ctx_, y_, error_) || !HeaderLine())
        return false;
    // A true result leaves room for at least one line to start, which keeps NextLine from breaking
    // page after page.
    if (y_ >= pageLimit_) {
        error_ = QStringLiteral("the page is too short for the report's heading");
        return false;
    }
    return true;
}

bool StepDown(int& Y, double twips, QString& error)
{
    // The step is rounded, not the sum, and added as a double so that it cannot overflow an int.
    // From 32700, a step of 67.4 reaches 32767 and passes; 67.6 gives 32768 and is refused with Y
    // unchanged.
    const double next = Y + std::nearbyint(twips);
    if (next > std::numeric_limits<std::int16_t>::max()) {
        error = QStringLiteral("the page is too long to print on");
        return false;
    }
    Y = static_cast<int>(next);
    return true;
}

bool PageRule(PrintContext& ctx, int Y, QString& error)
{
    print::Printer& printer = ctx.Printer;
    printer.SetDrawWidth(4);
    // The offsets Xo and Yo apply to the printer alone; the screen page below takes Y as it is and
    // starts at its own indent.
    if (!printer.Line(ctx.Xo, Y + ctx.Yo, printer.ScaleWidth() + ctx.Xo, Y + ctx.Yo)) {
        error = printer.LastError();
        return false;
    }
    if (ctx.PreviewOn()) {
        frmScrnPrint& preview = ctx.ScrnPrint();
        preview.SetDrawWidth(4);
        preview.Line(ScrnPrintIndent, Y, frmScrnPrint::PageWidth, Y);
    }
    return true;
}

// The returned functions hold ctx by reference, so it must outlive them. Whether the screen page
// is loaded is asked at each call, since it may change during the run.
ReportProgress WithProgressOnScrnPrint(PrintContext& ctx, ReportProgress progress)
{
    ReportProgress both;
    // The page's bar moves first: the window's step lets the events through that draw it.
    both.Begin = [&ctx, begin = std::move(progress.Begin)](int steps) {
        if (ctx.ScrnPrintLoaded())
            ctx.ScrnPrint().BeginProgress(steps);
        // The wrapper itself is always set, so a caller's test for an unset function no longer
        // helps; calling an empty std::function would throw.
        if (begin)
            begin(steps);
    };
    both.Step = [&ctx, step = std::move(progress.Step)](int done) {
        if (ctx.ScrnPrintLoaded())
            ctx.ScrnPrint().StepProgress(done);
        if (step)
            step(done);
    };
    both.End = [&ctx, end = std::move(progress.End)] {
        if (ctx.ScrnPrintLoaded())
            ctx.ScrnPrint().EndProgress();
        if (end)
            end();
    };
    return both;
}

PrintOutcome PrintReportRows(PrintContext& ctx, ReportPage& page, int rows, const ReportProgress& progress,
                             const std::function<bool(ReportPage&, int)>& row, const std::function<bool(ReportPage&)>& end)
{
    if (!SelectAPrinter(ctx, false))
        return PrintOutcome::Cancelled;
    // Taken after the printer choice, so a cancel does not touch the flag, and held until every
    // later return, the failure handling included.
    ReportRunning running(ctx);
    if (progress.Begin)
        progress.Begin(rows);
    bool ok = page.Begin();
    for (int i = 0; ok && i < rows; ++i) {
        // The line step follows the last row too, so `end` starts on a fresh line. With no rows
        // the loop is skipped and `end` follows the frame directly.
        ok = row(page, i) && page.NextLine();
        // Three rows give Step(1) and Step(2); End below stands for the third.
        if (ok && i + 1 < rows && progress.Step)
            progress.Step(i + 1);
    }
    if (ok && end)
        ok = end(page);
    if (ok)
        ok = ctx.EndDoc();
    // Runs after a failure as well, so each Begin is matched by an End before the failure is
    // handled.
    if (progress.End)
        progress.End();
    if (ok)
        return PrintOutcome::Printed;
    EndReportAfterFailure(ctx, page.Title());
    return PrintOutcome::Failed;
}

QString ReportName(const QVariant& LastName, const QVariant& FirstName, const QVariant& MI)
{
    // The comma is added even when a name is missing: Null and "Ann" give ", Ann". "Doe", "Ann"
    // and "J" give "Doe, Ann J.".
    QString name = TextOf(LastName).trimmed() + QStringLiteral(", ") + TextOf(FirstName).trimmed();
    const QString initial = TextOf(MI).trimmed();
    if (!initial.isEmpty())
        name += QLatin1Char(' ') + initial + QLatin1Char('.');
    return name;
}
