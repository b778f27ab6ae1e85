/*
 * Reads the window's stored position and size, replaces unusable values and writes them back, and
 * tells whether a window rectangle can still be grabbed on some screen. Reading goes through
 * StoredTwips, which separates a usable number from everything else, and then through one rule for
 * negative and zero values. Placements are in twips, while IsReachable works in pixels, so a
 * caller has to convert between them.
 */
#include "timeclock/window/Placement.h"

#include "platform/registry/Registry.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/Program.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace {

const QString kSection = QStringLiteral("frmTimeClock");

// Empty text fails the conversion and gives nullopt, like any other text that is no number.
// Infinity, NaN and sizes above 100 million are refused before rounding, so the result fits an
// int. "1234.5" gives 1235.
std::optional<int> StoredTwips(const QString& key)
{
    const QString text = GetCurrentUserSetting(Program::Product(), kSection, key, QString()).trimmed();
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || !std::isfinite(value) || std::abs(value) > 1.0e8)
        return std::nullopt;
    return static_cast<int>(std::lround(value));
}

} // namespace

WindowPlacement ReadWindowPlacement()
{
    // One value: its default when missing or unreadable, then what stands for a value below 0 or
    // of exactly 0.
    auto read = [](const char* key, int defaultValue, int belowZero, int zero) {
        const int v = StoredTwips(QString::fromLatin1(key)).value_or(defaultValue);
        // For the width, "-5" gives 9750, while "0" and a missing value both give 9450. For the
        // top edge 0 is a valid place and stays 0.
        return v < 0 ? belowZero : v == 0 ? zero : v;
    };
    WindowPlacement w;
    w.Top = read("Top", WindowPlacement::DefaultTop, 200, 0);
    w.Left = read("Left", WindowPlacement::DefaultLeft, 200, 0);
    w.Height = read("Height", WindowPlacement::DefaultHeight, 7320, WindowPlacement::DefaultHeight);
    w.Width = read("Width", WindowPlacement::DefaultWidth, 9750, WindowPlacement::DefaultWidth);
    // The text is read again because w.Width no longer shows whether it came from the registry or
    // from the default.
    w.WidthStored = !GetCurrentUserSetting(Program::Product(), kSection, QStringLiteral("Width"), QString()).trimmed().isEmpty();
    return w;
}

void SaveWindowPlacement(const WindowPlacement& w)
{
    const QString product = Program::Product();
    registry::SaveSetting(product, kSection, QStringLiteral("Top"), QString::number(w.Top));
    registry::SaveSetting(product, kSection, QStringLiteral("Left"), QString::number(w.Left));
    registry::SaveSetting(product, kSection, QStringLiteral("Height"), QString::number(w.Height));
    registry::SaveSetting(product, kSection, QStringLiteral("Width"), QString::number(w.Width));
}

bool IsReachable(const QRect& window, const QList<QRect>& screens)
{
    // Enough of the title bar to take hold of: 40 by 20 pixels.
    const QRect grip(window.left(), window.top(), std::max(window.width(), 1), 20);
    // Each screen is measured alone; parts of the strip on two screens are not added up.
    for (const QRect& screen : screens) {
        const QRect on = grip.intersected(screen);
        // A window narrower than 40 pixels has to show its full width. For one 100 pixels wide on
        // a screen starting at 0, a left edge of -60 leaves 40 pixels and passes; -70 leaves 30
        // and fails.
        if (on.width() >= std::min(40, grip.width()) && on.height() >= 10)
            return true;
    }
    return false;
}
