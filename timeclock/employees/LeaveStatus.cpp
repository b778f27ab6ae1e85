/*
 * Reads an employee's vacation and sick balances with the booked vacation from a given day, turns
 * them into text and shows it in a message box. DisplayEmpVacStatus drives the path: it checks the
 * screen and the employee, calls ReadLeaveStatus, and passes the result to LeaveStatusText. A
 * failed read ends the path before anything is shown.
 */
#include "timeclock/employees/LeaveStatus.h"

#include "platform/ado/Connection.h"
#include "platform/ado/JetSql.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/format/DateText.h"
#include "platform/trap/AdoFailure.h"
#include "timeclock/startup/DbHelpers.h"

namespace {

const QString CrLf = QStringLiteral("\r\n");

Currency HoursOf(const QVariant& v)
{
    return Currency::FromStored(v).value_or(Currency());
}

}

std::optional<LeaveStatus> ReadLeaveStatus(ado::Connection& cn, qint64 EmployeeId, const QDate& today)
{
    const auto balances = GuardedRead(
        cn, QStringLiteral("Select VacationHrsAvailable, SickHrsAvailable From Employees Where EmployeeId = ?"), {EmployeeId});
    if (!balances)
        return std::nullopt;
    LeaveStatus status;
    // An employee without a row is no failure: the balances keep their defaults and the booked
    // days are still read.
    if (!balances->Rows.isEmpty()) {
        status.Vacation = HoursOf(balances->Rows.first().value(0));
        status.Sick = HoursOf(balances->Rows.first().value(1));
    }
    const auto booked = GuardedRead(cn, BookedVacationQuery, {ado::IsoDateTime(today), EmployeeId});
    if (!booked)
        return std::nullopt;
    // A row whose time cannot be parsed is left out of the list.
    for (const QVariantList& r : booked->Rows) {
        if (const auto timeIn = ado::ParseStoredDate(r.value(0)))
            status.Booked.push_back({*timeIn, HoursOf(r.value(1))});
    }
    return status;
}

// Drops a lone zero before the decimal point: "0.5" becomes ".5" and "-0.5" becomes "-.5". In
// "10.0" the match is at position 1 without a leading minus, so it stays whole.
QString BalanceText(Currency hours)
{
    QString text = hours.Fixed(1);
    const qsizetype zero = text.indexOf(QLatin1String("0."));
    if (zero == 0 || (zero == 1 && text.startsWith(QLatin1Char('-'))))
        text.remove(zero, 1);
    return text;
}

QString LeaveStatusText(const LeaveStatus& status)
{
    QString text = QStringLiteral("Available Sick Hours: ") + BalanceText(status.Sick) + CrLf
        + QStringLiteral("Available Vacation Hours: ") + BalanceText(status.Vacation) + CrLf;
    if (status.Booked.empty())
        return text;
    text += QStringLiteral("Scheduled Vacation Hours:") + CrLf;
    for (const BookedVacation& day : status.Booked)
        text += QLatin1Char('\t') + datetext::Format(day.TimeIn, QStringLiteral("m/d/yyyy")) + QStringLiteral("  ")
            + day.Hours.Fixed(1) + CrLf;
    return text;
}

// True only once the box was shown; a refused screen or employee and a failed read both give
// false. An empty list key never equals a set card key, so it refuses too.
bool DisplayEmpVacStatus(ado::Connection& cn, const QString& ScreenMode, std::optional<qint64> cardEmployeeId,
                         std::optional<qint64> listEmployeeId, const QDate& today)
{
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("DisplayEmpVacStatus"));
    // Employees are told apart by key: two people of the same name never see each other's hours.
    if (ScreenMode != QLatin1String("TimeClock") || !cardEmployeeId || cardEmployeeId != listEmployeeId)
        return false;
    const auto status = ReadLeaveStatus(cn, *cardEmployeeId, today);
    if (!status)
        return false;
    dialogs::MsgBox(LeaveStatusText(*status), dialogs::Information, LeaveStatusTitle);
    return true;
}
