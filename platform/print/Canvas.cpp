/*
 * Keeps a drawing position in twips and turns text, line and font calls into ops, which Perform
 * hands to Emit and records once Emit accepts them. Coordinates are converted from the current
 * scale mode on the way in and back on the way out, so the stored position does not depend on the
 * unit in force. Draw paints a single op at the resolution it is given and uses none of the
 * canvas's state.
 */
#include "platform/print/Canvas.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace print {
namespace {

double TwipsPerUnit(ScaleMode mode, int deviceDpi)
{
    switch (mode) {
    case ScaleMode::Twips: return 1.0;
    case ScaleMode::Points: return 20.0;
    // A pixel's size depends on the device: at 96 dpi it is 1440 / 96 = 15 twips. The floor of 1
    // prevents a division by zero.
    case ScaleMode::Pixels: return TwipsPerInch / std::max(1, deviceDpi);
    case ScaleMode::Inches: return TwipsPerInch;
    case ScaleMode::Millimeters: return TwipsPerInch / 25.4;
    case ScaleMode::Centimeters: return TwipsPerInch / 2.54;
    }
    return 1.0;
}

} // namespace

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

double Canvas::TwipsPerUnitX() const
{
    return TwipsPerUnit(scaleMode_, MeasureDevice()->logicalDpiX());
}

double Canvas::TwipsPerUnitY() const
{
    return TwipsPerUnit(scaleMode_, MeasureDevice()->logicalDpiY());
}

double Canvas::CurrentX() const
{
    return x_ / TwipsPerUnitX();
}

double Canvas::CurrentY() const
{
    return y_ / TwipsPerUnitY();
}

void Canvas::SetCurrentX(double x)
{
    x_ = x * TwipsPerUnitX();
}

void Canvas::SetCurrentY(double y)
{
    y_ = y * TwipsPerUnitY();
}

void Canvas::SetFont(const QFont& font)
{
    font_ = font;
    Op op;
    op.kind = Op::Kind::Font;
    op.font = font;
    op.x = x_;
    op.y = y_;
    Perform(op);
}

void Canvas::SetDrawWidth(int width)
{
    drawWidth_ = std::max(1, width);
}

double Canvas::TextWidth(const QString& text) const
{
    return TextWidth(font_, text);
}

double Canvas::TextHeight(const QString& text) const
{
    return TextHeight(font_, text);
}

double Canvas::TextWidth(const QFont& font, const QString& text) const
{
    return TextWidthInTwips(font, text) / TwipsPerUnitX();
}

double Canvas::TextHeight(const QFont& font, const QString& text) const
{
    return TextHeightInTwips(font, text) / TwipsPerUnitY();
}

double Canvas::TextWidthInTwips(const QFont& font, const QString& text) const
{
    const QPaintDevice* device = MeasureDevice();
    const QFontMetricsF fm(font, device);
    double widest = 0;
    // The widest line counts, not the sum of the lines; an empty text measures 0.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest * TwipsPerInch / device->logicalDpiX();
}

double Canvas::TextHeightInTwips(const QFont& font, const QString& text) const
{
    const QPaintDevice* device = MeasureDevice();
    const QFontMetricsF fm(font, device);
    // There is one line more than there are newlines, so even an empty text is one line high.
    const auto lines = text.count(QLatin1Char('\n')) + 1;
    return fm.height() * static_cast<double>(lines) * TwipsPerInch / device->logicalDpiY();
}

bool Canvas::Print(const QString& text)
{
    Op op;
    op.kind = Op::Kind::Text;
    op.text = text;
    op.font = font_;
    op.x = x_;
    op.y = y_;
    if (!Perform(op))
        return false;
    // As after a typed line, the next text starts at the left edge below this one: two lines of
    // 200 twips move y by 400. A refused op leaves the position alone.
    x_ = 0;
    y_ += TextHeightInTwips(font_, text);
    return true;
}

bool Canvas::Line(double x1, double y1, double x2, double y2)
{
    Op op;
    op.kind = Op::Kind::Line;
    op.x = x1 * TwipsPerUnitX();
    op.y = y1 * TwipsPerUnitY();
    op.x2 = x2 * TwipsPerUnitX();
    op.y2 = y2 * TwipsPerUnitY();
    op.drawWidth = drawWidth_;
    if (!Perform(op))
        return false;
    x_ = op.x2;
    y_ = op.y2;
    return true;
}

bool Canvas::Perform(const Op& op)
{
    // A refused op is not recorded, so the recording holds just what Emit accepted.
    if (!Emit(op))
        return false;
    recording_.push_back(op);
    // Stamped afterwards, so a new page carries its own number.
    recording_.back().page = CurrentPage();
    return true;
}

void Canvas::ResetState()
{
    x_ = 0;
    y_ = 0;
    font_ = QFont();
    drawWidth_ = 1;
    recording_.clear();
    lastError_.clear();
}

void Canvas::Draw(QPainter& painter, const Op& op, double dpiX, double dpiY)
{
    // Ops are in twips and the painter in device units: at 600 dpi, 720 twips become 300.
    const double sx = dpiX / TwipsPerInch;
    const double sy = dpiY / TwipsPerInch;
    switch (op.kind) {
    case Op::Kind::Text: {
        painter.setFont(op.font);
        painter.setPen(Qt::black);
        // The position is the top of the text's cell; Qt draws from the baseline.
        const QFontMetricsF fm(op.font, painter.device());
        painter.drawText(QPointF(op.x * sx, op.y * sy + fm.ascent()), op.text);
        break;
    }
    case Op::Kind::Line: {
        QPen pen(Qt::black);
        pen.setWidth(op.drawWidth);
        painter.setPen(pen);
        painter.drawLine(QPointF(op.x * sx, op.y * sy), QPointF(op.x2 * sx, op.y2 * sy));
        break;
    }
    // These leave no marks: each text op brings its own font, so a font change needs no painting.
    case Op::Kind::Font:
    case Op::Kind::NewPage:
    case Op::Kind::EndDoc:
    case Op::Kind::Abort:
        break;
    }
}

} // namespace print
