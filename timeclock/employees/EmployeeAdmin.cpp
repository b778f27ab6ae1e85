/*
 * Checks, converts, stores and displays the values of the employee editor and the employee table.
 * Box texts go through CheckEmpAdminBoxes to become values, ChangedBoxes tells which of them were
 * edited, and StoreEmpInfo writes just those columns; ReadEmpInfo brings them back as box text.
 * Table cells have a parallel path, in which EmployeeCellKindOf decides how a column is parsed,
 * shown, edited and refused. The functions keep no state of their own, and database errors are
 * copied to the caller's optional error pointer.
 */
#include "timeclock/employees/EmployeeAdmin.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/ado/Transaction.h"
#include "platform/ado/JetSql.h"
#include "platform/format/DateText.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/TypedTime.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace {

QString Text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

void SetError(ado::Error* out, const ado::Error& e)
{
    if (out)
        *out = e;
}

bool HasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString NotANumber(const QString& caption, const QString& text)
{
    return caption + QStringLiteral(" must be a number such as 40 or 12.5; \"") + text
        + QStringLiteral("\" is not. Please correct it.");
}

}

std::optional<Currency> BoxNumber(const QString& text)
{
    // Leading zeros are matched outside the nine-digit group, so "000123456789" still fits. The
    // pattern alone would also accept "" and ".", which is why HasDigit is asked as well.
    static const QRegularExpression plain(QStringLiteral(R"(^0*(\d{0,9})(\.\d*)?$)"));
    const QString t = text.trimmed();
    if (!HasDigit(t) || !plain.match(t).hasMatch())
        return std::nullopt;
    return Currency::FromText(t);
}

Currency LeadingNumber(const QString& text)
{
    // The pattern can match nothing at all, so a capture exists for every text. It takes no sign,
    // so "-5" reads as an empty capture and ends up as 0.
    static const QRegularExpression leading(QStringLiteral(R"(^\s*(\d*(?:\.\d*)?))"));
    QString digits = leading.match(text).captured(1);
    // Beyond nine whole digits the value is past every limit it is compared with.
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? digits : digits.left(point);
    // Zeros in front must go before the digits are counted, or "0000000024" would pass for a
    // ten-digit number and be read as 999999999 instead of 24.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 9)
        return Currency::FromWhole(999999999);
    if (!HasDigit(digits))
        return {};
    return Currency::FromText(digits).value_or(Currency());
}

QString CapHrsPerDay(const QString& text)
{
    // "24.5" becomes "24", while "24" is left alone because only a larger number is replaced. A
    // text such as "x30" also stays, since its leading number is 0.
    return LeadingNumber(text) > MaxHrsPerDay ? QStringLiteral("24") : text;
}

bool IsEmpAdminBoxChar(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.');
}

QString HeldToEmpAdminBoxChars(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (IsEmpAdminBoxChar(c))
            out.append(c);
    }
    return out;
}

EmpAdminCheck CheckEmpAdminBoxes(const EmpAdminBoxes& boxes)
{
    struct Box {
        int index;
        QString text;
        QString blank;
        QString caption;
    };
    const Box numbers[] = {
        {BoxVacation, boxes.Vacation.trimmed(), QStringLiteral("0"), QStringLiteral("Vacation Hrs Available")},
        {BoxSick, boxes.Sick.trimmed(), QStringLiteral("0"), QStringLiteral("Sick Hours Available")},
        {BoxHrsPerDay, boxes.HrsPerDay.trimmed(), QStringLiteral("8"), QStringLiteral("Hours per Day")},
    };
    // Indexed by the box constants, so the three number boxes must keep the indexes 0 to 2; a
    // number box with a higher index would write past the end.
    Currency read[3];
    for (const Box& b : numbers) {
        // The blank's default is used only for parsing; a refusal quotes the text of the box
        // itself. The first box that fails ends the check, so a single message is reported at a
        // time.
        const auto n = BoxNumber(b.text.isEmpty() ? b.blank : b.text);
        if (!n)
            return {std::nullopt, b.index, NotANumber(b.caption, b.text)};
        read[b.index] = *n;
    }
    const QString password = boxes.Password.trimmed();
    // The length is counted after trimming: ten characters with blanks around them pass, eleven
    // are refused and not cut.
    if (password.size() > EmpPwdMaxLength)
        return {std::nullopt, BoxPassword,
                QStringLiteral("The password may hold at most %1 characters.").arg(EmpPwdMaxLength)};
    EmpAdminValues v;
    v.VacationHrsAvailable = read[BoxVacation];
    v.SickHrsAvailable = read[BoxSick];
    v.HrsPerDay = std::min(read[BoxHrsPerDay], MaxHrsPerDay);
    v.EmpPwd = password;
    return {v, -1, {}};
}

EmpAdminChanges ChangedBoxes(const EmpAdminBoxes& filled, const EmpAdminBoxes& now)
{
    const auto differs = [](const QString& a, const QString& b) { return a.trimmed() != b.trimmed(); };
    // The values are matched to the members of EmpAdminChanges by position. All are bool, so a
    // changed order in the struct would still compile and mark the wrong columns.
    return {differs(filled.Vacation, now.Vacation), differs(filled.Sick, now.Sick), differs(filled.HrsPerDay, now.HrsPerDay),
            differs(filled.Password, now.Password)};
}

