/*
 * Carries out the editing rules of the time card grid, with each step choosing its behaviour by
 * the window's current mode. CardEditor hangs its methods on the data control: a typed cell goes
 * through CommitCell, a row save through BeforeUpdate and then WithinSave, and a delete through
 * BeforeDelete and then WithinDelete. In the time clock mode the last step of each also moves
 * vacation or sick hours between the session and the employee's balance, on the connection the
 * control hands over. The row number in saving_ links a started save to the later data change that
 * shows it has finished.
 */
#include "timeclock/clock/CardEditing.h"

#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/trap/AdoFailure.h"
#include "timeclock/clock/DayBoundTimes.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/TypedTime.h"

namespace {

const QString Module = QStringLiteral("frmTimeClock");

bool Is(const QString& a, QLatin1StringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The map's key for a column, whatever the letter case the query gave it.
QString KeyOf(const QVariantMap& values, const QString& column)
{
    // Falls back to the asked name when no key matches, so an insert under the result replaces an
    // existing entry or adds a new one. Inserting "Posted" directly beside a key "posted" would
    // leave two entries for one column.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.key();
    }
    return column;
}

// Null and empty text both count as empty, but a stored 0 does not, since its text is "0".
bool IsEmptyValue(const QVariant& v)
{
    return v.isNull() || v.toString().isEmpty();
}

// A session as the database holds it, not as the card shows it. Found tells a missing row from one
// that was read but is no leave.
struct StoredRow {
    bool Found = false;
    LeaveKind Kind = LeaveKind::None;
    qint64 EmployeeId = 0;
    Currency Hours;
};

// False means the query failed. A row that does not exist is a successful read with Found left
// false, and the callers treat the two differently.
bool ReadStoredRow(ado::Connection& cn, qint64 TrxId, StoredRow& row)
{
    ado::ResultRows rows;
    if (!cn.Run(QStringLiteral("Select SessionType, EmployeeId, Hours From TimeClock Where TrxId = ?"), {TrxId},
                cn.CommandTimeout(), &rows))
        return false;
    // Clears what an earlier try may have left, so a row that has since gone is not reported with
    // old values.
    row = {};
    if (rows.Rows.isEmpty())
        return true;
    const QVariantList& r = rows.Rows.first();
    row.Found = true;
    row.Kind = LeaveKindOf(r.value(0).toString());
    row.EmployeeId = r.value(1).toLongLong();
    // Hours that are null or can not be read count as 0.
    row.Hours = Currency::FromStored(r.value(2)).value_or(Currency());
    return true;
}

// Adds to the stored balance instead of writing a computed one, so a change made meanwhile on
// another clock is kept. An employee without a balance yet starts from 0.
bool AddToBalance(ado::Connection& cn, LeaveKind kind, qint64 EmployeeId, Currency hours)
{
    // Every kind but Vacation lands on the sick balance, so callers must rule out None first. The
    // hours are signed: with no balance stored, adding 2.5 gives 2.5, and adding -2.5 to 10 gives
    // 7.5.
    const QString sql = kind == LeaveKind::Vacation
        ? QStringLiteral("Update Employees Set VacationHrsAvailable = Round(Coalesce(VacationHrsAvailable, 0) + ?, 4) "
                         "Where EmployeeId = ?")
        : QStringLiteral("Update Employees Set SickHrsAvailable = Round(Coalesce(SickHrsAvailable, 0) + ?, 4) "
                         "Where EmployeeId = ?");
    return cn.Run(sql, {hours.ToStored(), EmployeeId}, cn.CommandTimeout());
}

// Runs `write` on the stored row, the whole of it again on Retry; the caller's transaction keeps
// the row as read. A row that is gone already needs nothing. nullopt when it failed.
std::optional<BalanceChange> ChangeForStoredRow(ado::Connection& cn, qint64 TrxId,
                                                const std::function<bool(const StoredRow&, BalanceChange&)>& write)
{
    BalanceChange change;
    const bool ok = trap::Attempt(
        [&] {
            // Starts each try with no change, so a failed try can not leave its figures in the
            // result.
            change = {};
            StoredRow stored;
            if (!ReadStoredRow(cn, TrxId, stored))
                return false;
            // True with an untouched change when the row is missing; the callers then get a result
            // that holds no balance movement, not a failure.
            return !stored.Found || write(stored, change);
        },
        [&] { return cn.LastError(); });
    return ok ? std::optional<BalanceChange>(change) : std::nullopt;
}
}

