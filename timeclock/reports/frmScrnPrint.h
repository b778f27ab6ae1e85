#pragma once

#include "platform/print/Canvas.h"

#include <QRegion>
#include <QScrollArea>

#include <functional>

class QLabel;
class QProgressBar;

// The on-screen page: while "Print To Screen" is ticked every report line is drawn here as well.
// It keeps what was drawn on it and paints it again whenever the window needs repainting, so lines
// survive being covered or hidden. Each report starts on a clean page (NewDocument); closing it
// with its close box throws the page away as unloading a window does. The whole page is drawn at
// its printed size where its window is as wide; a window a little narrower (a 1024-wide screen's
// room right of the list) shows it drawn smaller to the window's width, so no line is cut at the
// right; a much narrower window, or one less tall than the page, scrolls.
class frmScrnPrint : public QScrollArea, public print::Canvas {
    Q_OBJECT

public:
    // Outer size of the page window in twips.
    static constexpr int PageWidth = 11600;
    static constexpr int PageHeight = 14740;

    explicit frmScrnPrint(QWidget* parent = nullptr);
    ~frmScrnPrint() override;

    // Shows the window modeless, PageWidth by PageHeight where the screen has room for it: beside
    // `beside` where there is room, else at one twip from the screen's top-left corner. Where it
    // does not fit beside it, it keeps clear of `keepClear` (screen coordinates) as long as the
    // screen has room.
    void ShowAsPage(const QWidget* beside = nullptr, const QRegion& keepClear = {});

    // Clears the page for the next report, so one report is never read through another. The
    // window goes until the report draws its first line: an empty page over the clock tells nothing.
    void NewDocument();
    // Called when a line is drawn on the page while the window is not shown; it shows the window.
    std::function<void()> ShowForFirstLine;
    // Whether the page holds a line of text or a rule.
    bool HasLines() const;

    // The drawn page, whatever part of it the window shows.
    QWidget* Page() const { return widget(); }
    // How much smaller than its printed size the page is drawn: 1, or a little less where the
    // window is a little narrower than the page.
    double PageScale() const { return scale_; }

    // The page shows a report's first page only: once a report of more pages has ended, a
    // line above the page says how many the printer has, so a long list is not taken for whole.
    // One page, or a new document, shows no line.
    void SetPagesOfReport(int pages);
    // The line above the page; empty when none shows.
    QString PagesNote() const;

    // A report goes on to the printer after its first page shows here, and this window may cover
    // the clock's own progress bar: a bar above the page shows how far the report has come, from
    // BeginProgress to EndProgress.
    void BeginProgress(int steps);
    void StepProgress(int done);
    void EndProgress();
    // The bar above the page; hidden while no report runs.
    const QProgressBar* Progress() const { return progress_; }

protected:
    const QPaintDevice* MeasureDevice() const override { return this; }
    bool Emit(const print::Op& op) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlacePagesNote();
    // Draws the page as wide as the window's view allows, at most at its printed size.
    void FitPageToWidth();

    QLabel* pagesNote_ = nullptr;
    QProgressBar* progress_ = nullptr;
    // The page's size at its printed size, set when the window is shown as a page.
    QSize pageSize_;
    double scale_ = 1.0;
};
