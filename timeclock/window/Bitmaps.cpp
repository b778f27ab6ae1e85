#include "timeclock/window/Bitmaps.h"

#include "shared/FacePicture.h"

#include <QString>

// Registers the compiled-in pictures; those of a static library stay hidden until then. The macro
// declares a function of the global namespace, so this must not move into a namespace.
static void InitBitmapResources()
{
    Q_INIT_RESOURCE(bitmaps);
}

namespace {

QPixmap Load(const QString& name)
{
    InitBitmapResources();
    return SeeThroughFace(QPixmap(QStringLiteral(":/bitmaps/") + name));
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
