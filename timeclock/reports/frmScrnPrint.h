#pragma once

#include "platform/print/Canvas.h"

#include <QWidget>

// The on-screen page: while "Print To Screen" is ticked every report line is drawn here as well.
// It keeps what was drawn on it and paints it again whenever the window needs repainting, so lines
// survive being covered or hidden. Nothing clears it but closing it with its close box, which
// throws the page away as unloading a window does.
class frmScrnPrint : public QWidget, public print::Canvas {
    Q_OBJECT

public:
    // Outer size of the page window in twips.
    static constexpr int PageWidth = 11600;
    static constexpr int PageHeight = 14740;

    explicit frmScrnPrint(QWidget* parent = nullptr);
    ~frmScrnPrint() override;

    // Shows the window modeless at one twip from the screen's top-left corner, PageWidth by PageHeight.
    void ShowAsPage();

protected:
    const QPaintDevice* MeasureDevice() const override { return this; }
    bool Emit(const print::Op& op) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
