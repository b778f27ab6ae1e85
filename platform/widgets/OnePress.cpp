#include "platform/widgets/OnePress.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

#include <optional>

namespace widgets {
namespace {

class OnePressWatcher : public QObject {
public:
    explicit OnePressWatcher(QAbstractButton* button)
        : QObject(button)
    {
        clock_.start();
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
        const bool stamped = press.timestamp() != 0;
        const quint64 at = stamped ? press.timestamp() : static_cast<quint64>(clock_.elapsed());
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const std::optional<quint64>& last = stamped ? lastStamped_ : lastUnstamped_;
        // Presses come in the order they were made; a stamp below the last one is the window
        // system's clock turning over, and counts as long after it.
        if (last && at >= *last && at - *last < static_cast<quint64>(interval))
            return false;
        (stamped ? lastStamped_ : lastUnstamped_) = at;
        return true;
    }

    QElapsedTimer clock_;
    std::optional<quint64> lastStamped_;
    std::optional<quint64> lastUnstamped_;
};

} // namespace

void TakeOnePressPerDoubleClick(QAbstractButton* button)
{
    if (button)
        new OnePressWatcher(button);
}

} // namespace widgets
