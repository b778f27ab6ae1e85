#include "platform/widgets/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace widgets {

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
    auto* label = new QLabel(this);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(3, 0, 3, 0);
    if (!key.isEmpty())
        label->setObjectName(key);
    // A text panel that takes the room left goes on on a second line where its text does not fit,
    // between words, so no figure of it is cut at the window's edge.
    if (style == PanelStyle::Text && stretch > 0) {
        label->setWordWrap(true);
        label->installEventFilter(this);
    }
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
        if (e.label->wordWrap() && e.label->width() > 0)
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
