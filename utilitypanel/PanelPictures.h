#pragma once

#include <QPixmap>

// The utility panel's pictures, compiled into the program (drawn by scripts/make-bitmaps).

// The product picture above the tips, 360 x 150.
QPixmap ProductPicture();
// The side picture of the backup window or of the restore window, 120 x 226.
QPixmap SidePicture(bool restore);
// The picture of start button `index` (0 to 4, in the order of the button array), 32 x 32, its
// background see-through; a null pixmap for any other index.
QPixmap StarterPicture(int index);