QString EntryHintsText()
{
    const QString crLf = QStringLiteral("\r\n");
    return QStringLiteral("Once any data has been entered into the TimeIn or TimeOut") + crLf
        + QStringLiteral("data fields, the fields can not be blanked out - they must each") + crLf
        + QStringLiteral("contain a valid date and time.") + crLf + crLf
        + QStringLiteral("If the TimeOut field must be blank and some data has already") + crLf
        + QStringLiteral("been entered into it, delete the session and start a new one leaving.") + crLf
        + QStringLiteral("TimeOut field empty.  You can save key strokes by copying the") + crLf
        + QStringLiteral("TimeIn data to the clip board before deleting the session, and") + crLf
        + QStringLiteral("then pasting it into the TimeIn field of the new session.") + crLf + crLf
        + QStringLiteral("If you are entering both the TimeIn and TimeOut data, do not") + crLf
        + QStringLiteral("save the row (by moving to another row) until both fields have") + crLf
        + QStringLiteral("been entered.") + crLf + crLf
        + QStringLiteral("If only the Time is entered, the Date will be set to today's date.");
}

// Words the refusal for a row that no longer belongs to this card. OnTheShownCard picks the
// variant by whether it was called from a delete or a save.
QString GoneRowText(bool deleting)
{
    // A row to delete is refused only where its number holds another employee's session: one already
    // gone is let go quietly.
    if (deleting)
        return QStringLiteral("The session this row shows is no longer in the database: its number now belongs to a session "
                              "of another employee, since the database was replaced by an older copy (as a restore does). "
                              "Nothing was deleted.\r\n\r\nPress the ESC key to leave the time card, then choose the name "
                              "again: the card shows the sessions the database holds now.");
    return QStringLiteral("The session this row shows is no longer in the database, or its number now belongs to a session "
                          "of another employee: the database was replaced by an older copy (as a restore does), or the "
                          "session was deleted on another clock. Nothing was changed.\r\n\r\nWhat you typed is kept. "
                          "Press the ESC key to leave the time card, then add the session again as a new row.");
}

QString NotThePersonShownText(const QString& name, bool deleting)
{
    // All three texts are filled in by one arg call, so a name that itself contains "%2" is not
    // taken for a placeholder.
    return QStringLiteral("The database no longer holds %1 under the employee number of this card: it was replaced by an "
                          "older copy (as a restore does), or the employee was renamed or deleted on another clock. "
                          "Nothing was %2.\r\n\r\n%3Press the ESC key to leave the time card, "
                          "then choose the name again from the list.")
        .arg(name.trimmed(), deleting ? QStringLiteral("deleted") : QStringLiteral("changed"),
             deleting ? QString() : QStringLiteral("What you typed is kept. "));
}

QString UnreadableTimeText(const QString& column)
{
    return QStringLiteral("The %1 typed is not a date and time, so the change can not be saved. Correct the %1, "
                          "or press the ESC key to leave the time card without saving it.")
        .arg(column);
}

QString RowRefusedText(const QString& why)
{
    return QStringLiteral("This row can not be saved: %1\r\n\r\nWhat you typed is kept. Correct the row and "
                          "leave it again, or delete it with the Delete key.")
        .arg(why);
}

// Any type other than the two leave types, HoursWorked or an empty one included, gives None, and
// sessions of that kind never touch a balance.
LeaveKind LeaveKindOf(const QString& SessionType)
{
    if (Is(SessionType, QLatin1StringView("VacationHrs")))
        return LeaveKind::Vacation;
    if (Is(SessionType, QLatin1StringView("SickHours")))
        return LeaveKind::Sick;
    return LeaveKind::None;
}

