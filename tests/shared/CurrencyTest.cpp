/*
 * Pins down Currency, a number kept as a count of ten-thousandths, so that 12345 means 1.2345. The
 * tests go from count to text, from typed or stored values back to a count, and through
 * arithmetic. A value that cannot be read gives an empty optional. Rounding depends on the
 * operation: formatting sends halves away from zero, multiplication to the even neighbour.
 */
#include "shared/Currency.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

TEST(Currency, TextsAreFixedAndLocaleFree)
{
    struct Case {
        std::int64_t raw;
        const char* fixed2;
        const char* money;
    };
    // The sign is kept after rounding: -50 is -0.005 and becomes -0.01, in brackets as money. 49
    // is 0.0049 and falls to zero.
    const Case cases[] = {
        {0, "0.00", "$0.00"},
        {12345, "1.23", "$1.23"},
        {12350, "1.24", "$1.24"},          // half away from zero
        {-12350, "-1.24", "($1.24)"},
        {12345678900, "1234567.89", "$1,234,567.89"},
        {-50, "-0.01", "($0.01)"},
        {49, "0.00", "$0.00"},
        {9999999, "1000.00", "$1,000.00"},
    };
    for (const auto& c : cases) {
        const Currency v = Currency::FromRaw(c.raw);
        EXPECT_EQ(v.Fixed(2), QString::fromLatin1(c.fixed2)) << c.raw;
        EXPECT_EQ(v.MoneyText(), QString::fromLatin1(c.money)) << c.raw;
    }
}

TEST(Currency, ReadsTypedAndStoredValues)
{
    struct Case {
        const char* text;
        std::optional<std::int64_t> raw;
    };
    // A fifth decimal is rounded, not refused: 0.00005 becomes one ten-thousandth and 0.00004
    // becomes zero.
    const Case cases[] = {
        {"12", 120000}, {"-3.5", -35000}, {"1,234.5678", 12345678}, {"$12.00", 120000},
        {"(4.25)", -42500}, {"0.00005", 1}, {"0.00004", 0}, {" 7.25 ", 72500},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1.2.3", std::nullopt}, {"12a", std::nullopt},
        {"-", std::nullopt}, {"1e5", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto v = Currency::FromText(QString::fromLatin1(c.text));
        // Must stop the test on a mismatch, since the lines below read both optionals.
        ASSERT_EQ(v.has_value(), c.raw.has_value()) << c.text;
        if (v) {
            EXPECT_EQ(v->Raw(), *c.raw) << c.text;
        }
    }
    EXPECT_EQ(Currency::FromStored(QVariant(qint64(8)))->Raw(), 80000);
    EXPECT_EQ(Currency::FromStored(QVariant(7.1234))->Raw(), 71234);
    // The double sum lies slightly above 0.3; rounding to four decimals removes the excess.
    EXPECT_EQ(Currency::FromStored(QVariant(0.1 + 0.2))->Raw(), 3000);
    EXPECT_EQ(Currency::FromStored(QVariant(QStringLiteral("2.5")))->Raw(), 25000);
    EXPECT_FALSE(Currency::FromStored(QVariant()).has_value());
    // A null that still carries the string type must count as no value too, not as a text or a
    // zero.
    EXPECT_FALSE(Currency::FromStored(QVariant(QMetaType(QMetaType::QString))).has_value());
}

// A value beyond 64 bits of ten-thousandths is a failed read, never a number wrapped past zero.
TEST(Currency, RefusesValuesItCannotHold)
{
    // The bound applies after scaling: 1000000000000000 fits 64 bits, but times 10000 it is 10^19,
    // above the limit of about 9.22 * 10^18.
    const QVariant refused[] = {
        QVariant(qint64(1000000000000000)), QVariant(qint64(-1000000000000000)), QVariant(qint64(INT64_MAX)),
        QVariant(quint64(UINT64_MAX)),      QVariant(1e15),                      QVariant(-1e300),
        QVariant(std::numeric_limits<double>::infinity()), QVariant(std::numeric_limits<double>::quiet_NaN()),
        QVariant(QStringLiteral("1000000000000000")), QVariant(QStringLiteral("922337203685477.9999")),
    };
    for (const QVariant& v : refused)
        EXPECT_FALSE(Currency::FromStored(v).has_value()) << v.toString().toStdString();
    EXPECT_EQ(Currency::FromStored(QVariant(qint64(Currency::MaxWhole)))->Raw(), Currency::MaxWhole * Currency::Scale);
    EXPECT_EQ(Currency::FromStored(QVariant(qint64(-Currency::MaxWhole)))->Raw(), -Currency::MaxWhole * Currency::Scale);
    // The fifth decimal carries through all four nines to 922337203685470.0000, and the result
    // still fits.
    EXPECT_EQ(Currency::FromText(QStringLiteral("922337203685469.99995")), Currency::FromRaw(9223372036854700000));
    EXPECT_EQ(Currency::FromStored(QVariant(123456789012.5))->Raw(), 1234567890125000);
}

TEST(Currency, ArithmeticIsExact)
{
    // A tenth of an hour a thousand times is exactly one hundred hours; doubles would drift.
    Currency sum;
    // 1000 is a tenth, so a thousand of them make a count of 1000000, which is 100.
    for (int i = 0; i < 1000; ++i)
        sum += Currency::FromRaw(1000);
    EXPECT_EQ(sum, Currency::FromWhole(100));

    // The product of two counts is scaled twice and is divided by 10000 once: 85000 * 125000 /
    // 10000 = 1062500.
    EXPECT_EQ((Currency::FromRaw(85000) * Currency::FromRaw(125000)).Raw(), 1062500); // 8.5 h at 12.50
    EXPECT_EQ((Currency::FromRaw(1) * Currency::FromRaw(5000)).Raw(), 0);            // 0.00005 -> even 0
    EXPECT_EQ((Currency::FromRaw(3) * Currency::FromRaw(5000)).Raw(), 2);            // 0.00015 -> even 2
    // The quotient 3333.33.. is rounded to a whole count.
    EXPECT_EQ((Currency::FromWhole(1) / Currency::FromWhole(3)).Raw(), 3333);
    EXPECT_EQ(Currency::HoursFromSeconds(30600).Raw(), 85000); // 8:30
    EXPECT_EQ(Currency::HoursFromSeconds(1).Raw(), 3);          // 0.000277.. -> 0.0003
    EXPECT_EQ(Currency::HoursFromSeconds(-1800).Raw(), -5000);
    EXPECT_EQ(Currency::HoursFromSeconds(-2400).Raw(), -6667); // a 40-minute break: -0.6666.. -> -0.6667
    EXPECT_EQ(Currency::HoursFromSeconds(-1).Raw(), -3);
    EXPECT_LT(Currency::FromWhole(-1), Currency());
}
