#pragma once

#include <QPixmap>

// The pictures of the clock buttons, compiled into the program.
inline constexpr int ClosedLockBitmap = 117;
inline constexpr int OpenLockBitmap = 118;
inline constexpr int PrinterBitmap = 119;

// Bitmap `number` (117, 118 or 119); a null pixmap for any other number.
QPixmap ClockBitmap(int number);
// The punch button's picture: a clock face between an arrow in and an arrow out.
QPixmap PunchPicture();
