/*
 * Gives the overtime panel its words for each calculation method and switches the method in use.
 * The two text functions are plain lookups on the method number and touch no state.
 * ChooseOvertimeMethod writes that same number to the DbVersion table through the program's shared
 * command object, and copies it to the running program only once the write has succeeded, so the
 * two stay in step.
 */
#include "timeclock/clock/OvertimeRules.h"

#include "platform/ado/Command.h"
#include "platform/trap/AdoFailure.h"
#include "timeclock/startup/Program.h"

QString OvtMethodCaption(int method)
{
    // These case numbers are also what ChooseOvertimeMethod stores in otCalcMethod, so renumbering
    // them would change the meaning of databases already written.
    switch (method) {
    case 0:
        return QStringLiteral("US Dep Of Labor (FLSA)");
    case 1:
        return QStringLiteral("CA Labor Code (Sec 510)");
    case 2:
        return QStringLiteral("CA Labor Code (Sec 511)");
    case 3:
        return QStringLiteral("Don't Calculate Overtime");
    default:
        return QString();
    }
}

std::optional<QString> OvtCalcDescription(int method)
{
    switch (method) {
    case 0:
        return QStringLiteral("The U.S. Department of Labor Fair Labor Standards Act (FLSA) "
                              "requires that most employees in the United States be paid at least the "
                              "federal minimum wage for all hour worked and overtime pay at time and "
                              "one-half the regular rate of pay for all hours worked over 40 in a workweek.");
    case 1:
        return QStringLiteral("510.  (a) Eight hours of labor constitutes a day's work. Under this section of the "
                              "California Labor Code, an employee is paid at no less than one and one-half times the "
                              "regular rate of pay for work in excess of eight hours in one workday, for work in excess "
                              "of 40 hours in any one workweek, and for the first eight hours worked on the seventh day "
                              "of work in any one workweek. Work in excess of 12 hours in one day is paid at no less "
                              "than twice the regular rate of pay, and so is work in excess of eight hours on any "
                              "seventh day of a workweek. The time clock counts every workweek from Sunday and splits "
                              "the hours worked into regular, overtime and double overtime hours.");
    case 2:
        return QStringLiteral("511.  (a) Upon the proposal of an employer, the employees of an "
                              "employer may adopt a regularly scheduled alternative workweek that "
                              "authorizes work by the affected employees for no longer than 10 hours "
                              "per day within a 40-hour workweek without the payment to the "
                              "affected employees of an overtime rate of compensation pursuant to "
                              "this section.");
    case 3:
        return QStringLiteral("This business is exempt from "
                              "the U.S. Department of Labor Fair Labor Standards Act (FLSA).  All hours "
                              "worked are considered Regular Hours. No Overtime is paid. ");
    default:
        return std::nullopt;
    }
}

bool ChooseOvertimeMethod(Program& p, int method)
{
    trap::Guard guard(QStringLiteral("frmTimeClock"), QStringLiteral("optOvtMethod_Click"), {method});
    // With a count of 4, method 3 passes while -1 and 4 return here, before the shared command is
    // touched.
    if (method < 0 || method >= OvertimeMethodCount)
        return false;
    // The command belongs to the program and outlives this call, so its connection, type and text
    // are all set here before it runs.
    ado::Command& cmd = *p.vmAdoCmd;
    cmd.SetActiveConnection(p.VmAdoCn.get());
    cmd.SetCommandType(ado::Command::adCmdText);
    // There is no Where clause: each row of DbVersion gets the method, which Execute binds to the
    // placeholder.
    cmd.SetCommandText(QStringLiteral("Update DbVersion set otCalcMethod = ?"));
    // Declared outside both lambdas because the first fills it and the second hands it to the
    // trap. Each path that returns false must set it first, or the trap would be given an empty
    // failure.
    trap::Failure failure;
    const bool stored = trap::Attempt(
        [&] {
            if (!cmd.Execute({method})) {
                failure = trap::FailureFrom<ado::Error>::Of(cmd.LastError());
                return false;
            }
            // An Update that matches no row is still a success in SQL, so the count has to be
            // checked as well.
            if (cmd.RecordsAffected() == 0) {
                failure = {3000, QStringLiteral("The database has no version row to hold the overtime method."), cmd.CommandText()};
                return false;
            }
            return true;
        },
        [&] { return failure; });
    // Assigning before the outcome is known would leave the program calculating by a method the
    // database does not hold.
    if (stored)
        p.OvertimeMethod = method;
    return stored;
}
