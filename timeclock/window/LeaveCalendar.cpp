/*
 * Opening a calendar puts its kind into CalendarSessionType, and painting, booking and removal all
 * read the kind from there. ShowCalendar repaints the days from the store, while a booking or
 * removal recolours just the clicked day. A day's background colour is also state:
 * Calendar_MouseDown decides from it whether the click books, lists who is away or removes. Reads
 * go through GuardedLeaveRead and changes through Change, which stores the edit boxes before it
 * touches any leave.
 */
#include "timeclock/window/LeaveCalendar.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/trap/AdoFailure.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/ThreeDColors.h"
#include "platform/widgets/YearCalendar.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/employees/EmployeeAdmin.h"
#include "timeclock/employees/LeaveBooking.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmTimeClock.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");
const QString CloseCalendarCaption = QStringLiteral("Close Calendar");

// The calendar buttons and the kind each opens.
struct ToggleButton {
    int Index;
    // Held by reference, so the string it names must outlive the table.
    const QString& Kind;
};
// Buttons 3 and 4 are left out because they step the year and have no kind of their own.
const ToggleButton kToggles[] = {{1, VacationKind}, {2, SickKind}, {5, HolidayKind}, {6, BreakKind}};

// Only Shift held alone holds a click back; Shift with another key still acts.
bool ShiftAlone(Qt::KeyboardModifiers m)
{
    // Shift with Ctrl leaves two bits after the mask, so the comparison fails and the click acts.
    // The keypad flag is masked out and makes no difference.
    return (m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == Qt::ShiftModifier;
}

// Change passes the result to ShowStoredBalance; kinds other than vacation and sick leave give -1.
int BalanceBox(const QString& kind)
{
    if (kind == VacationKind)
        return BoxVacation;
    if (kind == SickKind)
        return BoxSick;
    return -1;
}

// A read whose failure goes to the error-trap kit, whose Retry reads again; nullopt when it failed.
template <class Read>
auto GuardedLeaveRead(Read read) -> decltype(read(nullptr))
{
    // The read fills this error through its pointer, and the second lambda hands it to the trap. A
    // retry runs the first lambda again and overwrites the result.
    ado::Error error;
    decltype(read(nullptr)) result;
    trap::Attempt(
        [&] {
            result = read(&error);
            return result.has_value();
        },
        [&] { return error; });
    return result;
}

} // namespace

// The window is the QObject parent and so deletes this object. Its calendar and editor panel must
// exist before this runs, because both are used at once.
LeaveCalendar::LeaveCalendar(frmTimeClock& w)
    : QObject(&w)
    , w_(w)
{
    w_.Calendar->hide();
    w_.panEmpAdmin->CalendarLedgen->hide();
    w_.panEmpAdmin->lblEmpsOnVacation->hide();
    connect(w_.Calendar, &widgets::YearCalendar::DateChange, this, &LeaveCalendar::Calendar_DateChange);
    connect(w_.Calendar, &widgets::YearCalendar::MouseDown, this, &LeaveCalendar::Calendar_MouseDown);
    connect(w_.Calendar, &widgets::YearCalendar::MouseUp, this, [this] { Calendar_MouseUp(); });
}

const SessionColorPair& LeaveCalendar::PairOf(const QString& kind) const
{
    for (const SessionColorPair& pair : w_.SessionColors) {
        if (pair.SessionType == kind)
            return pair;
    }
    // An unlisted kind gets the colours of entry 3, the ones that mark other people's vacation.
    return w_.SessionColors[3];
}

void LeaveCalendar::cmdEmpAdmin_Click(int Index)
{
    trap::Guard guard(kModule, QStringLiteral("cmdEmpAdmin_Click"), {Index});
    if (Index == 3 || Index == 4) {
        StepYear(Index == 3 ? -1 : 1);
        return;
    }
    QPushButton* button = w_.cmdEmpAdmin[Index];
    // The caption is the open or closed state: a button showing its rest caption opens its
    // calendar, and one showing anything else closes it. Code that changes these captions
    // therefore also changes what the next click does.
    if (button->text() == panEmpAdmin::RestCaption(Index))
        Open(Index);
    else
        Close(Index);
}

