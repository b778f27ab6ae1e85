#pragma once

#include "platform/widgets/Panel3D.h"
#include "timeclock/employees/EmployeeAdmin.h"

#include <QString>

#include <array>
#include <functional>

class QAbstractButton;
class QColor;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
struct Program;

namespace ado {
class DataControl;
}

// The employee editor panel that the main window puts into its first pane while the time card
// grid shows the employee table. It shows the leave balances, the hours of a leave day and the
// clock password of the employee it holds (AdminEmployeeId), and stores them when the
// administrator leaves that employee. It also carries the leave calendar's buttons and legend.
// The width a line edit gives its text, inside its frame and margins.
int LineEditRoom(const QLineEdit& box);

class panEmpAdmin : public widgets::Panel3D {
    Q_OBJECT
public:
    explicit panEmpAdmin(Program& p, QWidget* parent = nullptr);

    // Indexes 1 to 6, 8 and 9 are used, as designed.
    std::array<QLabel*, 10> lblEmpAdmin{};
    std::array<QLineEdit*, 4> txtEmpAdmin{};
    QLineEdit* txtPassword = nullptr;
    std::array<QPushButton*, 7> cmdEmpAdmin{};
    QGroupBox* CalendarLedgen = nullptr;
    QLabel* lblEmpsOnVacation = nullptr;

    // The employee whose values the boxes show; empty while none is.
    QString AdminEmployeeId;

    // The panel's part of opening the view: year buttons hidden, button captions, the default
    // break length from the user's settings.
    void PrepareForOpen();
    // The calendar's colours for this employee's vacation days (also the name label) and for
    // other employees' vacation days.
    void SetLegendColors(const QColor& ownBack, const QColor& ownFore, const QColor& otherBack, const QColor& otherFore);
    // The open calendar's legend for this employee: the kind's caption in the kind's colours.
    void ShowOwnLegend(const QString& caption, const QColor& back, const QColor& fore);

    // Shows the employee of the table's row; the text for the status panel "Msg" comes back
    // ("Employed for: ..." or empty).
    QString DisplayEmpInfo(const ado::DataControl& table, int row, const QDateTime& now);
    // The table's add-new row, and the view as it opens: no name, blank boxes that take no typing,
    // and no employee held, so nothing is stored for the one shown before.
    void ShowAddNewRow();
    // The calendar buttons open only while an employee is shown; an open calendar always closes.
    void EnableCalendarButtons();

    EmpAdminBoxes Boxes() const;
    // Stores the boxes the administrator changed for AdminEmployeeId, and nothing when none was
    // changed. False when a box holds something that cannot be stored (the person has been told,
    // the boxes keep their text, the box has the focus) or the write failed; the caller then keeps
    // the administrator on this employee.
    bool UpdateEmpInfo();

    // A balance box (BoxVacation or BoxSick) given the value just stored for the employee; the
    // editor's later save leaves that balance alone.
    void ShowStoredBalance(int box, Currency stored);

    // Every button first keeps a blank break box as "0" and saves it as the user's default
    // break; the close button then stores the boxes and hands over to the window (nothing is
    // left when a box is refused), the others go to the calendar.
    void cmdEmpAdmin_Click(int Index);
    // The caption of a calendar button (1, 2, 5, 6) while its calendar is closed.
    static QString RestCaption(int Index);

    // The window's click: its sound, then its look at rest, given to a pressed button.
    std::function<void(QAbstractButton*)> ButtonClick;
    // The window's part of leaving the view after the boxes were stored.
    std::function<void()> Closed;
    // Calendar buttons (1 to 6), served by the leave calendar when it is there.
    std::function<void(int Index)> CalendarButton;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int BoxIndex(QObject* watched) const;
    // Widens the calendar legend, and the panel's least width, to its captions as they are now.
    void FitFigureBoxes();
    void FitNameLabel();
    // The shown employee's full name in the name label; empty hides the label.
    void ShowName(const QString& name);
    void FitLegend();
    // Fills the boxes for an employee (none: empty id) and remembers them as filled.
    void FillBoxes(const QString& EmployeeId, const EmpAdminBoxes& boxes);

    Program& p_;
    EmpAdminBoxes filled_;
    int nameDesignWidth_ = 0;
};

inline const QString EmpAdminRefusedTitle = QStringLiteral("Oops!");
