/*
 * Supplies the utility panel's tip texts by number, one of them put together at each call and the
 * others held in a fixed table. The build stops when the administrator password macro is
 * undefined, because one tip quotes it.
 */
#include "utilitypanel/Tips.h"

#include "shared/Deployment.h"

#include <map>

#ifndef TL_ADMIN_INITIAL_PASSWORD
#error "TL_ADMIN_INITIAL_PASSWORD must name the administrator password the base database ships with"
#endif

// Tip 211 is answered before the table is consulted, since its text depends on the support contact
// read at that moment. That is why the table jumps from 210 to 212, yet each id from 202 to 218
// gives a text.
QString TipString(int id)
{
    // The support line is the deployment's, as the clock's help gives it.
    if (id == 211)
        return QStringLiteral("Need help? Call Tempolark support at ") + SupportLineText(ReadSupportContact())
            + QLatin1Char('.');
    // Built on the first call that gets this far and kept for the rest of the run, so a text that
    // may change while the program runs does not belong here. Entry 201 must start with the
    // highest id in use: adding tip 219 means changing its "218" to "219". The password macro has
    // to be a quoted literal, as QStringLiteral joins it at compile time.
    static const std::map<int, QString> table = {
        {201, QStringLiteral("218 This is the highest tip in the tip collection: tips must start at 202 ")},
        {202, QStringLiteral("The Timeclock uses the System Clock which can be set to the correct time by double ciicking "
                             "on the clock on the Windows start bar in the lower right corner of the screen")},
        {203, QStringLiteral("You can adjust the size of the time clock by dragging the cornors or edges")},
        {204, QStringLiteral("Sound effects can be turned on or off from the administration menu.")},
        {205, QStringLiteral("Any employee can print his/her time card, but only the administrator can edit it or print "
                             "reports.")},
        {206, QStringLiteral("Timeclock data (normally backed up to a floppy) can be backed up in other locations  by "
                             "using the browe button on the backup window")},
        {207, QStringLiteral("A closed pay period can be reopened by the administrator.")},
        {208, QStringLiteral("After a year is finished, the data can be deleted via the YTD Summary Report.")},
        {209, QStringLiteral("Pay periods are closed by the Final Pay Period Report. But if need can be reopened by the "
                             "administrator")},
        {210, QStringLiteral("Only employees whose hourly wage rate is greater than zero appear on the Employee List and "
                             "thus can punch in and out")},
        {212, QStringLiteral("Employee buttons can be made larger or smaller by dragging the row selector boarders up or "
                             "down.")},
        {213, QStringLiteral("New employees must be added in the Starred Row at the bottom of the grid.")},
        {214, QStringLiteral("As shipped, the Admin password is ") + QStringLiteral(TL_ADMIN_INITIAL_PASSWORD)
                  + QStringLiteral(" - the password is case sensitive and can be changed by the administrator.")},
        {215, QStringLiteral("Clicking on the blank button at the bottom of the Employee List will clear the current time "
                             "card.")},
        {216, QStringLiteral("Time clock data is reported in hours and tenths of hours not hours and minutes")},
        {217, QStringLiteral("Clicking on this tip will randomly display another tip.")},
        {218, QStringLiteral("Updates to the employee time clock may be available for download from our website")},
    };
    // An id without an entry, such as 0 or 219, ends up here and gives a null QString, not an
    // error.
    const auto it = table.find(id);
    return it == table.end() ? QString() : it->second;
}