void LeaveCalendar::SetCaptionThatFits(QPushButton& button, const QString& caption)
{
    // "Close Calendar" takes the place of the short "Lunch/Break" on a button sized for it: the
    // caption's font steps down until the whole caption shows; its own caption gets the panel's font back.
    const char* designed = "designedFont";
    // The font is remembered on the first call only. Later calls start from it again, so the
    // shrinking never builds on a font that was already shrunk.
    if (!button.property(designed).isValid())
        button.setProperty(designed, button.font());
    button.setText(caption);
    QFont font = button.property(designed).value<QFont>();
    const auto fits = [&button](const QFont& f) {
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        // The style adds its frame and margins to the text size, so the comparison is with the
        // whole width the button needs.
        const QSize needed = button.style()->sizeFromContents(QStyle::CT_PushButton, &option,
                                                               QFontMetrics(f).size(Qt::TextShowMnemonic, option.text), &button);
        return needed.width() <= button.width();
    };
    // A 9 point font tries 9, 8.5, 8 and so on. At 6 points the loop ends even if the caption is
    // still too wide, which keeps it from running on forever.
    while (!fits(font) && font.pointSizeF() > 6.0)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    button.setFont(font);
}

void LeaveCalendar::Open(int Index)
{
    // All four buttons are set, not just the clicked one, so switching straight from one kind to
    // another gives the previous button its rest caption back.
    for (const ToggleButton& t : kToggles) {
        SetCaptionThatFits(*w_.cmdEmpAdmin[t.Index], t.Index == Index ? CloseCalendarCaption : panEmpAdmin::RestCaption(t.Index));
        if (t.Index == Index)
            CalendarSessionType = t.Kind;
    }
    w_.cmdEmpAdmin[3]->setVisible(true);
    w_.cmdEmpAdmin[4]->setVisible(true);
    w_.panEmpAdmin->EnableCalendarButtons();
    const QDate today = w_.Prog().Now().date();
    // The months are set before ShowCalendar, because the marking reads the leave of the span the
    // calendar shows at that moment.
    w_.Calendar->ShowMonths(today.month(), today.year());
    ShowCalendar();
}

void LeaveCalendar::Close(int Index)
{
    // Closing the vacation calendar stores the boxes; a box that cannot be stored keeps it open.
    if (Index == 1 && !w_.UpdateEmpInfo())
        return;
    // Reached only once the vacation boxes are stored. After a failed store the caption still
    // reads as open, so the next click tries to close again.
    ShowTableInPane4();
    SetCaptionThatFits(*w_.cmdEmpAdmin[Index], panEmpAdmin::RestCaption(Index));
    w_.cmdEmpAdmin[3]->setVisible(false);
    w_.cmdEmpAdmin[4]->setVisible(false);
    w_.panEmpAdmin->EnableCalendarButtons();
}

// Unlike Close, this stores no boxes, so a box that cannot be stored does not hold it back.
void LeaveCalendar::HideWithPanel()
{
    ShowTableInPane4();
    w_.panEmpAdmin->lblEmpsOnVacation->hide();
}

void LeaveCalendar::ShowTableInPane4()
{
    w_.SSSplitter1->SetPaneControl(4, w_.grdTimeCard);
    w_.grdTimeCard->setVisible(true);
    w_.Calendar->hide();
    w_.panEmpAdmin->CalendarLedgen->hide();
}

void LeaveCalendar::StepYear(int years)
{
    // A new year has other leave days, so a successful step repaints everything; a refused step
    // leaves the marks as they are.
    if (w_.Calendar->StepYear(years))
        ShowCalendar();
}

void LeaveCalendar::ShowCalendar()
{
    trap::Guard guard(kModule, QStringLiteral("ShowCalendar"));
    widgets::YearCalendar* calendar = w_.Calendar;
    panEmpAdmin* panel = w_.panEmpAdmin;
    w_.grdTimeCard->setVisible(false);
    w_.SSSplitter1->SetPaneControl(4, calendar);
    calendar->setFont(w_.GridBodyFont);
    calendar->SetMonthCaptions(QStringLiteral("JAN,FEB,MAR,APR,MAY,JUN,JUL,AUG,SEP,OCT,NOV,DEC").split(QLatin1Char(',')));
    calendar->SetDayHeadings(QStringLiteral("S,M,T,W,T,F,S").split(QLatin1Char(',')));
    widgets::SetBackColor(calendar, Qt::white);
    // Mark only adds colours, so those of the former kind, year or employee have to go first.
    calendar->ClearAllDayColors();
    calendar->setVisible(true);
    panel->CalendarLedgen->setVisible(true);
    // The legend for other people is hidden for every kind and shown again below for vacation
    // alone.
    panel->lblEmpAdmin[8]->setVisible(false);

    struct Legend {
        const QString& Kind;
        const char* Caption;
    };
    const Legend legends[] = {{VacationKind, "'s Vacation Days"},
                              {SickKind, "'s Sick Days"},
                              {HolidayKind, "'s Holidays"},
                              {BreakKind, "'s LunchBreaks"}};
    const Legend* legend = nullptr;
    for (const Legend& l : legends) {
        if (l.Kind == CalendarSessionType)
            legend = &l;
    }
    // With an unknown kind the calendar stays on show without any marked day.
    if (!legend)
        return;
    const int row = w_.grdTimeCard->View()->currentIndex().row();
    // The name comes from the table's current row. "Ann" gives "Ann's Vacation Days"; without a
    // row or a name the caption starts at the apostrophe.
    const QVariant first = row >= 0 ? w_.Adodc1.Value(row, QStringLiteral("FirstName")) : QVariant();
    const SessionColorPair& own = PairOf(CalendarSessionType);
    panel->ShowOwnLegend((first.isNull() ? QString() : first.toString()) + QString::fromLatin1(legend->Caption), own.Back,
                         own.Fore);
    if (CalendarSessionType == VacationKind) {
        const SessionColorPair& others = w_.SessionColors[3];
        widgets::SetBackColor(panel->lblEmpAdmin[8], others.Back);
        widgets::SetForeColor(panel->lblEmpAdmin[8], others.Fore);
        panel->lblEmpAdmin[8]->setVisible(true);
        // No employee is passed on here, so the read is not limited to the one shown.
        Mark(VacationKind, false, others);
    }
    // This employee's colour is marked last, so it wins on days others are away too.
    Mark(CalendarSessionType, true, own);
}

