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
        if (event->type() == QEvent::Enter && enter_)
            enter_();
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
