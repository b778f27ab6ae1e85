#include "timeclock/window/Bitmaps.h"

#include <QBitmap>
#include <QColor>
#include <QString>

// Registers the compiled-in pictures; those of a static library stay hidden until then. The macro
// declares a function of the global namespace, so this must not move into a namespace.
static void InitBitmapResources()
{
    Q_INIT_RESOURCE(bitmaps);
}

namespace {

// The pictures are drawn on the button face colour; that colour is made see-through, so a
// disabled button greys its picture, not a rectangle around it.
QPixmap Load(const QString& name)
{
    InitBitmapResources();
    QPixmap picture(QStringLiteral(":/bitmaps/") + name);
    if (!picture.isNull())
        picture.setMask(picture.createMaskFromColor(QColor(232, 227, 169), Qt::MaskInColor));
    return picture;
}

} // namespace

QPixmap ClockBitmap(int number)
{
    switch (number) {
    case ClosedLockBitmap: return Load(QStringLiteral("117-LockClosed.bmp"));
    case OpenLockBitmap: return Load(QStringLiteral("118-LockOpen.bmp"));
    case PrinterBitmap: return Load(QStringLiteral("119-Printer.bmp"));
    default: return {};
    }
}

QPixmap PunchPicture()
{
    return Load(QStringLiteral("Punch.bmp"));
}
