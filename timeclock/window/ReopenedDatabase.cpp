#include "timeclock/window/frmTimeClock.h"

// What the window does once a compaction or restore replaced the database under it and start-up
// opened the one now under its name: every view shows what that database holds.

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/startup/Program.h"

#include <QAction>
#include <QTableView>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");
const QString kCrLf = QStringLiteral("\r\n");

QString NotSavedText()
{
    return QStringLiteral("The database was replaced by a compaction or restore of the Utility Panel while Tempolark was") + kCrLf
        + QStringLiteral("running, and Tempolark now works on the database under its name. What you changed here could") + kCrLf
        + QStringLiteral("not be saved to it (the message before says why); it is still on the screen: correct it or") + kCrLf
        + QStringLiteral("make the change again.");
}

const QString kReplacedTitle = QStringLiteral("Database replaced");

} // namespace

void frmTimeClock::WatchDatabaseReopened()
{
    // Told from inside a write (a punch, a card's row being saved): the views are loaded again only
    // once that write has ended, so a row being saved is not taken from under its save.
    p_.DatabaseReopened = [this] {
        if (reopenPosted_)
            return;
        reopenPosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                reopenPosted_ = false;
                ShowReopenedDatabase();
            },
            Qt::QueuedConnection);
    };
}

void frmTimeClock::ShowReopenedDatabase()
{
    trap::Guard guard(kModule, QStringLiteral("ShowReopenedDatabase"));
    SetStatusMsg(QString());
    // Its own overtime method governs pay from now on, as after a change of database.
    ReadOvertimeMethod();
    if (ScreenMode == QLatin1String("AdminEmployees")) {
        // What was typed goes to the database now under the name before the table is read from it.
        const QVariant shown = Adodc1.Key(grdTimeCard->View()->currentIndex().row());
        if (!LeaveEmployeeAdminOnClose()) {
            dialogs::MsgBox(NotSavedText(), dialogs::Exclamation, kReplacedTitle);
            return;
        }
        SetupEmployeeAdminGrid();
        for (int row = 0; shown.isValid() && row < Adodc1.rowCount(); ++row) {
            if (Adodc1.Key(row) == shown) {
                grdTimeCard->View()->setCurrentIndex(grdTimeCard->View()->model()->index(row, 0));
                DisplayEmpInfo();
                break;
            }
        }
        return;
    }
    if (ScreenMode == QLatin1String("OldPP")) {
        ReOpenClosedPP();
        return;
    }
    if (ScreenMode == QLatin1String("AdminOvtCal")) {
        ShowOvertimeMethodChosen();
        return;
    }
    if (ScreenMode != QLatin1String("TimeClock"))
        return;
    if (!TimeCardLocked && !SaveCardEdits()) {
        dialogs::MsgBox(NotSavedText(), dialogs::Exclamation, kReplacedTitle);
        return;
    }
    ReadListKeepingThePersonShown();
}

void frmTimeClock::ReadListKeepingThePersonShown()
{
    // The person is the key with the name the screen shows: a restore of an older copy may give the
    // key to someone hired since, and a punch or a card row is theirs only while both still match.
    const auto chosen = SelectedEmployeeId();
    const QString shownName = SelectedEmployee ? (*SelectedEmployee)[ListColName] : QString();
    if (SSSplitter1->PaneControl(0) == grdEmployees)
        ReadShownListAgain();
    std::optional<ListRow> again;
    for (int r = 0; chosen && r < ListRs.RowCount(); ++r) {
        if (EmployeeIdOf(ListRs.Value(r, ListColEmployeeId)) == chosen && SameName(ListRs.Value(r, ListColName), shownName)
            && shownName != AllEmployeesRow && shownName != WorkingEmployeesRow) {
            again = ListRowAt(r);
            break;
        }
    }
    if (again) {
        SelectedEmployee = again;
        EmployeeSelected();
        return;
    }
    if (chosen) {
        SetupTimeCardGrid();
        TimeCardLock();
        ForgetSelection();
    }
}
