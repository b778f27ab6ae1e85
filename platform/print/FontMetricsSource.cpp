/*
 * Answers text measurements by asking the canvas for twips, so its scale mode has no effect on the
 * result.
 */
#include "platform/print/FontMetricsSource.h"

#include "platform/print/Canvas.h"

namespace print {

double DeviceFontMetrics::TextWidth(const QFont& font, const QString& text) const
{
    return canvas_.TextWidthInTwips(font, text);
}

double DeviceFontMetrics::TextHeight(const QFont& font, const QString& text) const
{
    return canvas_.TextHeightInTwips(font, text);
}

} // namespace print