// Completes the hidden columns just before a row is written. EmployeeId is overwritten every time,
// while Posted and SessionType are filled only when empty, so an existing vacation row keeps its
// type. Without a selected employee it returns false and leaves the map untouched.
bool FillSavedCardRow(QVariantMap& values, std::optional<qint64> shownEmployeeId)
{
    if (!shownEmployeeId)
        return false;
    values.insert(KeyOf(values, QStringLiteral("EmployeeId")), *shownEmployeeId);
    const QString posted = KeyOf(values, QStringLiteral("Posted"));
    if (IsEmptyValue(values.value(posted)))
        values.insert(posted, 0);
    const QString type = KeyOf(values, QStringLiteral("SessionType"));
    if (IsEmptyValue(values.value(type)))
        values.insert(type, QStringLiteral("HoursWorked"));
    return true;
}

// Corrects the leave balance by the difference between the stored and the new hours. A vacation
// row going from 8 to 6 hours gives 8 - 6 = 2 back to the balance; going from 6 to 8 gives -2 and
// takes 2 away.
std::optional<BalanceChange> SaveCardRowBalance(ado::Connection& cn, qint64 TrxId, const QVariantMap& values)
{
    return ChangeForStoredRow(cn, TrxId, [&](const StoredRow& stored, BalanceChange& change) {
        // Hours missing from the values count as 0, which returns all of the stored hours. The
        // kind and the employee come from the stored row, not from the edited values.
        const Currency newHours = Currency::FromStored(values.value(KeyOf(values, QStringLiteral("Hours")))).value_or(Currency());
        if (stored.Kind == LeaveKind::None || newHours == stored.Hours)
            return true;
        // Filled in before the write because the caller uses the kind to choose its status text.
        // It reaches the caller only if the write succeeds.
        change = {stored.Kind, stored.Hours - newHours};
        return AddToBalance(cn, change.Kind, stored.EmployeeId, change.Hours);
    });
}

// Gives the whole of a leave session's hours back: deleting an 8 hour sick row adds 8 to the sick
// balance. It has to run while the row still exists, since the hours are read from there.
std::optional<BalanceChange> DeleteCardRowBalance(ado::Connection& cn, qint64 TrxId)
{
    return ChangeForStoredRow(cn, TrxId, [&](const StoredRow& stored, BalanceChange& change) {
        change = {stored.Kind, stored.Hours};
        return stored.Kind == LeaveKind::None || AddToBalance(cn, stored.Kind, stored.EmployeeId, stored.Hours);
    });
}

// Tells whether a password row is the one named Admin of type Admin, looking it up by its rowid in
// the database and not by what the grid shows.
bool IsAdministratorRow(ado::Connection& cn, const QVariant& rowid)
{
    ado::ResultRows rows;
    const bool read = trap::Attempt(
        [&] {
            return cn.Run(QStringLiteral("Select Count(*) From Passwords Where rowid = ? And Type = 'Admin' And UserName = 'Admin'"),
                          {rowid}, cn.CommandTimeout(), &rows);
        },
        [&] { return cn.LastError(); });
    // An unanswered query counts as yes, so a row that could not be checked is kept and not
    // deleted.
    return !read || rows.Rows.isEmpty() || rows.Rows.first().value(0).toLongLong() != 0;
}

bool ConfirmRowDelete()
{
    // No and Cancel both refuse the delete.
    return dialogs::MsgBox(DeleteRowText, dialogs::YesNoCancel | dialogs::DefaultButton1, DeleteRowTitle) == dialogs::Yes;
}