void LeaveCalendar::Mark(const QString& kind, bool ownOnly, const SessionColorPair& pair)
{
    std::optional<qint64> employee;
    if (ownOnly) {
        employee = EmployeeIdOf(w_.panEmpAdmin->AdminEmployeeId);
        // With nobody shown there are no days of this employee to mark.
        if (!employee)
            return;
    }
    widgets::YearCalendar* calendar = w_.Calendar;
    const auto days = GuardedLeaveRead([&](ado::Error* error) {
        // Days are coloured by month and day without a year, so the read is limited to the dates
        // on show.
        return LeaveDays(*w_.Prog().VmAdoCn, kind, employee, calendar->SpanStart(), calendar->SpanEnd(), error);
    });
    // A failed read adds no marks and leaves the colours already set.
    if (!days)
        return;
    for (const QDate& day : *days)
        calendar->SetDayColors(day.month(), day.day(), pair.Back, pair.Fore);
}

void LeaveCalendar::Calendar_DateChange(int, int nDay, int nMonth, int nYear)
{
    const QString date = QStringLiteral("%1/%2/%3").arg(nMonth).arg(nDay).arg(nYear, 4, 10, QLatin1Char('0'));
    // The first report of 3/7/2026 sets the count to 0 and the second makes it 1. A report of
    // another date starts again at 0.
    if (date != LastCalendarDate) {
        LastCalendarDate = date;
        // The count stops at 32767 instead of growing further.
        CalendarRepeatClicks = 0;
    } else if (CalendarRepeatClicks < 32767) {
        ++CalendarRepeatClicks;
    }
}

void LeaveCalendar::Calendar_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift)
{
    trap::Guard guard(kModule, QStringLiteral("Calendar_MouseDown"), {static_cast<int>(Button), static_cast<int>(Shift)});
    if (ShiftAlone(Shift) || Button == Qt::RightButton)
        return;
    const QDate day = w_.Calendar->CurrentDate();
    auto& boxes = w_.panEmpAdmin->txtEmpAdmin;
    // Blank boxes are filled before the day is looked at, so Change stores these values and Book
    // reads them as the hours: 8 per day and 0 for the break.
    if (IsBlank(boxes[BoxHrsPerDay]->text()))
        boxes[BoxHrsPerDay]->setText(QStringLiteral("8"));
    if (IsBlank(boxes[BoxBreakHrs]->text()))
        boxes[BoxBreakHrs]->setText(QStringLiteral("0"));
    const QColor back = w_.Calendar->DayBackColor(day.month(), day.day());
    // An invalid colour means the day is unmarked, so the click books it.
    if (!back.isValid()) {
        Book(day);
    } else if (back == w_.SessionColors[3].Back) {
        // On a day when only others are away, the first click just lists them; a repeated click on
        // the same date books it too. The list is read after the booking, so it reflects the new
        // state.
        if (CalendarRepeatClicks >= 1)
            Book(day);
        ListEmpsOnVacation(day);
    } else {
        // The remaining colour is this employee's own, so the click takes the leave back.
        Remove(day);
    }
}

