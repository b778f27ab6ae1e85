#pragma once

#include <QRect>
#include <QWidget>

#include <array>

class QSplitter;
class QStackedWidget;

namespace widgets {

// Six panes in nested splitters, addressed by number: a left column (0), a row of three small
// panes (1, 2, 3) above a large pane (4) on the right, and a bar across the bottom (5).
// Each pane shows one control at a time; giving a pane a control shows it there in place of the
// control the pane showed before, which stays a hidden child of the host until it is shown again.
class PaneHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int PaneCount = 6;

    explicit PaneHost(QWidget* parent = nullptr);

    // A control already showing in another pane leaves that pane. A pane number outside 0..5 is
    // ignored.
    void SetPaneControl(int pane, QWidget* control);
    // nullptr while the pane has never been given a control.
    QWidget* PaneControl(int pane) const;
    // The pane (0..5) showing the control, -1 when none does.
    int PaneOf(const QWidget* control) const;

    // Sizes the splitters in the proportions of a design: one rectangle per pane, in pixels.
    void SetDesignRects(const std::array<QRect, PaneCount>& rects);

    // Width of the left column (pane 0), and of the left column and the right side together.
    int LeftWidth() const;
    int ColumnsWidth() const;
    // Gives the left column that width, the right side the rest; the program's own choice, which
    // a person's move of the splitter overrides for good.
    void SetLeftWidth(int width);
    // True once the person has moved the splitter between the left column and the right side.
    bool LeftWidthChosen() const { return leftChosen_; }

protected:
    // A control put away shows no tip.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStackedWidget* Stack(int pane) const { return stacks_[static_cast<std::size_t>(pane)]; }
    void Park(QWidget* control);

    std::array<QStackedWidget*, PaneCount> stacks_{};
    QWidget* parking_ = nullptr;
    QSplitter* outer_ = nullptr; // list and right side above, bar below
    QSplitter* main_ = nullptr;  // list | right side
    QSplitter* right_ = nullptr; // button row above the large pane
    QSplitter* row_ = nullptr;   // the three small panes
    bool leftChosen_ = false;
};

} // namespace widgets