bool StoreEmpInfo(ado::Connection& VmAdoCn, const QString& EmployeeId, const EmpAdminValues& values, ado::Error* error,
                  const EmpAdminChanges& which)
{
    const auto id = EmployeeIdOf(EmployeeId);
    // Without a changed box the SET list would be empty and the statement malformed, so this
    // returns success before any SQL is built.
    if (!id || !which.Any())
        return true;
    QStringList set;
    QVariantList params;
    // Each call adds a placeholder and its parameter together, which keeps the two lists in step
    // whichever boxes changed.
    const auto add = [&](bool changed, const char* column, const QVariant& value) {
        if (!changed)
            return;
        set << QStringLiteral("%1 = ?").arg(QLatin1String(column));
        params << value;
    };
    add(which.Vacation, "VacationHrsAvailable", values.VacationHrsAvailable.ToStored());
    add(which.Sick, "SickHrsAvailable", values.SickHrsAvailable.ToStored());
    add(which.Password, "EmpPwd", values.EmpPwd);
    add(which.HrsPerDay, "HrsPerDay", values.HrsPerDay.ToStored());
    // The id goes in last because its placeholder is the last one. With Vacation and HrsPerDay
    // changed, the statement has three placeholders: the two values, then the id.
    params << *id;
    const bool ok = VmAdoCn.Execute(
        QStringLiteral("UPDATE Employees SET %1 Where EmployeeId = ?").arg(set.join(QStringLiteral(", "))), params);
    if (!ok)
        SetError(error, VmAdoCn.LastError());
    return ok;
}

QString BoxText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const auto n = Currency::FromStored(stored);
    if (!n)
        return stored.toString();
    // For 40 the text goes from "40.0000" to "40." and then "40"; 12.5 ends as "12.5". The point
    // stops the removal of zeros, so the zero of 40 itself is kept.
    QString t = n->Fixed(4);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString WageCellText(const QVariant& Wage)
{
    if (Wage.isNull())
        return {};
    const auto wage = Currency::FromStored(Wage);
    if (!wage)
        return Wage.toString();
    // The amount is negated before formatting so that the minus sign stands ahead of the dollar
    // sign: -1 gives "-$1.00" and not "$-1.00".
    return *wage < Currency() ? QStringLiteral("-$") + (-*wage).Fixed(2) : QStringLiteral("$") + wage->Fixed(2);
}

EmployeeCellKind EmployeeCellKindOf(const QString& column)
{
    if (column.compare(QLatin1String("Wage"), Qt::CaseInsensitive) == 0)
        return EmployeeCellKind::Money;
    if (column.compare(QLatin1String("Birthdate"), Qt::CaseInsensitive) == 0
        || column.compare(QLatin1String("DateHired"), Qt::CaseInsensitive) == 0)
        return EmployeeCellKind::Date;
    return EmployeeCellKind::Text;
}

std::optional<QVariant> EmployeeCellValue(const QString& column, const QString& typed)
{
    const EmployeeCellKind kind = EmployeeCellKindOf(column);
    // Text columns leave before the trimming and the blank test, so their outer blanks are kept
    // and an emptied cell stores an empty string, not Null.
    if (kind == EmployeeCellKind::Text)
        return QVariant(typed);
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return QVariant();
    if (kind == EmployeeCellKind::Money) {
        // The first alternative needs a digit before the point, the second allows ".5". "$12.50"
        // and "-$1" match; "1,200", "1234567890" and "12.34567" do not, because of the comma, the
        // tenth digit and the fifth decimal.
        static const QRegularExpression money(QStringLiteral(R"(^-?\$?\d{1,9}(\.\d{0,4})?$|^-?\$?\.\d{1,4}$)"));
        if (!money.match(t).hasMatch())
            return std::nullopt;
        const auto value = Currency::FromText(t);
        return value ? std::optional<QVariant>(value->ToStored()) : std::nullopt;
    }
    // Normalizing first lets "3-7-1980" be read as "3/7/1980". Any time of day in the parsed value
    // is dropped below, where only its date is stored.
    const auto date = datetext::ParseDated(NormalizeTypedTime(t));
    if (!date)
        return std::nullopt;
    return QVariant(ado::IsoDateTime(date->date()));
}

QString EmployeeCellText(const QString& column, const QVariant& stored)
{
    switch (EmployeeCellKindOf(column)) {
    case EmployeeCellKind::Money:
        return WageCellText(stored);
    case EmployeeCellKind::Date: {
        if (stored.isNull() || stored.toString().trimmed().isEmpty())
            return {};
        const auto date = datetext::FromVariant(stored);
        // A stored text that is no date is shown unchanged, so the person can see what the row
        // holds.
        return date ? datetext::ShortDate(date->date()) : stored.toString();
    }
    case EmployeeCellKind::Text:
        break;
    }
    return Text(stored);
}

