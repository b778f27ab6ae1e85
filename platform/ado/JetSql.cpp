/*
 * Lets statements and values in the engine's dialect work on SQLite. TranslateJet rewrites
 * statement text, and RegisterJetFunctions gives a connection the functions and the LOCALE
 * collation such text may use; a translated isnull( call needs that registration, or SQLite does
 * not know jet_isnull. StoredValue brings a QVariant to a form SQLite can hold, and ValueOf reads
 * a function's argument back. Dates are kept as ISO text, written by IsoDateTime and read by
 * ParseStoredDate. MaskQuoted and TranslateJet share their quoting rules through EndOfQuoted.
 */
#include "platform/ado/JetSql.h"

#include "platform/format/DateText.h"
#include "platform/format/NumberText.h"

#include <QCollator>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace ado {

namespace {

// Index just past the quoted text or bracketed name that starts at i; a doubled quote stays inside.
qsizetype EndOfQuoted(const QString& s, qsizetype i)
{
    const QChar open = s[i];
    // A bracket closes with its counterpart and has no doubled form; a quote closes with itself.
    // For 'a''b' the pair in the middle is stepped over and the result is 6, the full length.
    const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == close) {
            if (close != QLatin1Char(']') && j + 1 < s.size() && s[j + 1] == close) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return s.size();
}

bool IsQuoteStart(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[');
}

bool IsWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

qsizetype SkipSpaces(const QString& s, qsizetype i)
{
    while (i < s.size() && s[i].isSpace())
        ++i;
    return i;
}

qsizetype EndOfWord(const QString& s, qsizetype i)
{
    while (i < s.size() && IsWordChar(s[i]))
        ++i;
    return i;
}

bool WordIs(QStringView word, QLatin1StringView name)
{
    return word.compare(name, Qt::CaseInsensitive) == 0;
}

// "Delete * from" with any spacing, starting at i (the D); returns the index after "from", or -1.
qsizetype EndOfDeleteStarFrom(const QString& s, qsizetype i)
{
    qsizetype j = SkipSpaces(s, EndOfWord(s, i));
    if (j >= s.size() || s[j] != QLatin1Char('*'))
        return -1;
    j = SkipSpaces(s, j + 1);
    const qsizetype end = EndOfWord(s, j);
    return WordIs(QStringView(s).mid(j, end - j), QLatin1StringView("from")) ? end : -1;
}

// Makes a text column added by ALTER TABLE compare without regard to case: ALTER TABLE T ADD Name
// VARCHAR(50) gains COLLATE NOCASE after the length. Statements of another kind, and those that
// already contain COLLATE, come back unchanged.
QString AddNoCaseToAddedTextColumn(const QString& sql)
{
    static const QRegularExpression added(
        QStringLiteral(R"(^\s*ALTER\s+TABLE\s+(?:\[[^\]]*\]|"[^"]*"|\S+)\s+ADD\s+(?:COLUMN\s+)?(?:\[[^\]]*\]|"[^"]*"|\S+)\s+)"
                       R"((?:n?varchar|n?char|text)\b\s*(?:\(\s*\d+\s*\))?)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = added.match(sql);
    if (!m.hasMatch() || sql.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive))
        return sql;
    QString out = sql;
    out.insert(m.capturedEnd(), QLatin1String(" COLLATE NOCASE"));
    return out;
}

bool IsNumeric(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// The engine keeps dates as days since its zero date, the fraction being the time of day; its
// dates run from the year 100 to the year 9999. A number outside gives nullopt, never a date
// wrapped into range.
constexpr double kFirstDayNumber = -657434.0;  // 1/1/100
constexpr double kEndDayNumber = 2958466.0;    // the day after 12/31/9999

std::optional<QDateTime> FromDayNumber(double days)
{
    // The range must be checked before the cast below, because converting NaN or a huge double to
    // qint64 is undefined.
    if (!std::isfinite(days) || days < kFirstDayNumber || days >= kEndDayNumber)
        return std::nullopt;
    const double whole = std::floor(days);
    // Rounding to whole seconds absorbs binary error in the fraction. For 1.75 the whole part is 1
    // and 0.75 * 86400 gives 64800 seconds, 18:00 on the day after the zero date.
    const qint64 seconds = std::llround((days - whole) * 86400.0);
    return QDateTime(datetext::ZeroDate().addDays(static_cast<qint64>(whole)), QTime(0, 0)).addSecs(seconds);
}

// A value read as a date the way the engine converts its arguments: stored text, typed text or a day number.
std::optional<QDateTime> DateOf(const QVariant& v)
{
    if (IsNumeric(v))
        return FromDayNumber(v.toDouble());
    if (auto stored = ParseStoredDate(v))
        return stored;
    return datetext::Parse(v.toString());
}

QString GeneralNumber(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong)
        return QString::number(v.toLongLong());
    return QString::number(v.toDouble(), 'G', 15);
}

// The message of a number a function cannot convert; the error number 6 is keyed on its start.
const char* const kOverflow = "Overflow: the number is beyond what can be converted";

// Custom number patterns: literal text around one run of 0 # , . ("$#,##0.00", "0.00%", "#.##").
// nullopt when the number's digits do not fit in 64 bits.
std::optional<QString> FormatNumber(double value, const QString& pattern)
{
    static const QRegularExpression parts(QStringLiteral(R"(^([^0#,.]*)([0#,]*)(?:\.([0#]*))?(.*)$)"));
    const auto m = parts.match(pattern);
    const QString prefix = m.captured(1);
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    const QString suffix = m.captured(4);
    if (prefix.contains(QLatin1Char('%')) || suffix.contains(QLatin1Char('%')))
        value *= 100.0;

    const int decimals = static_cast<int>(fraction.size());
    const double scale = std::pow(10.0, decimals);
    const double scaled = std::fabs(value) * scale;
    // The limit sits just under the top of qint64, about 9.22e18. It applies after scaling, so
    // each decimal in the pattern lowers the largest accepted value by a factor of ten.
    if (!std::isfinite(scaled) || scaled >= 9.2e18)
        return std::nullopt;
    // Halves round away from zero, also when the binary value sits a hair below the half.
    double rounded = std::floor(scaled);
    // 1.005 * 100 gives 100.49999999999999; the small tolerance still takes it up to 101, so
    // "0.00" shows 1.01.
    if (scaled - rounded >= 0.5 - 1e-9)
        rounded += 1.0;
    // From here the number is counted in units of its last decimal, so a carry reaches the integer
    // part by itself: 9.999 under "0.00" is 1000 units, 1000 / 100 is 10 and 1000 % 100 is 0,
    // shown as 10.00.
    const qint64 units = static_cast<qint64>(rounded);
    const qint64 p = static_cast<qint64>(scale);

    QString integer = QString::number(units / p);
    const int minimumDigits = static_cast<int>(whole.count(QLatin1Char('0')));
    // A pattern without a 0 before the point shows no leading zero: 0.5 under "#.##" comes out as
    // .5.
    if (integer == QLatin1String("0") && minimumDigits == 0)
        integer.clear();
    integer = integer.rightJustified(minimumDigits, QLatin1Char('0'));
    if (whole.contains(QLatin1Char(',')))
        integer = numbertext::GroupThousands(integer);
    QString digits = decimals > 0 ? QString::number(units % p).rightJustified(decimals, QLatin1Char('0')) : QString();
    // Trailing zeros go until only the places marked 0 are left. Under "0.0#", 2.5 has the digits
    // 50 and one required place, so it shows 2.5.
    const qsizetype required = fraction.count(QLatin1Char('0'));
    while (digits.size() > required && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString out = integer;
    if (!digits.isEmpty() || required > 0 || (decimals == 0 && m.hasCaptured(3)))
        out += QLatin1Char('.') + digits;
    // The sign depends on the rounded units, so -0.001 under "0.00" gives 0.00 and not -0.00. It
    // stands before the prefix, as in -$5.00.
    const QString sign = value < 0 && units != 0 ? QStringLiteral("-") : QString();
    return sign + prefix + out + suffix;
}

QString NamedPattern(const QString& pattern)
{
    const QString named = pattern.trimmed().toLower();
    if (named == QLatin1String("fixed"))
        return QStringLiteral("0.00");
    if (named == QLatin1String("standard"))
        return QStringLiteral("#,##0.00");
    if (named == QLatin1String("currency"))
        return QStringLiteral("$#,##0.00");
    if (named == QLatin1String("percent"))
        return QStringLiteral("0.00%");
    return pattern;
}

void SetText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy, which it needs because utf8 is destroyed
    // when this function returns.
    sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

void JetIsNull(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // -1 matches what TranslateJet writes for True, so isnull(x) = True holds for a Null. An empty
    // text is not Null and gives 0.
    sqlite3_result_int(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? -1 : 0);
}

// The pattern decides how the value is read: none or General Number gives plain text, a 0 or #
// means a number, and the rest is taken as a date. Null gives Null whatever the pattern. Text that
// does not suit its pattern comes back as it was, while a number out of range is an error.
void JetFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const QVariant value = ValueOf(argv[0]);
    if (value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = argc > 1 ? NamedPattern(ValueOf(argv[1]).toString()) : QString();
    const QString named = pattern.trimmed().toLower();

    if (pattern.isEmpty() || named == QLatin1String("general number")) {
        if (IsNumeric(value))
            SetText(ctx, GeneralNumber(value));
        else if (const auto date = ParseStoredDate(value); date && pattern.isEmpty())
            SetText(ctx, datetext::GeneralDate(*date));
        else
            SetText(ctx, value.toString());
        return;
    }
    if (pattern.contains(QLatin1Char('0')) || pattern.contains(QLatin1Char('#'))) {
        bool ok = IsNumeric(value);
        const double number = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
        if (!ok) {
            SetText(ctx, value.toString());
            return;
        }
        if (const auto text = FormatNumber(number, pattern))
            SetText(ctx, *text);
        else
            sqlite3_result_error(ctx, kOverflow, -1);
        return;
    }
    // DateOf returns nullopt both for a number out of range and for unreadable text. This test
    // separates them, because the first must fail and the second is returned as it stands.
    if (IsNumeric(value) && !FromDayNumber(value.toDouble())) {
        sqlite3_result_error(ctx, kOverflow, -1);
        return;
    }
    const auto date = DateOf(value);
    SetText(ctx, date ? datetext::Format(*date, pattern) : value.toString());
}

void JetDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QVariant value = ValueOf(argv[1]);
    if (value.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (IsNumeric(value) && !FromDayNumber(value.toDouble())) {
        sqlite3_result_error(ctx, kOverflow, -1);
        return;
    }
    const auto date = DateOf(value);
    if (!date) {
        // Where format would hand unreadable text back, there is no number to return here, so the
        // call fails. The opening words lead NumberForGenericError to 3464.
        sqlite3_result_error(ctx, "Data type mismatch in criteria expression: DatePart needs a date", -1);
        return;
    }
    const QDate d = date->date();
    const QTime t = date->time();
    const QString interval = ValueOf(argv[0]).toString().trimmed().toLower();
    // Sunday is day 1 of the week.
    const int weekday = d.dayOfWeek() % 7 + 1;
    // Week 1 is the week holding January 1, and a new one starts each Sunday. In 2024 January 1 is
    // a Monday, so firstWeekday is 2: January 6 gives (5 + 1) / 7 + 1 = 1, and Sunday the 7th
    // gives (6 + 1) / 7 + 1 = 2.
    const int firstWeekday = QDate(d.year(), 1, 1).dayOfWeek() % 7 + 1;
    int part = 0;
    if (interval == QLatin1String("yyyy"))
        part = d.year();
    else if (interval == QLatin1String("q"))
        part = (d.month() - 1) / 3 + 1;
    else if (interval == QLatin1String("m"))
        part = d.month();
    else if (interval == QLatin1String("y"))
        part = d.dayOfYear();
    else if (interval == QLatin1String("d"))
        part = d.day();
    else if (interval == QLatin1String("w"))
        part = weekday;
    else if (interval == QLatin1String("ww"))
        part = (d.dayOfYear() - 1 + firstWeekday - 1) / 7 + 1;
    else if (interval == QLatin1String("h"))
        part = t.hour();
    else if (interval == QLatin1String("n"))
        part = t.minute();
    else if (interval == QLatin1String("s"))
        part = t.second();
    else {
        sqlite3_result_error(ctx, "Invalid procedure call: DatePart does not know this interval", -1);
        return;
    }
    sqlite3_result_int(ctx, part);
}

}

// Works in one pass from left to right and copies quoted texts and bracketed names whole, so words
// and # signs inside them are not rewritten. Outside them True and False are replaced wherever
// they stand as whole words, so a column called True keeps its name only in brackets.
QString TranslateJet(const QString& sql)
{
    QString out;
    out.reserve(sql.size() + 16);
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (IsQuoteStart(c)) {
            const qsizetype end = EndOfQuoted(sql, i);
            out += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('#')) {
            const qsizetype close = sql.indexOf(QLatin1Char('#'), i + 1);
            const auto date = close > i ? datetext::Parse(sql.mid(i + 1, close - i - 1)) : std::nullopt;
            if (date) {
                out += QLatin1Char('\'') + IsoDateTime(*date) + QLatin1Char('\'');
                i = close + 1;
            } else {
                // Without a closing # or a readable date, this one character is copied and the
                // text after it is still translated.
                out += c;
                ++i;
            }
        } else if (IsWordChar(c)) {
            const qsizetype end = EndOfWord(sql, i);
            const QStringView word = QStringView(sql).mid(i, end - i);
            // isnull is renamed only when an opening parenthesis follows, because SQLite also has
            // ISNULL as an operator after an expression: a ISNULL stays, while isnull (a) becomes
            // jet_isnull (a).
            const qsizetype afterSpaces = SkipSpaces(sql, end);
            const qsizetype deleteEnd = WordIs(word, QLatin1StringView("Delete")) ? EndOfDeleteStarFrom(sql, i) : -1;
            i = end;
            if (WordIs(word, QLatin1StringView("True")))
                out += QLatin1String("-1");
            else if (WordIs(word, QLatin1StringView("False")))
                out += QLatin1Char('0');
            else if (WordIs(word, QLatin1StringView("isnull")) && afterSpaces < sql.size() && sql[afterSpaces] == QLatin1Char('('))
                out += QLatin1String("jet_isnull");
            else if (deleteEnd > 0) {
                out += QLatin1String("DELETE FROM");
                i = deleteEnd;
            } else
                out += word;
        } else {
            out += c;
            ++i;
        }
    }
    return AddNoCaseToAddedTextColumn(out);
}

QVariant ValueOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    case SQLITE_NULL: return QVariant();
    default: return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    }
}

