#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Where the main window stands and how large it is, in twips, as the per-user settings of section
// "frmTimeClock" keep it ("Top", "Left", "Height", "Width").
struct WindowPlacement {
    static constexpr int DefaultTop = 100;
    static constexpr int DefaultLeft = 100;
    static constexpr int DefaultHeight = 7320;
    static constexpr int DefaultWidth = 9450;

    int Top = DefaultTop;
    int Left = DefaultLeft;
    int Height = DefaultHeight;
    int Width = DefaultWidth;
    // False when no width was stored at all: the window has never been sized by the person.
    bool WidthStored = false;
};

// The stored placement, made usable: a value that is missing or not a number takes its default;
// a top or left edge below 0 becomes 200; a height below 0 becomes 7320 and a width below 0 9750;
// a height or width of 0 takes its default, so the window can never open with no size.
// Numbers are read in one fixed format ("1234" or "1234.5"), whatever the machine's language.
WindowPlacement ReadWindowPlacement();
// Writes the four values as whole twips in the same fixed format.
void SaveWindowPlacement(const WindowPlacement& placement);

// True when a person can reach the window: a strip of its top edge, where it is grabbed to be
// moved, lies on one of the screens.
bool IsReachable(const QRect& window, const QList<QRect>& screens);
