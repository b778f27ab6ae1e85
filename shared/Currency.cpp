/*
 * Converts numbers, stored values and text to a count of ten-thousandths, calculates with it and
 * formats it. FromStored picks the conversion by the value's type and leaves text to FromText.
 * Products, quotients and hours go through DivideHalfEven, which sends exact halves to the even
 * neighbour, while FromDouble, FromText and Rounded send them away from zero. MoneyText builds on
 * Fixed, and Fixed on Rounded.
 */
#include "shared/Currency.h"

#include "platform/format/NumberText.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Divides with the remainder rounded half to even.
std::int64_t DivideHalfEven(__int128 num, __int128 den)
{
    // With den positive, the sign of num alone decides the sign of the quotient.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0) {
        r = -r;
    }
    const __int128 twice = r * 2;
    // An exact half moves only an odd q: 5/2 stays 2, 7/2 becomes 4. The step takes its sign from
    // num because q may be 0, as in -3/4, which becomes -1.
    if (twice > den || (twice == den && (q % 2 != 0))) {
        q += (num < 0) ? -1 : 1;
    }
    return static_cast<std::int64_t>(q);
}

std::int64_t Pow10(int n)
{
    std::int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

}

Currency Currency::FromDouble(double value)
{
    return Currency(static_cast<std::int64_t>(std::llround(value * Scale)));
}

std::optional<Currency> Currency::FromText(const QString& input)
{
    QString t = input.trimmed();
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    }
    if (t.startsWith(QLatin1Char('-'))) {
        // A minus inside parentheses cancels them, so "(-5)" reads as plus 5.
        negative = !negative;
        t = t.mid(1).trimmed();
    } else if (t.startsWith(QLatin1Char('+'))) {
        t = t.mid(1).trimmed();
    }
    if (t.startsWith(QLatin1Char('$')))
        t = t.mid(1).trimmed();
    if (t.isEmpty())
        return std::nullopt;

    std::int64_t whole = 0;
    std::int64_t fraction = 0; // in 1/100000, one digit beyond the scale for rounding
    int fractionDigits = 0;
    bool seenPoint = false;
    bool seenDigit = false;
    for (const QChar c : t) {
        if (c == QLatin1Char(',') && !seenPoint)
            continue;
        if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
            continue;
        }
        // isDigit also accepts digits of other scripts, for which subtracting '0' would give a
        // wrong value.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        seenDigit = true;
        const int d = c.unicode() - '0';
        if (!seenPoint) {
            // Leaves room for one more digit and for the later multiplication by Scale.
            if (whole > (std::numeric_limits<std::int64_t>::max() / Scale - 9) / 10)
                return std::nullopt;
            whole = whole * 10 + d;
        } else if (fractionDigits < 5) {
            fraction = fraction * 10 + d;
            ++fractionDigits;
        }
    }
    if (!seenDigit)
        return std::nullopt;
    while (fractionDigits < 5) {
        fraction *= 10;
        ++fractionDigits;
    }
    // The fifth digit decides the rounding, which may carry into the whole part: "1.99999" gives
    // 10000 + 9999 + 1 = 20000, that is 2.
    std::int64_t raw = whole * Scale + fraction / 10 + (fraction % 10 >= 5 ? 1 : 0);
    return Currency(negative ? -raw : raw);
}

std::optional<Currency> Currency::FromStored(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: {
        const qlonglong whole = value.toLongLong();
        if (whole > MaxWhole || whole < -MaxWhole)
            return std::nullopt;
        return FromWhole(whole);
    }
    case QMetaType::ULongLong: {
        const qulonglong whole = value.toULongLong();
        // Compared unsigned, since a value above the signed range would turn negative in a
        // qlonglong.
        if (whole > static_cast<qulonglong>(MaxWhole))
            return std::nullopt;
        return FromWhole(static_cast<std::int64_t>(whole));
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        // The limit keeps the ten-thousandths clear of 64 bits after rounding.
        if (!std::isfinite(number) || std::fabs(number) >= static_cast<double>(MaxWhole))
            return std::nullopt;
        return FromDouble(number);
    }
    case QMetaType::Bool:
        return FromWhole(value.toBool() ? -1 : 0);
    default:
        return FromText(value.toString());
    }
}

Currency Currency::HoursFromSeconds(std::int64_t seconds)
{
    // One second is 10000 / 3600, rounded to 3, or 0.0003 hours.
    return Currency(DivideHalfEven(static_cast<__int128>(seconds) * Scale, 3600));
}

Currency Currency::Rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    const std::int64_t unit = Pow10(4 - decimals);
    const std::int64_t magnitude = std::llabs(raw_);
    // Works on the magnitude so that negatives mirror positives: to two decimals 12350 becomes
    // 12400, and -12350 becomes -12400.
    const std::int64_t rounded = (magnitude + unit / 2) / unit * unit;
    return Currency(raw_ < 0 ? -rounded : rounded);
}

QString Currency::Fixed(int decimals) const
{
    const std::int64_t r = Rounded(decimals).raw_;
    const std::int64_t magnitude = std::llabs(r);
    QString text = QString::number(magnitude / Scale);
    if (decimals > 0) {
        const std::int64_t frac = (magnitude % Scale) / Pow10(4 - decimals);
        // Padding restores leading zeros: 1.05 leaves frac at 5, shown as "05".
        text += QLatin1Char('.') + QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    }
    // The sign comes from the rounded value, so -0.004 at two decimals reads "0.00" without a
    // minus.
    return r < 0 ? QLatin1Char('-') + text : text;
}

QString Currency::MoneyText() const
{
    const QString fixed = Fixed(2);
    const bool negative = fixed.startsWith(QLatin1Char('-'));
    const QString magnitude = negative ? fixed.mid(1) : fixed;
    const qsizetype point = magnitude.indexOf(QLatin1Char('.'));
    const QString text = QLatin1Char('$') + numbertext::GroupThousands(magnitude.left(point)) + magnitude.mid(point);
    return negative ? QLatin1Char('(') + text + QLatin1Char(')') : text;
}

Currency Currency::operator*(Currency o) const
{
    // Both factors carry Scale, so one is divided out: 1.5 * 0.5 is 15000 * 5000 / 10000 = 7500,
    // or 0.75.
    return Currency(DivideHalfEven(static_cast<__int128>(raw_) * o.raw_, Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.raw_ == 0)
        return Currency();
    // Scale cancels between the operands, so it is multiplied in first: 10 / 4 is 100000 * 10000 /
    // 40000 = 25000, or 2.5.
    return Currency(DivideHalfEven(static_cast<__int128>(raw_) * Scale, o.raw_));
}
