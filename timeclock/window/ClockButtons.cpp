#include "timeclock/window/frmTimeClock.h"

// The clock's events: a click on a list row, the three clock buttons, and the wiring of the time
// clock's controls.

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/OnePress.h"
#include "platform/widgets/StatusBar.h"
#include "timeclock/payroll/ClosedPeriods.h"
#include "timeclock/reports/PrintTimeCard.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/window/MaintenanceMenu.h"
#include "timeclock/window/TimeCardEvents.h"
#include "timeclock/window/TimeCardPainter.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");

} // namespace

void frmTimeClock::ConnectTimeClock()
{
    CardPainter = new TimeCardPainter(this);
    CardPainter->setObjectName(QStringLiteral("CardPainter"));
    CardPainter->Locked = [this] { return TimeCardLocked; };
    grdTimeCard->View()->setItemDelegate(CardPainter);

    connect(grdEmployees, &widgets::DataGrid::ButtonClick, this, &frmTimeClock::grdEmployees_ButtonClick);
    for (int i = 0; i < static_cast<int>(cmdTimeClock.size()); ++i) {
        // A double click would act twice: the punch button would punch out and in again at the
        // same second, the lock button unlock and lock again.
        widgets::TakeOnePressPerDoubleClick(cmdTimeClock[i]);
        connect(cmdTimeClock[i], &QPushButton::clicked, this, [this, i] { cmdTimeClock_Click(i); });
    }
    for (int i = 0; i < static_cast<int>(optOvtMethod.size()); ++i)
        connect(optOvtMethod[i], &QRadioButton::clicked, this, [this, i] { optOvtMethod_Click(i); });
    for (int i = 0; i < static_cast<int>(cmdOvtMethod.size()); ++i)
        connect(cmdOvtMethod[i], &QPushButton::clicked, this, [this, i] { cmdOvtMethod_Click(i); });
    ConnectMenuEntry(mnuAdminWhosPunchedIn, this, [this] { mnuAdminWhosPunchedIn_Click(); });
    ConnectMenuEntry(mnuAdminOvtCal, this, [this] { mnuAdminOvtCal_Click(); });
}

void frmTimeClock::ConnectCardEvents()
{
    grdTimeCardEvents->SelectedEmployeeId = [this] { return SelectedEmployeeId(); };
    grdTimeCardEvents->SelectedEmployeeName = [this] { return SelectedEmployee ? (*SelectedEmployee)[ListColName] : QString(); };
    grdTimeCardEvents->EmployeeSelected = [this] { EmployeeSelected(); };
}

void frmTimeClock::grdEmployees_ButtonClick(int row, int ColIndex)
{
    trap::Guard guard(kModule, QStringLiteral("grdEmployees_ButtonClick"), {row, ColIndex});
    if (!SaveCardEdits())
        return;
    // The row is read before anything rebuilds the list it stands in.
    const ListRow clicked = ListRowAt(row);

    if (mnuSoundOn->isChecked())
        p_.PlaySound(QStringLiteral("ListBar"));
    ReSetCntrlPositions();

    if (ScreenMode == QLatin1String("OldPP")) {
        const ReopenChoice choice = DecideReopenClick(clicked);
        const QDate day = choice.PpEnds.date();
        // The question names every period the reopen takes with it; the reopen looks again, as
        // another clock may close or reopen a period meanwhile, and changes nothing then.
        const auto together = choice.IsPeriod ? PeriodsReopenedTogether(*p_.VmAdoCn, day) : std::nullopt;
        if (together
            && dialogs::MsgBox(ReopenQuestion(day, *together), dialogs::YesNo | dialogs::DefaultButton1, ReopenConfirmTitle) == dialogs::Yes) {
            const ReopenOutcome reopened = ReopenPayPeriod(*p_.VmAdoCn, day, *together);
            if (reopened.Changed)
                dialogs::MsgBox(ReopenChangedText(day, reopened.Periods), dialogs::OkOnly | dialogs::Exclamation, ReopenRefusedTitle);
            else if (reopened.Ok) {
                // An export a stopped Final Report of a period just reopened left pending is judged
                // now, while that period is open: thrown away, it can never be finished beside the
                // rerun's export by a later close of the same rows.
                FinishExportsLeftPending();
                // A failed reopen has been reported; it is never followed by the reminder of a done one.
                dialogs::MsgBox(ReopenDoneText, dialogs::OkOnly | dialogs::Information, ReopenDoneTitle);
            }
        }
        ShowAllEmployeesAndEmptyCard();
        return;
    }
    if (ScreenMode == QLatin1String("Query")) {
        // A name chosen beside the query's rows leaves the query view wholly, box and tick
        // included, for the clock view the name belongs to.
        CloseQueryBox(*this);
        SetupTimeCardGrid();
        TimeCardLock();
        // A statement or an edit in the box may have renamed, hidden or removed the people the list
        // beside it names, or changed their passwords: the list is read again, and the row clicked
        // is taken only where it still stands as it was clicked. Otherwise the list read anew shows
        // who to choose.
        ReadShownListAgain();
        bool stillListed = false;
        for (int r = 0; r < ListRs.RowCount() && !stillListed; ++r)
            stillListed = ListRowAt(r) == clicked;
        if (!stillListed)
            return;
    }
    if (ScreenMode != QLatin1String("TimeClock"))
        return;

    switch (DecideListClick(clicked, SelectedEmployeeId(), TimeCardLocked)) {
    case ListClick::ShowAllEmployees:
        SetupEmployeeGrid();
        DisableTimeCard();
        break;
    case ListClick::ShowWorkingEmployees:
        SetupPunchedInGrid();
        DisableTimeCard();
        break;
    case ListClick::CloseCard:
        DisableTimeCard();
        if (mnuAdminWhosPunchedIn->isChecked())
            SetupPunchedInGrid();
        break;
    case ListClick::AskPassword:
        if (IsEmpPwdOk(p_, clicked[ListColPassword], clicked[ListColName], Hooks())) {
            SelectedEmployee = clicked;
            EmployeeSelected();
        } else {
            if (grdEmployees->Caption() == AllEmployeesCaption)
                SetupEmployeeGrid();
            else
                SetupPunchedInGrid();
            DisableTimeCard();
        }
        break;
    case ListClick::Select:
        SelectedEmployee = clicked;
        EmployeeSelected();
        break;
    }
}