void LeaveCalendar::Calendar_MouseUp()
{
    // The list of people away stays up only while the mouse button is held; the hint text is put
    // back for the next time.
    QLabel* label = w_.panEmpAdmin->lblEmpsOnVacation;
    label->setVisible(false);
    label->setText(EmpsOnVacationHint);
}

std::optional<LeaveChange> LeaveCalendar::Change(const std::function<LeaveChange(const QString& EmployeeId)>& change)
{
    panEmpAdmin* panel = w_.panEmpAdmin;
    if (panel->AdminEmployeeId.isEmpty()) {
        dialogs::MsgBox(LeaveRefusalText(LeaveOutcome::NoEmployee), dialogs::Exclamation, LeaveRefusalTitle);
        return std::nullopt;
    }
    // What was typed into the boxes is stored first, so the change's balance starts from it.
    if (!w_.UpdateEmpInfo())
        return std::nullopt;
    LeaveChange done;
    if (!trap::Attempt(
            [&] {
                done = change(panel->AdminEmployeeId);
                // Only Failed goes to the trap and its retry. Refusals count as completed attempts
                // and get their own message below.
                return done.Outcome != LeaveOutcome::Failed;
            },
            [&] { return done.Error; }))
        return std::nullopt;
    if (done.Outcome != LeaveOutcome::Done) {
        dialogs::MsgBox(LeaveRefusalText(done.Outcome), dialogs::Exclamation, LeaveRefusalTitle);
        return std::nullopt;
    }
    // A change that moved no balance brings none back, and the boxes then stay as they are.
    if (done.Balance)
        panel->ShowStoredBalance(BalanceBox(CalendarSessionType), *done.Balance);
    return done;
}

void LeaveCalendar::Book(const QDate& day)
{
    const auto& boxes = w_.panEmpAdmin->txtEmpAdmin;
    const auto booked = Change([&](const QString& EmployeeId) {
        // The hours are read inside the callback, which runs after Change has stored the boxes.
        return BookLeave(*w_.Prog().VmAdoCn, EmployeeId, CalendarSessionType, day, LeadingNumber(boxes[BoxHrsPerDay]->text()),
                         LeadingNumber(boxes[BoxBreakHrs]->text()));
    });
    if (!booked)
        return;
    // The day is coloured only after the booking is stored, so a refused one leaves it unmarked.
    const SessionColorPair& pair = PairOf(CalendarSessionType);
    w_.Calendar->SetDayColors(day.month(), day.day(), pair.Back, pair.Fore);
}

void LeaveCalendar::Remove(const QDate& day)
{
    const auto removed = Change([&](const QString& EmployeeId) {
        return RemoveLeave(*w_.Prog().VmAdoCn, EmployeeId, CalendarSessionType, day);
    });
    if (!removed)
        return;
    std::optional<int> othersAway;
    // Counted after the removal, so this employee's vacation is no longer in it. A count of 2
    // gives the day the others' colour; 0, a failed read or another kind clears it.
    if (CalendarSessionType == VacationKind)
        othersAway = GuardedLeaveRead([&](ado::Error* error) { return VacationCountOn(*w_.Prog().VmAdoCn, day, error); });
    if (othersAway.value_or(0) > 0) {
        const SessionColorPair& others = w_.SessionColors[3];
        w_.Calendar->SetDayColors(day.month(), day.day(), others.Back, others.Fore);
    } else {
        w_.Calendar->ClearDayColors(day.month(), day.day());
    }
}

void LeaveCalendar::ListEmpsOnVacation(const QDate& day)
{
    const auto text = GuardedLeaveRead([&](ado::Error* error) { return EmpsOnVacationText(*w_.Prog().VmAdoCn, day, error); });
    if (!text || text->isEmpty())
        return;
    QLabel* label = w_.panEmpAdmin->lblEmpsOnVacation;
    label->setText(*text);
    // One line per employee away: the label grows to show them all, within the panel; a line
    // wider than the panel wraps rather than running off its edge.
    label->setWordWrap(false);
    // With wrapping off, the hint is as wide as the longest line. In a panel 200 wide with the
    // label at 10 there is room for 190: a line of 250 wraps at 190, while one of 150 widens a
    // label of 120 to 150.
    const int wanted = label->sizeHint().width();
    const int room = label->parentWidget() ? std::max(1, label->parentWidget()->width() - label->x()) : wanted;
    label->setWordWrap(wanted > room);
    const int width = std::min(std::max(label->width(), wanted), room);
    const int height = label->wordWrap() ? label->heightForWidth(width) : label->sizeHint().height();
    // The height can grow here but never shrinks below what the label already has.
    label->resize(width, std::max(label->height(), height));
    label->setVisible(true);
    label->raise();
}
