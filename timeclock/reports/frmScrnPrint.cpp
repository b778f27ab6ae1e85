#include "timeclock/reports/frmScrnPrint.h"

#include "platform/widgets/ScreenFit.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The sheet inside the window: white, and every recorded line drawn on it.
class PageSurface : public QWidget {
public:
    PageSurface(frmScrnPrint& page) : QWidget(&page), page_(page)
    {
        setObjectName(QStringLiteral("Page"));
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(page_.PageScale(), page_.PageScale());
        for (const print::Op& op : page_.Recording())
            page_.Draw(painter, op, logicalDpiX(), logicalDpiY());
    }

private:
    frmScrnPrint& page_;
};

} // namespace

frmScrnPrint::frmScrnPrint(QWidget* parent) : QScrollArea(parent)
{
    setWindowFlags(Qt::Window);
    setObjectName(QStringLiteral("frmScrnPrint"));
    setWindowTitle(QStringLiteral("Report"));
    setFrameShape(QFrame::NoFrame);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    viewport()->setPalette(pal);
    viewport()->setAutoFillBackground(true);
    setWidget(new PageSurface(*this));
    setWidgetResizable(false);
    pagesNote_ = new QLabel(this);
    pagesNote_->setObjectName(QStringLiteral("PagesNote"));
    pagesNote_->setWordWrap(true);
    pagesNote_->setMargin(4);
    pagesNote_->setAutoFillBackground(true);
    QPalette note = pagesNote_->palette();
    note.setColor(QPalette::Window, QColor(255, 255, 225));
    note.setColor(QPalette::WindowText, Qt::black);
    pagesNote_->setPalette(note);
    QFont bold = pagesNote_->font();
    bold.setBold(true);
    pagesNote_->setFont(bold);
    pagesNote_->hide();
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("ProgressBar"));
    progress_->hide();
}

frmScrnPrint::~frmScrnPrint() = default;

void frmScrnPrint::ShowAsPage(const QWidget* beside, const QRegion& keepClear)
{
    const auto px = [](int twips, int dpi) { return qRound(twips * dpi / print::TwipsPerInch); };
    const bool wasShown = isVisible();
    show();
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    // The page's size counts the window frame, which is known only once the window is shown.
    const QMargins frame = widgets::FrameMargins(*this);
    const QSize full(px(PageWidth, dpiX), px(PageHeight, dpiY));
    pageSize_ = full - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    scale_ = 1.0;
    widget()->resize(pageSize_);
    const QRect available = widgets::AvailableArea(*this);
    const QPoint corner(px(1, dpiX), px(1, dpiY));
    QRect placed(corner, full);
    if (!available.isEmpty()) {
        const auto place = [&](const QSize& size) {
            return beside && beside->isVisible() ? widgets::PlaceClearOf(size, beside->frameGeometry(), keepClear, available)
                                                 : widgets::KeepWithin(QRect(corner + available.topLeft(), size), available);
        };
        placed = place(full);
        // A page shown less tall than it is scrolls: the window is wider by its scroll bar and its
        // own frame where the screen has room, so the page's right edge is not hidden behind them.
        if (placed.height() < full.height())
            placed = place(full + QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) + 2 * frameWidth(), 0));
    }
    setGeometry(placed.marginsRemoved(frame));
    FitPageToWidth();
    if (wasShown)
        raise();
}

void frmScrnPrint::FitPageToWidth()
{
    if (pageSize_.isEmpty())
        return;
    // The view's width beside the vertical scroll bar the page, taller than the window, needs.
    const QRect room = contentsRect();
    // The progress bar and the pages line above the page take their height from the view.
    const int above = viewportMargins().top();
    int width = room.width();
    const auto scaledHeight = [&](int w) { return pageSize_.height() * std::min(1.0, double(w) / pageSize_.width()); };
    if (scaledHeight(width) > room.height() - above)
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    // A little narrower (the room right of the list on a 1024-wide screen): the page is drawn
    // smaller to the window's width, so the heading's time at its right edge shows. Much narrower: it
    // keeps its size and scrolls, as a page drawn too small to read tells nothing.
    constexpr double LeastScale = 0.85;
    double scale = width > 0 ? std::min(1.0, double(width) / pageSize_.width()) : 1.0;
    if (scale < LeastScale)
        scale = 1.0;
    if (scale == scale_ && widget()->size() == (QSizeF(pageSize_) * scale).toSize())
        return;
    scale_ = scale;
    widget()->resize((QSizeF(pageSize_) * scale_).toSize());
    widget()->update();
}

void frmScrnPrint::NewDocument()
{
    hide();
    ClearRecording();
    SetPagesOfReport(1);
    // A new report is read from its top left, wherever the last one was left scrolled.
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    widget()->update();
}

void frmScrnPrint::SetPagesOfReport(int pages)
{
    if (pages > 1) {
        pagesNote_->setText(QStringLiteral("This is page 1 of %1 of the report. The printer has all %1 pages.").arg(pages));
        pagesNote_->show();
    } else {
        pagesNote_->clear();
        pagesNote_->hide();
    }
    PlacePagesNote();
}

QString frmScrnPrint::PagesNote() const
{
    return pagesNote_->isHidden() ? QString() : pagesNote_->text();
}

void frmScrnPrint::BeginProgress(int steps)
{
    progress_->setRange(0, std::max(0, steps));
    progress_->setValue(progress_->minimum());
    progress_->show();
    PlacePagesNote();
}

void frmScrnPrint::StepProgress(int done)
{
    progress_->setValue(done);
}

void frmScrnPrint::EndProgress()
{
    progress_->hide();
    progress_->reset();
    PlacePagesNote();
}

void frmScrnPrint::PlacePagesNote()
{
    // The bar and the line stand above the scrolled page, outside it, so they never cover a line of
    // the report. As wide as the page's view: the vertical scroll bar runs down beside them too.
    const int width = std::max(1, viewport()->width());
    const int barHeight = progress_->isHidden() ? 0 : progress_->sizeHint().height();
    const int noteHeight = pagesNote_->isHidden() ? 0 : pagesNote_->heightForWidth(width);
    setViewportMargins(0, barHeight + noteHeight, 0, 0);
    progress_->setGeometry(frameWidth(), frameWidth(), width, barHeight);
    pagesNote_->setGeometry(frameWidth(), frameWidth() + barHeight, width, noteHeight);
    FitPageToWidth();
}

void frmScrnPrint::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    PlacePagesNote();
}

bool frmScrnPrint::Emit(const print::Op& op)
{
    if (op.kind == print::Op::Kind::Text || op.kind == print::Op::Kind::Line) {
        if (!isVisible() && ShowForFirstLine)
            ShowForFirstLine();
        widget()->update();
    }
    return true;
}

bool frmScrnPrint::HasLines() const
{
    return std::any_of(Recording().begin(), Recording().end(), [](const print::Op& op) {
        return op.kind == print::Op::Kind::Text || op.kind == print::Op::Kind::Line;
    });
}

void frmScrnPrint::closeEvent(QCloseEvent* event)
{
    ResetState();
    event->accept();
}
