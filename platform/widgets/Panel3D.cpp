#include "platform/widgets/Panel3D.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace widgets {

Panel3D::Panel3D(const QString& caption, QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setLineWidth(2);
    caption_ = new QLabel(caption, this);
    caption_->setAlignment(Qt::AlignCenter);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(caption_, 1);
    outer->addLayout(top);
    body_ = new QVBoxLayout;
    outer->addLayout(body_, 1);
}

QString Panel3D::Caption() const
{
    return caption_->text();
}

void Panel3D::SetCaption(const QString& caption)
{
    caption_->setText(caption);
}

void Panel3D::AddToCaptionRow(QWidget* control)
{
    auto* top = static_cast<QHBoxLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    top->addWidget(control, 0, Qt::AlignTop);
}

} // namespace widgets
