#pragma once

#include "shared/Currency.h"

#include <QDateTime>
#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

struct Program;

namespace ado {
class Connection;
class DataControl;
struct Error;
}

// How the time card is edited in place: what a typed cell becomes, what a saved or deleted row
// writes, and the questions and hints on the way. The grid's event handlers call in here.

inline const QString ModeTimeClock = QStringLiteral("TimeClock");
inline const QString ModeAdminEmployees = QStringLiteral("AdminEmployees");
inline const QString ModeAdminShowPws = QStringLiteral("AdminShowPws");

inline const QString TimeInFirstText = QStringLiteral("TimeIn must be entered First");
inline const QString VacationUpdatedText = QStringLiteral("Available Vacation Hours for this employee have been updated");
inline const QString SickUpdatedText = QStringLiteral("Available Sick Time Hours for this employee have been updated");
inline const QString SickGivenBackText = QStringLiteral("Available Sick Hours for this employee have been updated");
inline const QString StuckText = QStringLiteral("Stuck? Press the ESC key, Or Enter the Date & Time");

inline const QString EntryHintsTitle = QStringLiteral("Time Card Data Entry Hints");
// The hints shown when Esc ends the editing of an unlocked card.
QString EntryHintsText();

inline const QString DeleteRowTitle = QStringLiteral("Caution, you are about to delete a row");
inline const QString DeleteRowText = QStringLiteral("Do you Really want to delete the selected row?");
inline const QString RowNotDeletedTitle = QStringLiteral("Row Not Deleted");
inline const QString AdminRowKeptTitle = RowNotDeletedTitle;
inline const QString AdminRowKeptText =
    QStringLiteral("The Admin row holds the administrator password and can not be deleted.");
inline const QString HoursRefusedTitle = QStringLiteral("Time Not Accepted");
inline const QString RowRefusedTitle = QStringLiteral("Row Not Saved");
// Why a row of a table other than the time card was not saved; what was typed stays in the row.
QString RowRefusedText(const QString& why);
// Why a card row is not saved (or, `deleting`, not deleted) when the database no longer holds it as a
// session of the employee whose card is shown.
QString GoneRowText(bool deleting);
// Why no card row is saved (or, `deleting`, deleted) when the database no longer holds the card's
// employee number under the name the card shows.
QString NotThePersonShownText(const QString& name, bool deleting);
// Why the card can not be left while a time cell holds text that is no date and time.
QString UnreadableTimeText(const QString& column);

enum class LeaveKind { None, Vacation, Sick };
// "VacationHrs" and "SickHours" draw on a balance; the words compare without regard to letter case.
LeaveKind LeaveKindOf(const QString& SessionType);

// What a saved card row holds besides what was typed: the shown employee's key, Posted 0 when it
// is empty and "HoursWorked" when the type is empty, so a row added on the card is an unposted work
// session of the employee whose card it is. False, with nothing changed, when no employee is shown.
bool FillSavedCardRow(QVariantMap& values, std::optional<qint64> shownEmployeeId);

// A change of an employee's leave balance caused by a card row.
struct BalanceChange {
    LeaveKind Kind = LeaveKind::None; // None: no balance changed
    Currency Hours;                   // added to the balance
};

// The balance change a save of the stored card row causes (the stored hours less the new ones),
// written on `cn` inside the data control's save transaction, before the row itself. Rows that are
// no leave, or whose hours did not change, write nothing. Because the change is measured against
// the stored hours, saving the same hours again changes no balance a second time. nullopt when
// the write failed (reported through the guard in force).
std::optional<BalanceChange> SaveCardRowBalance(ado::Connection& cn, qint64 TrxId, const QVariantMap& values);

// Gives a leave row's hours back to the employee's balance, written on `cn` inside the data
// control's delete transaction, before the row goes. nullopt when it failed (reported through the
// guard in force).
std::optional<BalanceChange> DeleteCardRowBalance(ado::Connection& cn, qint64 TrxId);

// True when the stored Passwords row is the administrator's (Type and UserName "Admin"), and also
// when it cannot be read, so a failed read never lets that row go.
bool IsAdministratorRow(ado::Connection& cn, const QVariant& rowid);

// Yes/No/Cancel without icon, Yes the default; true only for Yes.
bool ConfirmRowDelete();

