/*
 * Converts between twips and pixels at the vertical logical DPI of a widget's screen, which serves
 * for widths as well as heights.
 */
#include "platform/widgets/Twips.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace widgets {

double LogicalDpi(const QWidget* widget)
{
    const QScreen* screen = widget ? widget->screen() : nullptr;
    // The primary screen is asked for only when a GUI application exists; with no screen at all,
    // 96 DPI is assumed.
    if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96.0;
    const double dpi = screen->logicalDotsPerInchY();
    return dpi > 0 ? dpi : 96.0;
}

int TwipsToPixels(double twips, double dpi)
{
    // Rounds to the nearest pixel, halves away from zero, so PixelsToTwips may not give back the
    // exact start.
    return static_cast<int>(std::lround(twips * dpi / TwipsPerInch));
}

double PixelsToTwips(double pixels, double dpi)
{
    return pixels * TwipsPerInch / dpi;
}

int ToPixels(double twips, const QWidget* widget)
{
    return TwipsToPixels(twips, LogicalDpi(widget));
}

double ToTwips(double pixels, const QWidget* widget)
{
    return PixelsToTwips(pixels, LogicalDpi(widget));
}

QRect TwipsRect(int left, int top, int width, int height, const QWidget* widget)
{
    const double dpi = LogicalDpi(widget);
    // Each value is rounded by itself, so the right edge can differ by a pixel from converting
    // left + width.
    return QRect(TwipsToPixels(left, dpi), TwipsToPixels(top, dpi), TwipsToPixels(width, dpi), TwipsToPixels(height, dpi));
}

} // namespace widgets
