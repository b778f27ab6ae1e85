#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace widgets {

// A raised 3-D panel with a caption across its top; its controls go into Body().
class Panel3D : public QFrame {
    Q_OBJECT
public:
    explicit Panel3D(const QString& caption = {}, QWidget* parent = nullptr);

    QString Caption() const;
    void SetCaption(const QString& caption);
    QLabel* CaptionLabel() const { return caption_; }
    // The caption row, where a panel's close button sits at the right.
    void AddToCaptionRow(QWidget* control);
    QVBoxLayout* Body() const { return body_; }

private:
    QLabel* caption_ = nullptr;
    QHBoxLayout* captionRow_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

} // namespace widgets