// What the rules need of the window that shows the card. Every member must be set.
struct CardWindow {
    std::function<QString()> ScreenMode;
    std::function<bool()> TimeCardLocked;
    // The employee whose card is shown; none while no card is open.
    std::function<std::optional<qint64>()> SelectedEmployeeId;
    // The name the card shows that employee under: a row is saved for them only while the database
    // holds their key under it (FindShownEmployee).
    std::function<QString()> SelectedEmployeeName;
    // The "Msg" panel of the status bar.
    std::function<void(const QString&)> SetStatus;
    // Hours read-only, grey and "0.00".
    std::function<void()> ApplyHoursLook;
    std::function<void()> SetTcModeToTimeClock;
    std::function<void()> EnableEmployeeList;
    std::function<void()> EmployeeSelected;
    std::function<void()> DisplayEmpVacStatus;
};

// What the grid's events do while it shows the employee table of the employee editor. Filled by the
// editor; an empty member does nothing (BeforeEmployeeDelete: the deletion goes ahead).
struct EmployeeAdminHooks {
    // Before the current cell leaves a row or a column: stores the editor's boxes.
    std::function<void()> UpdateEmpInfo;
    // The current row is a stored employee: shows it in the editor.
    std::function<void(int row)> DisplayEmpInfo;
    // The current row is the new-row position: empties the editor's boxes.
    std::function<void()> ClearEmpInfo;
    // A new employee row was saved: rebuilds the table so it shows the key the database gave.
    std::function<void(int row)> AfterEmployeeInsert;
    // Asks, and removes the employee's time clock rows; false keeps the row.
    std::function<bool(int row)> BeforeEmployeeDelete;
    // Esc is about to leave the view: stores what the view holds as its close button does; false
    // keeps the administrator in the view.
    std::function<bool()> StoreBeforeLeaving;
};

// The grid's event handling, by screen mode, over the window's data control. Display-free: it
// reads and writes the control's rows and speaks through the dialog seam and the window's seams.
class CardEditor {
public:
    CardEditor(Program& p, ado::DataControl& Adodc1, CardWindow window);
    ~CardEditor();
    CardEditor(const CardEditor&) = delete;
    CardEditor& operator=(const CardEditor&) = delete;

    EmployeeAdminHooks& AdminHooks() { return admin_; }

    // Start of a cell edit; true cancels it.
    bool BeforeColEdit(int row, const QString& column);
    // Every character typed into the grid; returns what reaches the cell, 0 for nothing.
    int KeyPress(int KeyAscii, int row, const QString& column);
    // A cell edit being accepted with the typed value. In the time clock the value is completed and
    // checked and Hours recomputed; false when the cell keeps its previous value.
    bool CommitCell(int row, const QString& column, const QVariant& typed);
    void AfterColUpdate();
    // The person starts a new row.
    void OnAddNew();
    // The current cell is about to leave its row or column; true cancels the move.
    bool BeforeRowColChange();
    void RowColChange(int row);
    void HeadClick();
    // The data control refused a row.
    void Error(const ado::Error& error);

    // Hooked to the data control: the save of a row, a saved new row, the delete of a row, and
    // the balance writes inside the control's save and delete transactions.
    bool BeforeUpdate(int row, QVariantMap& values);
    void AfterUpdate();
    void AfterInsert(int row);
    bool BeforeDelete(int row);
    bool WithinSave(ado::Connection& cn, int row, const QVariantMap& values);
    bool WithinDelete(ado::Connection& cn, int row);

private:
    QString Mode() const { return window_.ScreenMode(); }
    bool IsEmpty(int row, const QString& column) const;
    ado::Connection* Connection() const;
    // False, after a box that says why, when the database no longer holds the person the card shows,
    // or the row (none for a new one) is gone (unless it is being deleted) or its key stands for
    // another person's session.
    bool OnTheShownCard(ado::Connection& cn, std::optional<qint64> TrxId, bool deleting);
    // False, with the connection's LastError saying why, when the employee editor's row no longer
    // stands for the name it was read under.
    bool SameEmployeeAsRead(ado::Connection& cn, int row);
    void ShowBalanceUpdated(LeaveKind kind, const QString& sickText);

    Program& p_;
    ado::DataControl& dc_;
    CardWindow window_;
    EmployeeAdminHooks admin_;
    // The row whose save the control is carrying out, between BeforeUpdate and the save's end.
    std::optional<int> saving_;
    QMetaObject::Connection rowSaved_;
};
