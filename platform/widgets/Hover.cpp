#include "platform/widgets/Hover.h"

#include <QEvent>
#include <QWidget>

namespace widgets {
namespace {

class HoverWatcher : public QObject {
public:
    HoverWatcher(QWidget* control, std::function<void()> enter, std::function<void()> leave)
        : QObject(control)
        , enter_(std::move(enter))
        , leave_(std::move(leave))
    {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A control that is held (a run works) does not answer the mouse: a hover look would tell
        // the person that a click does something.
        if (event->type() == QEvent::Enter && enter_) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isEnabled())
                enter_();
        }
        else if (event->type() == QEvent::Leave && leave_)
            leave_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> enter_;
    std::function<void()> leave_;
};

} // namespace

void OnHover(QWidget* control, std::function<void()> enter, std::function<void()> leave)
{
    if (control)
        new HoverWatcher(control, std::move(enter), std::move(leave));
}

} // namespace widgets
