/*
 * Gives the window's buttons and panels their colours, fonts and places. The hover functions tell
 * a close button by its caption and change its background, while other buttons change their text
 * colour. Leaving or clicking returns to the same colours that SetNormalLook and SetCloseLook set
 * at the start.
 */
#include "timeclock/window/Looks.h"

#include "platform/widgets/Panel3D.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/Twips.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmTimeClock.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

ColorTable ColorTable::Standard()
{
    ColorTable t;
    t.ColorBtnBack = QColor(232, 227, 169);
    t.ColorGreen = QColor(100, 160, 0);
    t.ColorDarkRed = QColor(139, 0, 0);
    t.ColorOrange = QColor(255, 120, 0);
    t.ColorCloseHover = QColor(235, 115, 115);
    t.ColorCloseBack = QColor(200, 100, 100);
    t.ColorLavender = QColor(150, 150, 200);
    t.ColorWhite = QColor(255, 255, 255);
    t.ColorPaleYellow = t.ColorBtnBack;
    return t;
}

std::array<SessionColorPair, 5> StandardSessionColors(const ColorTable& c)
{
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    // The order matters: the leave calendar takes entry 3 by position for other people's vacation,
    // and its empty kind keeps it from matching a named one.
    return {{
        {QStringLiteral("SickHours"), c.ColorGreen, white},
        {QStringLiteral("VacationHrs"), c.ColorDarkRed, white},
        {QStringLiteral("HolidayHours"), c.ColorOrange, black},
        {QString(), c.ColorBtnBack, black},
        {QStringLiteral("Lunch/Break"), c.ColorLavender, black},
    }};
}

bool IsCloseButton(const QObject* cmdBtn)
{
    return widgets::Caption(cmdBtn) == QLatin1String("X");
}

namespace {

bool SoundMenuTicked(frmTimeClock& tc)
{
    // The menu entry may be null, which counts as sound off.
    return tc.mnuSoundOn && tc.mnuSoundOn->isChecked();
}

} // namespace

void CmdBtnEnter(frmTimeClock& tc, QObject* cmdBtn)
{
    if (tc.SuppressHover || !widgets::HasCaption(cmdBtn))
        return;
    if (SoundMenuTicked(tc))
        tc.Prog().PlaySound(tc.Prog().HoverSound);
    if (IsCloseButton(cmdBtn))
        widgets::SetBackColor(cmdBtn, tc.Colors.ColorCloseHover);
    else
        widgets::SetForeColor(cmdBtn, tc.Colors.ColorGreen);
}

// Suppressed hovering is not checked here, so a button lit earlier still gets its resting colour
// back.
void CmdBtnExit(frmTimeClock& tc, QObject* cmdBtn)
{
    if (!widgets::HasCaption(cmdBtn))
        return;
    if (IsCloseButton(cmdBtn))
        widgets::SetBackColor(cmdBtn, tc.Colors.ColorCloseBack);
    else
        widgets::SetForeColor(cmdBtn, tc.Colors.ColorDarkRed);
}

void CmdBtnClick(frmTimeClock& tc, QObject* cmdBtn)
{
    if (SoundMenuTicked(tc))
        tc.Prog().PlaySound(tc.Prog().ClickSound);
    // A clicked button drops its hover colour at once, without waiting for the pointer to leave.
    CmdBtnExit(tc, cmdBtn);
}

void SetNormalLook(const ColorTable& colors, QObject* button)
{
    widgets::SetBackColor(button, colors.ColorBtnBack);
    widgets::SetForeColor(button, colors.ColorDarkRed);
}

void SetCloseLook(const ColorTable& colors, QObject* button)
{
    widgets::SetBackColor(button, colors.ColorCloseBack);
    widgets::SetForeColor(button, QColor(255, 255, 255));
    // Held while a run works, a red close box would still say "press me": it turns the grey of
    // the same lightness, flat.
    const QColor back = colors.ColorCloseBack;
    // The close red (200, 100, 100) has saturation 121 and lightness 150; an eighth of the
    // saturation is 15, nearly grey at the same lightness.
    widgets::SetHeldBackColor(button, QColor::fromHsl(back.hslHue(), back.hslSaturation() / 8, back.lightness()));
}

void SetPanelCaptionFont(widgets::Panel3D& panel)
{
    QFont bold(QStringLiteral("Arial"), 11);
    bold.setBold(true);
    panel.CaptionLabel()->setFont(bold);
}

QPushButton* AddCloseButton(widgets::Panel3D& panel, const QString& tip)
{
    // The panel is the parent and deletes the button. The caption "X" is also what makes
    // IsCloseButton true, so changing it would change the hover look.
    auto* b = new QPushButton(QStringLiteral("X"), &panel);
    QFont comic(QStringLiteral("Comic Sans MS"), 12);
    comic.setBold(true);
    b->setFont(comic);
    b->setFixedSize(24, 24);
    b->setToolTip(tip);
    panel.AddToCaptionRow(b);
    return b;
}

QRect PanelPlace(int left, int top, int width, int height)
{
    // Takes twips and gives pixels, with the top counted from PanelCanvasTop. A top at or above
    // that line becomes 0 rather than negative.
    return QRect(widgets::ToPixels(left, nullptr), widgets::ToPixels(std::max(0, top - PanelCanvasTop), nullptr),
                 widgets::ToPixels(width, nullptr), widgets::ToPixels(height, nullptr));
}
