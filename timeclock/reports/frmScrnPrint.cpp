#include "timeclock/reports/frmScrnPrint.h"

#include "platform/widgets/ScreenFit.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPalette>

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
}

frmScrnPrint::~frmScrnPrint() = default;

void frmScrnPrint::ShowAsPage(const QWidget* beside)
{
    const auto px = [](int twips, int dpi) { return qRound(twips * dpi / print::TwipsPerInch); };
    const bool wasShown = isVisible();
    show();
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    // The page's size counts the window frame, which is known only once the window is shown.
    const QMargins frame = widgets::FrameMargins(*this);
    const QSize full(px(PageWidth, dpiX), px(PageHeight, dpiY));
    widget()->resize(full - QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    const QRect available = widgets::AvailableArea(*this);
    QRect placed(QPoint(px(1, dpiX), px(1, dpiY)), full);
    if (!available.isEmpty()) {
        placed = beside && beside->isVisible() ? widgets::PlaceBeside(full, beside->frameGeometry(), available)
                                               : widgets::KeepWithin(placed.translated(available.topLeft()), available);
    }
    setGeometry(placed.marginsRemoved(frame));
    if (wasShown)
        raise();
}

void frmScrnPrint::NewDocument()
{
    ClearRecording();
    widget()->update();
}

bool frmScrnPrint::Emit(const print::Op& op)
{
    if (op.kind == print::Op::Kind::Text || op.kind == print::Op::Kind::Line)
        widget()->update();
    return true;
}

void frmScrnPrint::closeEvent(QCloseEvent* event)
{
    ResetState();
    event->accept();
}
