#pragma once

class QRect;
class QWidget;

// The program places and sizes things in twips (1440 to the inch); the screen counts pixels.
// At 96 dots per inch one pixel is 15 twips.
namespace widgets {

inline constexpr double TwipsPerInch = 1440.0;

// The logical dots per inch of the screen the widget is on (the primary screen without a widget);
// 96 when there is no screen at all.
double LogicalDpi(const QWidget* widget = nullptr);

int TwipsToPixels(double twips, double dpi);
double PixelsToTwips(double pixels, double dpi);

// The same on the widget's own screen.
int ToPixels(double twips, const QWidget* widget = nullptr);
double ToTwips(double pixels, const QWidget* widget = nullptr);
// A rectangle given in twips (left, top, width, height), in pixels.
QRect TwipsRect(int left, int top, int width, int height, const QWidget* widget = nullptr);

} // namespace widgets