// Keeps references to the program and the data control, so both must outlive the editor. The
// control has one slot for each hook, and these assignments replace whatever was set there.
CardEditor::CardEditor(Program& p, ado::DataControl& Adodc1, CardWindow window)
    : p_(p)
    , dc_(Adodc1)
    , window_(std::move(window))
{
    dc_.BeforeSaveRow = [this](int row, QVariantMap& values) { return BeforeUpdate(row, values); };
    dc_.AfterInsert = [this](int row, qint64) { AfterInsert(row); };
    dc_.BeforeDelete = [this](int row) { return BeforeDelete(row); };
    dc_.WithinSave = [this](ado::Connection& cn, int row, const QVariantMap& values) { return WithinSave(cn, row, values); };
    dc_.WithinDelete = [this](ado::Connection& cn, int row) { return WithinDelete(cn, row); };
    dc_.SaveFailed = [this](int, const ado::Error& error) {
        // Forgets the pending row before reporting, so a later repaint of it is not taken for a
        // finished save.
        saving_.reset();
        Error(error);
    };
    // The control tells a finished save only by showing the whole row again, no longer changed.
    rowSaved_ = QObject::connect(&dc_, &QAbstractItemModel::dataChanged, &dc_, [this](const QModelIndex& topLeft) {
        // A data change counts as the end of a save only for the row being saved and only once it
        // is no longer dirty. The mark is cleared before AfterUpdate, so a change raised from in
        // there does not run it twice.
        if (saving_ && topLeft.row() == *saving_ && !dc_.IsRowDirty(*saving_)) {
            saving_.reset();
            AfterUpdate();
        }
    });
}

// The hooks capture this editor, so they must be gone before it is. The connection needs an
// explicit disconnect because its context object is the control, which lives on after the editor.
CardEditor::~CardEditor()
{
    QObject::disconnect(rowSaved_);
    dc_.BeforeSaveRow = nullptr;
    dc_.AfterInsert = nullptr;
    dc_.BeforeDelete = nullptr;
    dc_.WithinSave = nullptr;
    dc_.WithinDelete = nullptr;
    dc_.SaveFailed = nullptr;
}

// Gives null both when there is no connection and when it is closed, so callers need one test. The
// pointer is borrowed from the program.
ado::Connection* CardEditor::Connection() const
{
    return p_.VmAdoCn && p_.VmAdoCn->IsOpen() ? p_.VmAdoCn.get() : nullptr;
}

bool CardEditor::IsEmpty(int row, const QString& column) const
{
    return IsEmptyValue(dc_.Value(row, column));
}

// True refuses the edit. Outside the time clock mode every column may be edited.
bool CardEditor::BeforeColEdit(int row, const QString& column)
{
    if (Mode() != ModeTimeClock)
        return false;
    // Only the times are typed: Hours is computed from them and the session's type and the hidden
    // columns are filled in when the row is saved.
    const bool isOut = Is(column, QLatin1StringView("TimeOut"));
    if (!isOut && !Is(column, QLatin1StringView("TimeIn")))
        return true;
    // A TimeOut needs a TimeIn to count from, so the cell stays shut and the status line says
    // which to fill first.
    if (isOut && IsEmpty(row, QStringLiteral("TimeIn"))) {
        window_.SetStatus(TimeInFirstText);
        return true;
    }
    window_.SetStatus(QString());
    return false;
}

// Returns the key the grid should go on with; 0 swallows it. In the time clock mode the filter
// runs first, so the Escape test below sees the key as the filter left it.
int CardEditor::KeyPress(int KeyAscii, int row, const QString& column)
{
    if (Mode() == ModeTimeClock) {
        const CardKey key =
            FilterCardKey(KeyAscii, Is(column, QLatin1StringView("TimeOut")) && IsEmpty(row, QStringLiteral("TimeIn")));
        if (key.Beep)
            dialogs::Beep();
        if (key.TimeInFirst)
            window_.SetStatus(TimeInFirstText);
        KeyAscii = key.KeyAscii;
    }
    if (KeyAscii == KeyEscape && !window_.TimeCardLocked()) {
        // If the employee view can not store its boxes, Escape is swallowed and the view stays
        // open with them.
        if (Mode() == ModeAdminEmployees && admin_.StoreBeforeLeaving && !admin_.StoreBeforeLeaving())
            return 0;
        dialogs::MsgBox(EntryHintsText(), dialogs::Information, EntryHintsTitle);
        // Leaving the card drops whatever was not saved (only a saved row has changed a balance);
        // the employee view has stored its boxes and rows above.
        window_.SetTcModeToTimeClock();
        window_.EnableEmployeeList();
        window_.EmployeeSelected();
    }
    return KeyAscii;
}