QVariant StoredValue(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (v.typeId()) {
    case QMetaType::Bool:
        // -1 and not 1, so that a stored flag equals the literal True once TranslateJet has
        // rewritten it.
        return QVariant(static_cast<qint64>(v.toBool() ? -1 : 0));
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return QVariant(v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QVariant(v.toDouble());
    case QMetaType::QByteArray:
        return v;
    case QMetaType::QDateTime: {
        const QString text = IsoDateTime(v.toDateTime());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case QMetaType::QDate:
        // The check is needed because IsoDateTime does none for a QDate: an invalid date would
        // leave " 00:00:00" with no day before it.
        return v.toDate().isValid() ? QVariant(IsoDateTime(v.toDate())) : QVariant();
    case QMetaType::QTime:
        return v.toTime().isValid() ? QVariant(IsoDateTime(QDateTime(datetext::ZeroDate(), v.toTime()))) : QVariant();
    default:
        return QVariant(v.toString());
    }
}

QString IsoDateTime(const QDateTime& value)
{
    // From its fields, not through the time zone: a reading the local clock skips is still
    // written as it reads, never as an empty text.
    if (!value.date().isValid() || !value.time().isValid())
        return QString();
    return value.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + value.time().toString(QStringLiteral("HH:mm:ss"));
}

QString IsoDateTime(const QDate& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(" 00:00:00");
}

std::optional<QDateTime> ParseStoredDate(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate && value.toDate().isValid())
        return QDateTime(value.toDate(), QTime(0, 0));
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?$)"));
    const auto m = iso.match(value.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that did not match give an empty text, which toInt turns into 0: "2024-03-05" is
    // midnight, and "2024-03-05 14:30" has second 0.
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only the layout of the digits; 2024-02-30 passes it and is refused here.
    if (!d.isValid() || !t.isValid())
        return std::nullopt;
    return QDateTime(d, t);
}

// Blanks the inside of quoted texts and bracketed names but keeps the length, so a position found
// in the result is valid in the original too: a = 'x y' becomes a = '   '.
QString MaskQuoted(const QString& sql)
{
    QString out = sql;
    for (qsizetype i = 0; i < sql.size();) {
        if (!IsQuoteStart(sql[i])) {
            ++i;
            continue;
        }
        const qsizetype end = EndOfQuoted(sql, i);
        for (qsizetype j = i + 1; j < end - 1; ++j)
            out[j] = QLatin1Char(' ');
        i = end;
    }
    return out;
}

namespace {

// SQLite hands the texts over as UTF-16 in the machine's byte order, so they are compared where
// they lie, without a copy per comparison.
int LocaleCompare(void* collator, int lengthA, const void* a, int lengthB, const void* b)
{
    return static_cast<QCollator*>(collator)->compare(QStringView(static_cast<const char16_t*>(a), lengthA / 2),
                                                      QStringView(static_cast<const char16_t*>(b), lengthB / 2));
}

void DeleteCollator(void* collator)
{
    delete static_cast<QCollator*>(collator);
}

} // namespace

bool RegisterJetFunctions(sqlite3* db)
{
    // The deterministic flag promises the same result for the same arguments, which lets SQLite
    // evaluate a call on constants once instead of for each row.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    // A machine set to the C locale names no language; it orders by character codes, which puts
    // every accented name after Z. Such a machine gets the common order of the Latin letters.
    const QLocale language = QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
    auto* collator = new QCollator(language);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    // SQLite deletes the collator with the connection, but not when the registration fails.
    if (sqlite3_create_collation_v2(db, "LOCALE", SQLITE_UTF16_ALIGNED, collator, LocaleCompare, DeleteCollator) != SQLITE_OK) {
        delete collator;
        return false;
    }
    // Registration belongs to one connection and must be repeated for each. format is registered
    // by argument count, and both forms reach JetFormat, which tells them apart by argc. The chain
    // stops at the first failure and returns false; what was registered before it stays.
    return sqlite3_create_function(db, "jet_isnull", 1, flags, nullptr, JetIsNull, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(db, "format", 1, flags, nullptr, JetFormat, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(db, "format", 2, flags, nullptr, JetFormat, nullptr, nullptr) == SQLITE_OK
        && sqlite3_create_function(db, "DatePart", 2, flags, nullptr, JetDatePart, nullptr, nullptr) == SQLITE_OK;
}

}
