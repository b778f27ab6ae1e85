#include "timeclock/reports/frmScrnPrint.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPalette>

frmScrnPrint::frmScrnPrint(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmScrnPrint"));
    setWindowTitle(QStringLiteral("Report"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

frmScrnPrint::~frmScrnPrint() = default;

void frmScrnPrint::ShowAsPage()
{
    const auto px = [](int twips, int dpi) { return qRound(twips * dpi / print::TwipsPerInch); };
    const bool wasShown = isVisible();
    show();
    const int dpiX = logicalDpiX();
    const int dpiY = logicalDpiY();
    // The page's size counts the window frame, which is known only once the window is shown.
    const QSize frame = frameGeometry().size() - geometry().size();
    move(px(1, dpiX), px(1, dpiY));
    resize(px(PageWidth, dpiX) - frame.width(), px(PageHeight, dpiY) - frame.height());
    if (wasShown)
        raise();
}

bool frmScrnPrint::Emit(const print::Op& op)
{
    if (op.kind == print::Op::Kind::Text || op.kind == print::Op::Kind::Line)
        update();
    return true;
}

void frmScrnPrint::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const print::Op& op : Recording())
        Draw(painter, op, logicalDpiX(), logicalDpiY());
}

void frmScrnPrint::closeEvent(QCloseEvent* event)
{
    ResetState();
    event->accept();
}