// Takes a typed value into the row. False means the cell has not taken it. In the time clock mode
// the time is completed, checked and used to work out the hours before anything is set, so a
// refusal leaves time and hours matching each other.
bool CardEditor::CommitCell(int row, const QString& column, const QVariant& typed)
{
    const int col = dc_.ColumnIndex(column);
    if (Mode() != ModeTimeClock) {
        if (!dc_.setData(dc_.index(row, col), typed))
            return false;
        AfterColUpdate();
        return true;
    }

    const auto value = CompleteTypedTime(typed.toString(), p_.Now().date());
    if (!value) {
        AfterColUpdate();
        return false;
    }
    const bool isIn = Is(column, QLatin1StringView("TimeIn"));
    const bool isOut = Is(column, QLatin1StringView("TimeOut"));
    HoursRecompute hours;
    if (isIn || isOut) {
        // The hours need both ends of the session, so the one not being typed is fetched from the
        // row.
        const QVariant other = dc_.Value(row, isIn ? QStringLiteral("TimeOut") : QStringLiteral("TimeIn"));
        // A time counts as the day's bound only where the punch wrote it as one and the row still
        // holds that reading.
        trap::Guard guard(Module, QStringLiteral("grdTimeCard_BeforeColUpdate"), {row, column});
        DayBoundEnd bound = DayBoundEnd::None;
        const QVariant key = dc_.Key(row);
        // TimeIn is tried first and the search stops at the first match, so at most one end is
        // treated as the bound. A row not yet saved has a null key and keeps None.
        for (const bool ofTimeIn : {true, false}) {
            if (key.isNull() || bound != DayBoundEnd::None)
                break;
            // Tests the new value for the end being edited and the row's value for the other. When
            // TimeOut is typed, the first pass takes the row's TimeIn and the second takes the
            // typed time.
            const QVariant time = ofTimeIn == isIn ? QVariant(*value) : other;
            // An empty optional stands for a failed read, which is what Attempt tests; a plain
            // false would be a valid answer.
            std::optional<bool> recorded;
            if (!trap::Attempt([&] { return (recorded = IsRecordedDayBound(*p_.VmAdoCn, key.toLongLong(), ofTimeIn, time)).has_value(); },
                               [&] { return p_.VmAdoCn->LastError(); }))
                return false;
            if (*recorded)
                bound = ofTimeIn ? DayBoundEnd::TimeIn : DayBoundEnd::TimeOut;
        }
        hours = RecomputeHours(*value, isIn, other, dc_.Value(row, QStringLiteral("SessionType")).toString(), bound);
        // Refused before setData, so the old time and its hours both stay in the row.
        if (hours.Result == HoursRecompute::Failed) {
            dialogs::MsgBox(hours.Message, dialogs::Exclamation, HoursRefusedTitle);
            return false;
        }
    }
    if (!dc_.setData(dc_.index(row, col), *value))
        return false;
    // Hours is written only when a result was computed; otherwise it keeps its present value.
    if (hours.Result == HoursRecompute::Computed)
        dc_.setData(dc_.index(row, dc_.ColumnIndex(QStringLiteral("Hours"))), hours.Hours.ToStored());
    AfterColUpdate();
    return true;
}

void CardEditor::AfterColUpdate()
{
    window_.SetStatus(QString());
}

void CardEditor::OnAddNew()
{
    if (Mode() == ModeTimeClock)
        window_.ApplyHoursLook();
}

// Passes the employee boxes on before the cursor leaves their row, since RowColChange then fills
// them from the next one. The false result lets the move go ahead.
bool CardEditor::BeforeRowColChange()
{
    if (Mode() == ModeAdminEmployees && admin_.UpdateEmpInfo)
        admin_.UpdateEmpInfo();
    return false;
}

