#pragma once

#include <QString>
#include <QVariant>

#include <compare>
#include <cstdint>
#include <optional>

// Hours and money as a signed count of ten-thousandths, so pay arithmetic is exact.
// Texts are made only at the end and never follow the machine's locale.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    // The largest whole number a Currency holds (about 922 trillion), either way from zero.
    static constexpr std::int64_t MaxWhole = INT64_MAX / Scale;

    constexpr Currency() = default;
    static constexpr Currency FromRaw(std::int64_t tenThousandths) { return Currency(tenThousandths); }
    static constexpr Currency FromWhole(std::int64_t units) { return Currency(units * Scale); }
    // Rounds half away from zero to four decimals.
    static Currency FromDouble(double value);
    // Accepts "12", "-3.5", "1,234.5678", "$12.00", "(4.25)" and rounds to four decimals; nullopt
    // otherwise, and for a number beyond what a Currency holds.
    static std::optional<Currency> FromText(const QString& text);
    // A stored value: integer, real or numeric text; Null, non-numbers and numbers beyond what a
    // Currency holds give nullopt (a failed read, never a wrapped number).
    static std::optional<Currency> FromStored(const QVariant& value);
    // Whole seconds as hours, rounded to four decimals.
    static Currency HoursFromSeconds(std::int64_t seconds);

    constexpr std::int64_t Raw() const { return raw_; }
    double ToDouble() const { return static_cast<double>(raw_) / Scale; }
    // The value to store in the database: a real with at most four decimals.
    QVariant ToStored() const { return QVariant(ToDouble()); }
    // Rounded half away from zero to the given number of decimals (0 to 4).
    Currency Rounded(int decimals) const;

    // Fixed-point text with a '.' decimal sign: Fixed(2) is the "0.00" form.
    QString Fixed(int decimals) const;
    // The money form: "$1,234.56", negatives in parentheses "($1,234.56)".
    QString MoneyText() const;

    constexpr bool IsZero() const { return raw_ == 0; }
    constexpr Currency operator-() const { return Currency(-raw_); }
    constexpr Currency operator+(Currency o) const { return Currency(raw_ + o.raw_); }
    constexpr Currency operator-(Currency o) const { return Currency(raw_ - o.raw_); }
    Currency& operator+=(Currency o) { raw_ += o.raw_; return *this; }
    Currency& operator-=(Currency o) { raw_ -= o.raw_; return *this; }
    // Products and quotients are rounded half to even to four decimals, as a currency type does.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    constexpr Currency operator*(std::int64_t n) const { return Currency(raw_ * n); }
    constexpr auto operator<=>(const Currency&) const = default;

private:
    constexpr explicit Currency(std::int64_t raw) : raw_(raw) { }
    std::int64_t raw_ = 0;
};
