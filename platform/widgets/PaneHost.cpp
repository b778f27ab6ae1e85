#include "platform/widgets/PaneHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace widgets {

PaneHost::PaneHost(QWidget* parent)
    : QWidget(parent)
{
    for (std::size_t i = 0; i < stacks_.size(); ++i) {
        stacks_[i] = new QStackedWidget;
        stacks_[i]->setObjectName(QStringLiteral("Pane%1").arg(i));
    }
    parking_ = new QWidget(this);
    parking_->setObjectName(QStringLiteral("PaneHostParking"));
    parking_->hide();
    // The tip of a button the pointer rested on comes a moment later; a press that puts its panel
    // away within that moment would have the tip show over whatever took the panel's place.
    QCoreApplication::instance()->installEventFilter(this);

    row_ = new QSplitter(Qt::Horizontal);
    row_->addWidget(Stack(1));
    row_->addWidget(Stack(2));
    row_->addWidget(Stack(3));
    // A wider or narrower window widens or narrows the last of the three alone: the first two, and
    // the left edge of the third, stay where the person's pointer found them.
    row_->setStretchFactor(2, 1);
    right_ = new QSplitter(Qt::Vertical);
    right_->addWidget(row_);
    right_->addWidget(Stack(4));
    right_->setStretchFactor(1, 1);
    main_ = new QSplitter(Qt::Horizontal);
    main_->addWidget(Stack(0));
    main_->addWidget(right_);
    main_->setStretchFactor(1, 1);
    outer_ = new QSplitter(Qt::Vertical);
    outer_->addWidget(main_);
    outer_->addWidget(Stack(5));
    outer_->setStretchFactor(0, 1);
    for (QSplitter* s : {row_, right_, main_, outer_})
        s->setChildrenCollapsible(false);
    // Only a drag of the handle moves the splitter this way; the program's own sizes do not.
    connect(main_, &QSplitter::splitterMoved, this, [this] { leftChosen_ = true; });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(outer_);
}

bool PaneHost::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && watched->isWidgetType() && parking_->isAncestorOf(static_cast<QWidget*>(watched)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void PaneHost::Park(QWidget* control)
{
    // A tip shown over the control put away would stay on the screen with nothing under it.
    if (QToolTip::isVisible())
        QToolTip::hideText();
    control->hide();
    control->setParent(parking_);
}

void PaneHost::SetPaneControl(int pane, QWidget* control)
{
    if (pane < 0 || pane >= PaneCount || !control)
        return;
    QStackedWidget* stack = Stack(pane);
    if (stack->currentWidget() == control) {
        control->show();
        return;
    }
    const int from = PaneOf(control);
    if (from >= 0)
        Stack(from)->removeWidget(control);
    // The stack holds only the control it shows, so a large control put away does not keep the
    // pane from shrinking.
    while (stack->count() > 0) {
        QWidget* old = stack->widget(0);
        stack->removeWidget(old);
        Park(old);
    }
    stack->addWidget(control);
    stack->setCurrentWidget(control);
    control->show();
}

QWidget* PaneHost::PaneControl(int pane) const
{
    if (pane < 0 || pane >= PaneCount)
        return nullptr;
    return Stack(pane)->currentWidget();
}

int PaneHost::PaneOf(const QWidget* control) const
{
    for (int i = 0; i < PaneCount; ++i) {
        if (control && Stack(i)->indexOf(const_cast<QWidget*>(control)) >= 0)
            return i;
    }
    return -1;
}

void PaneHost::SetDesignRects(const std::array<QRect, PaneCount>& r)
{
    row_->setSizes({r[1].width(), r[2].width(), r[3].width()});
    right_->setSizes({r[1].height(), r[4].height()});
    main_->setSizes({r[0].width(), r[4].width()});
    outer_->setSizes({r[0].height(), r[5].height()});
}

int PaneHost::LeftWidth() const
{
    return main_->sizes().value(0);
}

int PaneHost::ColumnsWidth() const
{
    const QList<int> sizes = main_->sizes();
    return sizes.value(0) + sizes.value(1);
}

void PaneHost::SetLeftWidth(int width)
{
    const int all = ColumnsWidth();
    if (all <= 0)
        return;
    width = std::clamp(width, 1, all);
    main_->setSizes({width, all - width});
}

} // namespace widgets
