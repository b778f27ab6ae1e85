#pragma once

#include "timeclock/employees/LeaveBooking.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QPushButton;
class frmTimeClock;
struct SessionColorPair;

// The leave calendar of the employee editor: buttons 1, 2, 5 and 6 of the editor panel open and
// close a year calendar of their kind in pane 4 (in place of the employee table), 3 and 4 step its
// year, and a click on a day books or removes leave of the open kind for the employee the panel
// shows. Bookings, removals and the balances they move are stored at the click.
class LeaveCalendar : public QObject {
    Q_OBJECT
public:
    explicit LeaveCalendar(frmTimeClock& w);

    // The kind of the open calendar: "VacationHrs", "SickHours", "HolidayHours" or "Lunch/Break".
    QString CalendarSessionType;
    // The last date the calendar reported ("3/7/2026") and how many reports of it followed since.
    QString LastCalendarDate;
    int CalendarRepeatClicks = 0;

    // Buttons 1 to 6 of the editor panel, after the panel's own share of every click.
    void cmdEmpAdmin_Click(int Index);
    // Shows the calendar for CalendarSessionType with the days of its kind marked.
    void ShowCalendar();
    void Calendar_DateChange(int nDOW, int nDay, int nMonth, int nYear);
    void Calendar_MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift);
    void Calendar_MouseUp();
    // The editor is closing: calendar and legend hidden, the table back in pane 4.
    void HideWithPanel();

private:
    static void SetCaptionThatFits(QPushButton& button, const QString& caption);
    void Open(int Index);
    void Close(int Index);
    void StepYear(int years);
    void Mark(const QString& kind, bool ownOnly, const SessionColorPair& pair);
    // Runs a booking or removal for the employee the panel shows, once the boxes are stored, and
    // shows the balance it stored; nullopt (the administrator told why) when nothing changed.
    std::optional<LeaveChange> Change(const std::function<LeaveChange(const QString& EmployeeId)>& change);
    void Book(const QDate& day);
    void Remove(const QDate& day);
    void ListEmpsOnVacation(const QDate& day);
    void ShowTableInPane4();
    const SessionColorPair& PairOf(const QString& kind) const;

    frmTimeClock& w_;
};
