#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

struct PrintContext;

enum class PrintOutcome {
    Printed,
    Cancelled, // the printer choice was cancelled: nothing printed
    Failed,    // the document was ended with what had been printed so far
    Empty,     // nothing to list: no printer dialog, nothing printed
};

// How a long report shows its progress: Begin with the number of steps, Step after each one but
// the last (the window also lets pending events run there), End when the run is over. Unset
// functions are skipped.
struct ReportProgress {
    std::function<void(int steps)> Begin;
    std::function<void(int done)> Step;
    std::function<void()> End;
};

// The progress shown on the screen page too, whenever it shows during the report: the page may
// stand over the window's own bar, and its first page stays still while the printer gets the rest.
ReportProgress WithProgressOnScrnPrint(PrintContext& ctx, ReportProgress progress);

// Marks the printer as taken for the length of one report run.
class ReportRunning {
public:
    explicit ReportRunning(PrintContext& ctx);
    ~ReportRunning();
    ReportRunning(const ReportRunning&) = delete;
    ReportRunning& operator=(const ReportRunning&) = delete;

private:
    PrintContext& ctx_;
};

// A column heading of a report's page frame: left-aligned from x, or right-aligned to end at x.
struct ReportHeading {
    int x = 0;
    QString Text;
    bool RightAligned = false;
};

// The page frame the employee lists and the annual summary share: the product title centred, the
// report's title and the date and time, the column headings, the page number 400 twips above the
// bottom of the printable area and a rule. Lines step down in the printer's current font; a line
// that reaches the page limit (printable height less 1200) starts a new page with the frame again.
// Every step returns false when it failed; Error() then says why when the print layer did not.
class ReportPage {
public:
    ReportPage(PrintContext& ctx, QString title, const QDateTime& now, std::vector<ReportHeading> headings);

    // The page limit of this run and the frame of page 1.
    bool Begin();
    bool Text(int x, const QString& text, int font);
    bool RightText(int x, const QString& text, int font);
    bool NextLine();

    QString Title() const { return title_; }
    QString Error() const { return error_; }

private:
    bool Advance(double twips);
    bool HeaderLine();
    bool PageHeader();

    PrintContext& ctx_;
    QString title_;
    QString stamp_;
    std::vector<ReportHeading> headings_;
    long pageLimit_ = 0;
    int y_ = 0;
    QString error_;
};

// The run every list-like report makes after its rows are read: the printer choice (a cancel ends
// it with nothing printed), the progress display, the frame of page 1, one call of `row` per row,
// each followed by a line step, then `end` for whatever follows the rows, and the end of the
// document. A step that failed ends the document with the pages printed so far and tells the
// person. While it runs no other report can take the printer.
PrintOutcome PrintReportRows(PrintContext& ctx, ReportPage& page, int rows, const ReportProgress& progress,
                             const std::function<bool(ReportPage&, int)>& row,
                             const std::function<bool(ReportPage&)>& end = {});

// Moves the line position Y down by a measure rounded to whole twips; false, with error said,
// when Y would leave the 16-bit range of positions.
bool StepDown(int& Y, double twips, QString& error);

// The rule under a page's heading, across the printable width at Y, drawn on the screen page too
// while "Print To Screen" is ticked. False, with error said, when the printer failed.
bool PageRule(PrintContext& ctx, int Y, QString& error);

// "Last, First MI.": names trimmed, Null taken as empty; the initial and its point only when there
// is an initial.
QString ReportName(const QVariant& LastName, const QVariant& FirstName, const QVariant& MI);