// Keeps the employee boxes in step with the current row.
void CardEditor::RowColChange(int row)
{
    if (Mode() != ModeAdminEmployees)
        return;
    // A row outside the data, or a new one without a key, has no stored employee to show, so the
    // boxes are cleared instead.
    const bool stored = row >= 0 && row < dc_.rowCount() && dc_.Key(row).isValid();
    if (stored && admin_.DisplayEmpInfo)
        admin_.DisplayEmpInfo(row);
    else if (!stored && admin_.ClearEmpInfo)
        admin_.ClearEmpInfo();
}

void CardEditor::HeadClick()
{
    window_.DisplayEmpVacStatus();
}

// Writes the failure to the log first, then tells the user. In the time clock mode that is a beep
// and a status line, elsewhere a message box with the reason.
void CardEditor::Error(const ado::Error& error)
{
    if (trap::Kit* kit = trap::CurrentKit())
        kit->Write(QStringLiteral("grdTimeCard_Error: %1 %2").arg(error.Number).arg(error.Description));
    // Text too long for its field: the message names the field and its length; the typed text
    // stays in the cell to be shortened.
    if (error.Number == 3163) {
        dialogs::MsgBox(error.Description, dialogs::Exclamation, QStringLiteral("Text Too Long"));
        return;
    }
    dialogs::Beep();
    if (Mode() == ModeTimeClock)
        window_.SetStatus(StuckText);
    else
        dialogs::MsgBox(RowRefusedText(error.Description), dialogs::Exclamation, RowRefusedTitle);
}

// Completes the row before it is written; false stops the save. Only the time clock mode has
// hidden columns to fill in.
bool CardEditor::BeforeUpdate(int row, QVariantMap& values)
{
    if (Mode() == ModeTimeClock) {
        trap::Guard guard(Module, QStringLiteral("grdTimeCard_BeforeUpdate"), {row});
        if (!FillSavedCardRow(values, window_.SelectedEmployeeId())) {
            dialogs::Beep();
            window_.SetStatus(StuckText);
            return false;
        }
    }
    // Set only once the save is allowed to go on, so a refused row is never waited for.
    saving_ = row;
    return true;
}

// Runs the checks and the balance change that belong to the row's save; false makes the save fail.
// A stored employee row is checked against the name it was read under, a time card row against the
// card's employee, and other rows pass.
bool CardEditor::WithinSave(ado::Connection& cn, int row, const QVariantMap& values)
{
    const QVariant key = dc_.Key(row);
    if (Mode() == ModeAdminEmployees && key.isValid())
        return SameEmployeeAsRead(cn, row);
    if (Mode() != ModeTimeClock)
        return true;
    trap::Guard guard(Module, QStringLiteral("grdTimeCard_BeforeUpdate"), {row});
    if (!OnTheShownCard(cn, key.isValid() ? std::optional<qint64>(key.toLongLong()) : std::nullopt, false))
        return false;
    // A new session has no stored hours to compare with, so there is no balance to correct.
    if (!key.isValid())
        return true;
    // The row must still hold its old hours at this point. Were the new ones already written, the
    // difference would be 0 and the balance would stay as it was.
    const auto change = SaveCardRowBalance(cn, key.toLongLong(), values);
    if (!change)
        return false;
    // A save that fails after this still says so: the control's failure puts StuckText over it.
    ShowBalanceUpdated(change->Kind, SickUpdatedText);
    return true;
}

// The delete's counterpart to WithinSave: it confirms that the row belongs to the card's employee
// before giving any hours back, so they can not go to someone else's balance.
bool CardEditor::WithinDelete(ado::Connection& cn, int row)
{
    if (Mode() != ModeTimeClock)
        return true;
    trap::Guard guard(Module, QStringLiteral("grdTimeCard_BeforeDelete"), {row});
    if (!OnTheShownCard(cn, dc_.Key(row).toLongLong(), true))
        return false;
    const auto change = DeleteCardRowBalance(cn, dc_.Key(row).toLongLong());
    if (!change)
        return false;
    ShowBalanceUpdated(change->Kind, SickGivenBackText);
    return true;
}

