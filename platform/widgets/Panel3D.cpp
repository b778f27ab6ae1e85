/*
 * Builds a raised frame with a caption row over a body layout that takes the spare height and is
 * filled by callers.
 */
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
    captionRow_ = new QHBoxLayout;
    captionRow_->addWidget(caption_, 1);
    outer->addLayout(captionRow_);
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
    // Stretch 0 against the caption's 1 leaves the spare width to the caption, so controls line up
    // after it in the order added.
    captionRow_->addWidget(control, 0, Qt::AlignTop);
}

} // namespace widgets