ListRow frmTimeClock::ListRowAt(int row) const
{
    ListRow cells;
    for (int c = 0; c < static_cast<int>(cells.size()); ++c)
        cells[static_cast<std::size_t>(c)] = ListRs.Value(row, c);
    return cells;
}

void frmTimeClock::cmdTimeClock_Click(int Index)
{
    trap::Guard guard(kModule, QStringLiteral("cmdTimeClock_Click"), {Index});
    // The punch, the login and the printout let window events through while they work: a press
    // reached meanwhile would act on a card that does not show the first one yet.
    if (SuppressHover || clockButtonActing_ || !SaveCardEdits())
        return;
    clockButtonActing_ = true;
    const auto acted = qScopeGuard([this] { clockButtonActing_ = false; });
    const bool timeClock = ScreenMode == QLatin1String("TimeClock");
    if (!SelectedEmployee) {
        if (timeClock && !TimeCardLocked)
            TimeCardLock();
        return;
    }
    const auto click = [this] {
        if (mnuSoundOn->isChecked())
            p_.PlaySound(p_.ClickSound);
    };
    switch (Index) {
    case 0:
        // An unlocked card is being corrected: a punch landing in the middle of it would add or
        // close a row the correction does not know of.
        if (timeClock && TimeCardLocked) {
            click();
            PunchClock();
        }
        break;
    case 1:
        click();
        if (timeClock) {
            if (TimeCardLocked) {
                TimeCardUnLock();
            } else {
                TimeCardLock();
                // The corrections stand in the database now: the card shows them as a new choice
                // of the name would, rows in time order under the week line they make.
                EmployeeSelected();
            }
        }
        break;
    case 2:
        click();
        if (timeClock)
            PrintTimeCard();
        break;
    default:
        break;
    }
}

void frmTimeClock::PunchClock()
{
    trap::Guard guard(kModule, QStringLiteral("PunchClock"));
    const auto id = SelectedEmployeeId();
    if (!id)
        return;
    grdTimeCard->setVisible(false);
    const PunchResult r = ::PunchClock(p_, *id, (*SelectedEmployee)[ListColName]);
    grdTimeCard->setVisible(true);
    if (!r.Ok && IsNotThePersonShown(r.Error)) {
        // Their card is not to stay open for another press: the list shows who the database holds.
        ReadListKeepingThePersonShown();
        return;
    }
    EmployeeSelected();
    // The working list names who is at work: one who punched out leaves it, one who punched in joins it.
    if (mnuAdminWhosPunchedIn->isChecked())
        SetupPunchedInGrid();
}

void frmTimeClock::PrintTimeCard()
{
    trap::Guard guard(kModule, QStringLiteral("PrintTimeCard"));
    const auto id = SelectedEmployeeId();
    if (!id)
        return;
    const PrintTimeCardResult r =
        ::PrintTimeCard(*Printing, *p_.VmAdoCn, *id, (*SelectedEmployee)[ListColName], CardLinesOf(Adodc1), p_.Now());
    if (r.Outcome == PrintOutcome::Failed)
        SetStatusMsg(r.StatusText);
}