// Checks first that the employee number still stands for the name on the card, then that the row
// still belongs to that number. False comes back after a message or a failed read. With nobody
// selected there is nothing to compare and it returns true.
bool CardEditor::OnTheShownCard(ado::Connection& cn, std::optional<qint64> TrxId, bool deleting)
{
    const auto shown = window_.SelectedEmployeeId();
    if (!shown)
        return true;
    // A restore of an older copy of the database hands the keys made since then to whatever is added
    // next: the card's employee number may be someone hired since, and a row the card shows may be
    // gone or stand under its key as another person's session.
    const QString name = window_.SelectedEmployeeName();
    std::optional<ShownEmployee> person;
    if (!trap::Attempt([&] { return (person = FindShownEmployee(cn, *shown, name)).has_value(); }, [&] { return cn.LastError(); }))
        return false;
    if (*person != ShownEmployee::Held) {
        dialogs::MsgBox(NotThePersonShownText(name, deleting), dialogs::Exclamation, deleting ? RowNotDeletedTitle : RowRefusedTitle);
        return false;
    }
    // A row being added has no key yet, so the check of the person is enough.
    if (!TrxId)
        return true;
    // A row that is found passes only if its employee is the one shown. One that is not found
    // passes for a delete and is refused for a save, which would have nothing to change.
    StoredRow stored;
    if (!trap::Attempt([&] { return ReadStoredRow(cn, *TrxId, stored); }, [&] { return cn.LastError(); }))
        return false;
    // A row to delete that is gone already needs nothing.
    if (stored.Found ? stored.EmployeeId == *shown : deleting)
        return true;
    dialogs::MsgBox(GoneRowText(deleting), dialogs::Exclamation, deleting ? RowNotDeletedTitle : RowRefusedTitle);
    return false;
}

bool CardEditor::SameEmployeeAsRead(ado::Connection& cn, int row)
{
    // Without a LastName column the rows carry no name to compare, so the check is passed over.
    if (dc_.ColumnIndex(QStringLiteral("LastName")) < 0)
        return true;
    return StillUnderTheNameRead(cn, dc_.Key(row).toLongLong(), NameAsRead(dc_, row), QStringLiteral("changed"));
}

// A session that is no leave leaves the status line as it is.
void CardEditor::ShowBalanceUpdated(LeaveKind kind, const QString& sickText)
{
    if (kind == LeaveKind::Vacation)
        window_.SetStatus(VacationUpdatedText);
    else if (kind == LeaveKind::Sick)
        window_.SetStatus(sickText);
}

void CardEditor::AfterUpdate()
{
    window_.EnableEmployeeList();
}

void CardEditor::AfterInsert(int row)
{
    // The mode is read once, so both tests judge the same value.
    const QString mode = Mode();
    if (mode == ModeTimeClock)
        window_.ApplyHoursLook();
    else if (mode == ModeAdminEmployees && admin_.AfterEmployeeInsert)
        admin_.AfterEmployeeInsert(row);
}

// True lets the delete go on. Sessions and password rows ask the user here, and the employee view
// decides through its own callback. Other modes pass without a question.
bool CardEditor::BeforeDelete(int row)
{
    const QString mode = Mode();
    if (mode == ModeTimeClock)
        return ConfirmRowDelete();
    if (mode == ModeAdminEmployees)
        return admin_.BeforeEmployeeDelete && admin_.BeforeEmployeeDelete(row);
    if (mode == ModeAdminShowPws) {
        // Without its row the administrator gate would come back open, with an empty password.
        trap::Guard guard(Module, QStringLiteral("grdTimeCard_BeforeDelete"), {row});
        ado::Connection* cn = Connection();
        // With no open connection the row can not be checked, so it is kept.
        if (!cn)
            return false;
        if (IsAdministratorRow(*cn, dc_.Key(row))) {
            dialogs::MsgBox(AdminRowKeptText, dialogs::Exclamation, AdminRowKeptTitle);
            return false;
        }
        return ConfirmRowDelete();
    }
    return true;
}
