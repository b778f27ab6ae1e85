#include "platform/widgets/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>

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