QString EmployeeCellEditText(const QString& column, const QVariant& stored)
{
    if (EmployeeCellKindOf(column) == EmployeeCellKind::Money) {
        const auto value = Currency::FromStored(stored);
        if (!value)
            return {};
        // The editor opens with up to four decimals although the table shows two: a wage of
        // 12.3456 opens as "12.3456", so accepting it untouched does not lose the last digits.
        QString text = value->Fixed(4);
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
        return text;
    }
    return EmployeeCellText(column, stored);
}

QString EmployeeCellRefusalText(const QString& column, const QString& typed)
{
    if (EmployeeCellKindOf(column) == EmployeeCellKind::Money)
        return QStringLiteral("The %1 must be an amount such as 12.50, of at most nine digits before the point; \"%2\" is "
                              "not. The cell keeps what it held.")
            .arg(column, typed);
    // Every column that is not money gets the date wording. Text columns do not need their own,
    // since EmployeeCellValue refuses nothing typed into them.
    return QStringLiteral("The %1 must be a date such as 3/7/1980; \"%2\" is not. The cell keeps what it held.")
        .arg(column, typed);
}

std::optional<EmpInfo> ReadEmpInfo(ado::Connection& VmAdoCn, const QString& EmployeeId, ado::Error* error)
{
    const auto id = EmployeeIdOf(EmployeeId);
    if (!id)
        return std::nullopt;
    ado::Recordset rs;
    if (!rs.Open(QStringLiteral("Select VacationHrsAvailable, SickHrsAvailable, EmpPwd, HrsPerDay from employees "
                                "where EmployeeId = ?"),
                 VmAdoCn, ado::Recordset::adOpenStatic, ado::Recordset::adLockReadOnly, {*id})) {
        SetError(error, rs.LastError());
        return std::nullopt;
    }
    // A missing row leaves `error` untouched, and so does an id that does not convert; only a
    // failed read fills it. A caller that wants to tell them apart must pass in a clear error.
    if (rs.Eof())
        return std::nullopt;
    EmpInfo info;
    info.Vacation = BoxText(rs.Field(QStringLiteral("VacationHrsAvailable")));
    info.Sick = BoxText(rs.Field(QStringLiteral("SickHrsAvailable")));
    info.HrsPerDay = BoxText(rs.Field(QStringLiteral("HrsPerDay")));
    info.EmpPwd = Text(rs.Field(QStringLiteral("EmpPwd")));
    return info;
}

QString EmpFullName(const QVariant& FirstName, const QVariant& MI, const QVariant& LastName)
{
    QString name = Text(FirstName) + QLatin1Char(' ');
    const QString mi = Text(MI);
    if (!mi.isEmpty())
        name += mi + QLatin1Char(' ');
    return name + Text(LastName);
}

QString EmpVacationLegend(const QVariant& FirstName)
{
    return Text(FirstName) + QStringLiteral("'s Vacation Days");
}

QString EmployedForText(const QVariant& DateHired, const QDateTime& now)
{
    if (DateHired.isNull() || (DateHired.typeId() == QMetaType::QString && DateHired.toString().trimmed().isEmpty()))
        return {};
    const auto hired = datetext::FromVariant(DateHired);
    if (!hired)
        return {};
    const QDate from = hired->date();
    const QDate to = now.date();
    // Only year and month count, not the day: hired on 20 March 2022 and seen on 1 June 2026 gives
    // 4 * 12 + 3 = 51 months, shown as 4.25. Hired on the 31st, an employee has a full month the
    // next day.
    const int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    return QStringLiteral("Employed for: ") + QString::number(months / 12.0, 'f', 2) + QStringLiteral(" Yrs");
}

bool DeleteEmployeeWithSessions(ado::Connection& VmAdoCn, qint64 EmployeeId, ado::Error* error, const std::optional<QString>& readName)
{
    ado::Transaction transaction(VmAdoCn, true);
    // The chain stops at the first step that fails, so a changed name prevents both deletes and a
    // failed delete prevents the commit. Without `readName` the name is not compared.
    const bool ok = transaction.IsActive()
        && (!readName || StillUnderTheNameRead(VmAdoCn, EmployeeId, *readName, QStringLiteral("deleted")))
        && VmAdoCn.Execute(QStringLiteral("Delete * from timeclock where employeeid = ?"), {EmployeeId})
        && VmAdoCn.Execute(QStringLiteral("Delete from Employees where EmployeeId = ?"), {EmployeeId})
        && transaction.Commit();
    if (!ok) {
        // The error is copied before the rollback, which works on the same connection and could
        // replace it.
        const ado::Error why = VmAdoCn.LastError();
        transaction.Rollback();
        SetError(error, why);
    }
    return ok;
}

QString EmployeeDeleteText()
{
    return QStringLiteral("This will effect the Summary Report because all of \r\n"
                          "this employees hours will also be deleted from the timeclock.\r\n"
                          "\r\n"
                          "This employee can be removed from the active employee list\r\n"
                          "(thus preventing him/her from punching in and out) by changing \r\n"
                          "the hourly wage rate to a negative number.\r\n"
                          "\r\n"
                          "Do you Really want to Permanently delete this employee?");
}
