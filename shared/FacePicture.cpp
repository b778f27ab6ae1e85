/*
 * Masks out one exact colour; near shades stay opaque, and a null picture returns unchanged.
 */
#include "shared/FacePicture.h"

#include <QBitmap>
#include <QColor>

QPixmap SeeThroughFace(QPixmap picture)
{
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(QColor(232, 227, 169), Qt::MaskInColor));
    return picture;
}
