/*
 * Builds the status bar's week line and its tool tip from hour figures that arrive ready as text,
 * so nothing is calculated here. The labelled pieces are put together first, and the overtime
 * method then decides which of them are joined.
 */
#include "timeclock/clock/StatusLine.h"

StatusLine StatusLineFor(int OvertimeMethod, const HoursResult& h)
{
    const QString head = QStringLiteral("HrsThisWk:") + h.HrsThisWk + QStringLiteral("  RgHrs:") + h.RgHrs;
    // Each later piece starts with its own two blanks, so a case can leave one out without
    // upsetting the spacing.
    const QString leave = QStringLiteral("  VacHrs:") + h.VacHrs + QStringLiteral("  SickHrs:") + h.SickHrs
        + QStringLiteral("  HolidayHrs:") + h.HolidayHrs;
    const QString overtime = QStringLiteral("  OtHrs:") + h.OtHrs;
    const QString doubleTime = QStringLiteral("  DblOtHrs:") + h.DblOtHrs;
    const QString dailyTip = QStringLiteral("Total Hrs This Week, Regular Hours, Standard Overtime Hours, Double Overtime Hours, Holiday Hours");

    // OvertimeWeekly leaves out doubleTime, and OvertimeNone leaves out overtime too.
    switch (OvertimeMethod) {
    case OvertimeWeekly:
        return {QStringLiteral("Total Hrs This Week, Regular Hours, Overtime Hours, Vacation Hours, Sick Hours, Holiday Hours"),
                head + overtime + leave + QStringLiteral("    As of -->")};
    case OvertimeDaily:
        return {dailyTip, head + overtime + doubleTime + leave + QStringLiteral(" As of -->")};
    case OvertimeAlternative:
        return {dailyTip, head + overtime + doubleTime + leave + QStringLiteral("  As of -->")};
    case OvertimeNone:
        return {QStringLiteral("Total Hrs This Week, Regular Hours, Vacation Hours, Sick Hours, Holiday Hours"),
                head + leave + QStringLiteral("    As of this date -->")};
    default:
        return {std::nullopt, QString()};
    }
}
