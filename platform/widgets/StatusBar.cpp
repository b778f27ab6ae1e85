#include "platform/widgets/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace widgets {

QStringList WrappedLines(const QString& text, const QFontMetrics& metrics, int width)
{
    // Words: the items between runs of two or more blanks; an item too wide for a line alone is
    // taken apart at its single blanks.
    static const QRegularExpression gaps(QStringLiteral("(?<=\\S)(?= {2,})"));
    QStringList pieces;
    for (const QString& item : text.split(gaps)) {
        if (metrics.horizontalAdvance(item) <= width || !item.trimmed().contains(QLatin1Char(' '))) {
            pieces << item;
            continue;
        }
        const QStringList words = item.split(QLatin1Char(' '));
        for (int i = 0; i < words.size(); ++i)
            pieces << (i == 0 ? words[i] : QLatin1Char(' ') + words[i]);
    }
    QStringList lines;
    QString line;
    for (const QString& piece : pieces) {
        const QString longer = line + piece;
        if (line.isEmpty() || metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            continue;
        }
        lines << line;
        line = piece.trimmed();
    }
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

namespace {

// A text panel that goes on on the next line, between the items of its text, where the text is
// wider than the panel. Its text stays as the program set it.
class WrappingPanel : public QLabel {
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int inside = width - Spare().width();
        const int lines = static_cast<int>(WrappedLines(text(), fontMetrics(), std::max(1, inside)).size());
        return lines * fontMetrics().height() + Spare().height();
    }
    QSize minimumSizeHint() const override { return QSize(1, fontMetrics().height() + Spare().height()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawFrame(&painter);
        const QRect inside = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        const QStringList lines = WrappedLines(text(), fontMetrics(), std::max(1, inside.width()));
        const int height = fontMetrics().height();
        const int top = inside.top() + std::max(0, (inside.height() - height * static_cast<int>(lines.size())) / 2);
        for (int i = 0; i < lines.size(); ++i) {
            const QRect row(inside.left(), top + i * height, inside.width(), height);
            style()->drawItemText(&painter, row, Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), lines[i],
                                  foregroundRole());
        }
    }

private:
    // What the frame, the contents margins and the margin take of the panel's size.
    QSize Spare() const
    {
        const QMargins m = contentsMargins();
        return QSize(m.left() + m.right() + 2 * frameWidth() + 2 * margin(), m.top() + m.bottom() + 2 * frameWidth() + 2 * margin());
    }
};

} // namespace

StatusBar::StatusBar(QWidget* parent)
    : QFrame(parent)
    , clock_([] { return QDateTime::currentDateTime(); })
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &StatusBar::RefreshClock);
}

int StatusBar::AddPanel(PanelStyle style, const QString& key, int stretch)
{
    // A text panel that takes the room left goes on on a second line where its text does not fit,
    // so no figure of it is cut at the window's edge.
    const bool wraps = style == PanelStyle::Text && stretch > 0;
    QLabel* label = wraps ? new WrappingPanel(this) : new QLabel(this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(3, 0, 3, 0);
    if (!key.isEmpty())
        label->setObjectName(key);
    if (wraps)
        label->installEventFilter(this);
    static_cast<QHBoxLayout*>(layout())->addWidget(label, stretch);
    panels_.append({label, style, key});
    RefreshClock();
    return static_cast<int>(panels_.size()) - 1;
}

QLabel* StatusBar::Panel(int index) const
{
    if (index < 0 || index >= panels_.size())
        return nullptr;
    return panels_[index].label;
}

QLabel* StatusBar::Panel(const QString& key) const
{
    for (const Entry& e : panels_) {
        if (!key.isEmpty() && e.key == key)
            return e.label;
    }
    return nullptr;
}

void StatusBar::SetClock(std::function<QDateTime()> clock)
{
    clock_ = std::move(clock);
    RefreshClock();
}

void StatusBar::RefreshClock()
{
    const QDateTime now = clock_ ? clock_() : QDateTime::currentDateTime();
    // One fixed form, whatever the machine's language: month/day/year and a 12-hour clock.
    const QLocale c = QLocale::c();
    for (const Entry& e : panels_) {
        if (e.style == PanelStyle::Date)
            e.label->setText(c.toString(now.date(), QStringLiteral("M/d/yyyy")));
        else if (e.style == PanelStyle::Time)
            e.label->setText(c.toString(now.time(), QStringLiteral("h:mm AP")));
    }
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // A new text asks for a new layout; a new width comes with a resize: both may change how many
    // lines the text takes.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        QMetaObject::invokeMethod(this, &StatusBar::FitHeight, Qt::QueuedConnection);
    return QFrame::eventFilter(watched, event);
}

bool StatusBar::event(QEvent* event)
{
    const bool done = QFrame::event(event);
    if (event->type() == QEvent::LayoutRequest)
        FitHeight();
    return done;
}

void StatusBar::FitHeight()
{
    int lines = 0;
    for (const Entry& e : panels_) {
        if (e.label->hasHeightForWidth() && e.label->width() > 0)
            lines = std::max(lines, e.label->heightForWidth(e.label->width()));
    }
    const QMargins m = layout()->contentsMargins();
    const int height = lines > 0 ? lines + m.top() + m.bottom() + 2 * frameWidth() : 0;
    if (height != minimumHeight())
        setMinimumHeight(height);
}

void StatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    QFrame::mouseReleaseEvent(event);
    for (int i = 0; i < panels_.size(); ++i) {
        if (panels_[i].label->geometry().contains(event->position().toPoint())) {
            emit PanelClick(i);
            return;
        }
    }
}

void StatusBar::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    RefreshClock();
    timer_->start();
}

void StatusBar::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    timer_->stop();
}

} // namespace widgets
