#pragma once

#include <QColor>
#include <QString>

#include <utility>

class QComboBox;
class QObject;
class QWidget;

// The face (back) and caption (fore) colours of the 3-D controls: push buttons, option buttons,
// tick boxes and combo boxes. The colours live on the control as the properties "BackColor" and
// "ForeColor" and are drawn by a style sheet of the control's own, so any routine can read and
// write them on any control by name. Fonts are left to the control's font, never the sheet.
namespace widgets {

// The caption of a control: its "text" property; empty, with HasCaption false, when it has none.
bool HasCaption(const QObject* control);
QString Caption(const QObject* control);

// Invalid colours until set.
QColor BackColor(const QObject* control);
QColor ForeColor(const QObject* control);
// False, changing nothing, when `control` is not a widget.
bool SetBackColor(QObject* control, const QColor& color);
bool SetForeColor(QObject* control, const QColor& color);

// The face a push button shows while it is held (disabled); invalid, the default, keeps its face.
QColor HeldBackColor(const QObject* control);
bool SetHeldBackColor(QObject* control, const QColor& color);

// The two colours the rows of a combo box's drop-down list alternate between.
void SetListColors(QComboBox* combo, const QColor& first, const QColor& second);
std::pair<QColor, QColor> ListColors(const QComboBox* combo);

// The style sheet that draws a control of the Qt class `selector` in the colours given; a push
// button gets the raised edge of a 3-D face, sunk while pressed, and, with a valid `held`, that flat
// face while it is held.
QString ThreeDStyleSheet(const QString& selector, const QColor& back, const QColor& fore, bool bevel,
                         const QColor& held = QColor());

} // namespace widgets
