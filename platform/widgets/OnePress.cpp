#include "platform/widgets/OnePress.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

namespace widgets {

PressInterval::PressInterval()
{
    clock_.start();
}

quint64 PressInterval::At(const QInputEvent& press) const
{
    return press.timestamp() != 0 ? press.timestamp() : static_cast<quint64>(clock_.elapsed());
}

bool PressInterval::Within(const QInputEvent& press) const
{
    const std::optional<quint64>& last = press.timestamp() != 0 ? lastStamped_ : lastUnstamped_;
    const quint64 at = At(press);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Presses come in the order they were made; a stamp below the last one is the window system's
    // clock turning over, and counts as long after it.
    return last && at >= *last && at - *last < static_cast<quint64>(interval);
}

void PressInterval::Take(const QInputEvent& press)
{
    (press.timestamp() != 0 ? lastStamped_ : lastUnstamped_) = At(press);
}

ChangeShown::ChangeShown()
{
    clock_.start();
}

void ChangeShown::Mark(const QInputEvent& act, qint64 tookMs)
{
    if (act.timestamp() != 0)
        stamped_ = static_cast<qint64>(act.timestamp()) + tookMs;
    unstamped_ = clock_.elapsed();
}

std::optional<qint64> ChangeShown::Since(const QInputEvent& press) const
{
    if (press.timestamp() == 0)
        return unstamped_ ? std::optional<qint64>(clock_.elapsed() - *unstamped_) : std::nullopt;
    if (!stamped_)
        return std::nullopt;
    const qint64 since = static_cast<qint64>(press.timestamp()) - *stamped_;
    // A press made while the change was being made comes before it stood, by no more than the
    // change took; a stamp far below is the window system's clock (of 32 bits) turning over.
    constexpr qint64 TurnedOver = qint64(1) << 31;
    return since > -TurnedOver ? std::optional<qint64>(since) : std::nullopt;
}

namespace {

class OnePressWatcher : public QObject {
public:
    explicit OnePressWatcher(QAbstractButton* button)
        : QObject(button)
    {
        button->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (IsPress(*event) && !TakePress(static_cast<const QInputEvent&>(*event)))
            return true;
        return QObject::eventFilter(watched, event);
    }

private:
    // The events that push the button down; a release only acts on a button pushed down.
    static bool IsPress(const QEvent& event)
    {
        switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
        case QEvent::KeyPress: {
            const auto& key = static_cast<const QKeyEvent&>(event);
            return (key.key() == Qt::Key_Space || key.key() == Qt::Key_Select) && !key.isAutoRepeat();
        }
        default:
            return false;
        }
    }

    // False when the press comes within the interval after the one taken last.
    bool TakePress(const QInputEvent& press)
    {
        if (interval_.Within(press))
            return false;
        interval_.Take(press);
        return true;
    }

    PressInterval interval_;
};

} // namespace

void TakeOnePressPerDoubleClick(QAbstractButton* button)
{
    if (button)
        new OnePressWatcher(button);
}

} // namespace widgets
