#pragma once

#include <QPixmap>

// The pictures on the programs' buttons are drawn on the buttons' face colour RGB(232, 227, 169);
// that colour is made see-through, so a disabled button greys its picture, not a rectangle around it.
QPixmap SeeThroughFace(QPixmap picture);
