#pragma once

#include <QFont>
#include <QString>

namespace print {

class Canvas;

// Measures a text in a font, in twips. Fitting report fonts asks it instead of the printer
// directly, so the fitting can be checked with metrics that do not depend on installed fonts.
class FontMetricsSource {
public:
    virtual ~FontMetricsSource() = default;
    virtual double TextWidth(const QFont& font, const QString& text) const = 0;
    virtual double TextHeight(const QFont& font, const QString& text) const = 0;
};

// The real measure: the font as the canvas's device (the printer) renders it.
class DeviceFontMetrics final : public FontMetricsSource {
public:
    explicit DeviceFontMetrics(const Canvas& canvas) : canvas_(canvas) {}
    double TextWidth(const QFont& font, const QString& text) const override;
    double TextHeight(const QFont& font, const QString& text) const override;

private:
    const Canvas& canvas_;
};

} // namespace print
