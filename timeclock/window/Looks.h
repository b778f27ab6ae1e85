#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <array>

class QObject;
class QPushButton;
class frmTimeClock;

namespace widgets {
class Panel3D;
}

// The program's colours, set once when the main window loads.
struct ColorTable {
    QColor ColorBtnBack;    // face of the 3-D buttons, the year calendar, plain calendar days
    QColor ColorPaleYellow; // the same as ColorBtnBack: one of the two alternating row colours
    QColor ColorWhite;
    QColor ColorDarkRed;    // caption of a button at rest
    QColor ColorGreen;      // caption of a button under the mouse
    QColor ColorOrange;
    QColor ColorLavender;
    QColor ColorCloseBack;  // face of a close button ("X") at rest; its caption is white
    QColor ColorCloseHover; // face of a close button under the mouse

    static ColorTable Standard();
};

// A back and fore colour pair for one kind of calendar day or time card session.
struct SessionColorPair {
    QString SessionType; // empty for the plain calendar day
    QColor Back;
    QColor Fore;
};

// The five pairs, in order: "SickHours", "VacationHrs", "HolidayHours", the plain calendar day,
// "Lunch/Break". Pair n of the program's numbering is element n - 1.
std::array<SessionColorPair, 5> StandardSessionColors(const ColorTable& colors);

// A close button is a control whose caption is exactly "X".
bool IsCloseButton(const QObject* cmdBtn);

// Looks of the 3-D controls of the main window, its panels and the about box. A close button's
// face changes; any other control keeps its face and changes its caption colour.
// Hover: nothing while the window builds its grids; the hover sound when "Sound Effects On" is
// ticked.
void CmdBtnEnter(frmTimeClock& tc, QObject* cmdBtn);
// The look at rest; no sound. A control without a caption keeps its colours.
void CmdBtnExit(frmTimeClock& tc, QObject* cmdBtn);
// The click sound when "Sound Effects On" is ticked, then the look at rest.
void CmdBtnClick(frmTimeClock& tc, QObject* cmdBtn);

// Face and caption of a control at rest: the button colours, or the close-button colours.
void SetNormalLook(const ColorTable& colors, QObject* button);
void SetCloseLook(const ColorTable& colors, QObject* button);

// An administration panel's caption in bold Arial 11.
void SetPanelCaptionFont(widgets::Panel3D& panel);
// The panel's close button: "X" in bold Comic Sans MS 12, 24 pixels square, at the end of its
// caption row.
QPushButton* AddCloseButton(widgets::Panel3D& panel, const QString& tip);

// Where an administration panel's controls begin in the design, below its caption row.
inline constexpr int PanelCanvasTop = 750;
// A control's designed place in a panel, in twips, at the screen's resolution, with the caption
// row taken off: the place on the canvas under the caption row.
QRect PanelPlace(int left, int top, int width, int height);
