#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "timeclock/clock/CardEditing.h"
#include "timeclock/window/frmLogin.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyleHints>
#include <QTableView>
#include <QTest>

#include <functional>
#include <ostream>

namespace {

// Ann Archer, out since half past seven, and Bob Baker, punched in since seven.
const QString Staff = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (1, 'Archer', 'Ann', 15), (2, 'Baker', 'Bob', 12);"
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (2, 'HoursWorked', '2026-03-09 07:00:00', 0);"
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 'HoursWorked', '2026-03-09 06:00:00', '2026-03-09 07:30:00', 1.5, 0);");

int DoubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

// A press and release of the left button as the window system delivers them, stamped `at`
// milliseconds; a press that follows the last one within the double-click interval comes with the
// double-click event the system adds to it.
// The press lands on `target` at `point`.
void PressAt(QWidget* target, const QPointF& point, quint64 at, bool withDoubleClick)
{
    const QPointF global = target->mapToGlobal(point);
    QMouseEvent press(QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(at);
    QApplication::sendEvent(target, &press);
    if (withDoubleClick) {
        QMouseEvent dbl(QEvent::MouseButtonDblClick, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        dbl.setTimestamp(at);
        QApplication::sendEvent(target, &dbl);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    release.setTimestamp(at);
    QApplication::sendEvent(target, &release);
    QCoreApplication::processEvents();
}

void PressAt(QPushButton* button, quint64 at, bool withDoubleClick)
{
    PressAt(button, QRectF(button->rect()).center(), at, withDoubleClick);
}

// Two presses `gap` milliseconds apart.
void TwoPresses(QPushButton* button, int gap)
{
    constexpr quint64 first = 5'000'000;
    PressAt(button, first, false);
    PressAt(button, first + static_cast<quint64>(gap), gap < DoubleClickInterval());
}

// The Space key pressed and let go on the button, stamped `at`.
void SpaceAt(QPushButton* button, quint64 at)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    press.setTimestamp(at);
    QApplication::sendEvent(button, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    release.setTimestamp(at);
    QApplication::sendEvent(button, &release);
    QCoreApplication::processEvents();
}

class ClockButtonsTest : public MainWindowTest {
protected:
    frmTimeClock& Open(const QString& extra = {})
    {
        frmTimeClock& w = Start(Staff + extra);
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }

    static void Pick(frmTimeClock& w, qint64 EmployeeId)
    {
        QTableView* view = w.grdEmployees->View();
        const QRect cell = view->visualRect(view->model()->index(ListRowOf(w, EmployeeId), ListColName));
        ASSERT_TRUE(cell.isValid());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(EmployeeId));
    }

    // "rows/closed rows" of an employee.
    QString Rows(qint64 EmployeeId)
    {
        return Query(QStringLiteral("SELECT COUNT(*) || '/' || COUNT(TimeOut) FROM TimeClock WHERE EmployeeId = %1").arg(EmployeeId))
            .toString();
    }
};

struct Presses {
    const char* name;
    // Milliseconds between the two presses, by the double-click interval in force.
    std::function<int(int)> gap;
    // Bob's rows after the presses: one punch closes his open row, a second opens a new one.
    const char* bobsRows;
};

void PrintTo(const Presses& p, std::ostream* os)
{
    *os << p.name;
}

class DoublePressTest : public ClockButtonsTest, public ::testing::WithParamInterface<Presses> {};

// Two presses within the system's double-click interval are one press: Bob, punched in, is punched
// out once, not out and in again at the same second. A press after the interval punches again.
TEST_P(DoublePressTest, PunchButtonActsOncePerDoubleClickInterval)
{
    frmTimeClock& w = Open();
    ASSERT_GT(DoubleClickInterval(), 350);
    Pick(w, 2);
    DialogScript none;
    TwoPresses(w.cmdTimeClock[0], GetParam().gap(DoubleClickInterval()));
    EXPECT_EQ(Rows(2), QString::fromLatin1(GetParam().bobsRows));
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2));
}

INSTANTIATE_TEST_SUITE_P(
    Gaps, DoublePressTest,
    ::testing::Values(Presses{"AtOnce", [](int) { return 0; }, "1/1"},
                      Presses{"Ms150", [](int) { return 150; }, "1/1"},
                      Presses{"Ms350", [](int) { return 350; }, "1/1"},
                      Presses{"JustWithinTheInterval", [](int interval) { return interval - 1; }, "1/1"},
                      Presses{"AtTheInterval", [](int interval) { return interval; }, "2/1"},
                      Presses{"WellAfterIt", [](int interval) { return interval + 1500; }, "2/1"}),
    [](const ::testing::TestParamInfo<Presses>& info) { return std::string(info.param.name); });

// A name pressed twice within the double-click interval opens its card once: the second press of
// the double click does not close it again, whether or not the window system adds a double-click
// event to it (it adds none where the first press's road gave the pointer to another receiver).
// After the interval a press on the chosen name acts.
class NameDoublePressTest : public ClockButtonsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NameDoublePressTest, OpensItsCardOnce)
{
    const bool withDoubleClick = GetParam();
    frmTimeClock& w = Open();
    QTableView* view = w.grdEmployees->View();
    const auto pressName = [&](quint64 at, bool doubleClick) {
        const QRect name = view->visualRect(view->model()->index(ListRowOf(w, 2), ListColName));
        PressAt(view->viewport(), QRectF(name).center(), at, doubleClick);
    };
    DialogScript none;
    constexpr quint64 first = 5'000'000;
    pressName(first, false);
    pressName(first + 150, withDoubleClick);
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2)) << "double-click event: " << withDoubleClick;
    pressName(first + static_cast<quint64>(DoubleClickInterval()) + 500, false);
    EXPECT_EQ(w.SelectedEmployeeId(), std::nullopt) << "double-click event: " << withDoubleClick;
}

INSTANTIATE_TEST_SUITE_P(DoubleClickEvent, NameDoublePressTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Added" : "Missing"; });

TEST_F(ClockButtonsTest, TwoSpacePressesOnThePunchButtonPunchOnce)
{
    frmTimeClock& w = Open();
    Pick(w, 2);
    DialogScript none;
    SpaceAt(w.cmdTimeClock[0], 7'000'000);
    SpaceAt(w.cmdTimeClock[0], 7'000'150);
    EXPECT_EQ(Rows(2), QStringLiteral("1/1"));
    SpaceAt(w.cmdTimeClock[0], 7'000'000 + static_cast<quint64>(DoubleClickInterval()) + 100);
    EXPECT_EQ(Rows(2), QStringLiteral("2/1"));
}

// A double press on the lock button unlocks the card and leaves it unlocked; it is not unlocked
// and locked again behind the person's back.
TEST_F(ClockButtonsTest, DoublePressOnTheLockButtonUnlocksOnce)
{
    frmTimeClock& w = Open(NoAdminPassword);
    Pick(w, 1);
    DialogScript none;
    TwoPresses(w.cmdTimeClock[1], 150);
    EXPECT_FALSE(w.TimeCardLocked);
}

// A double press on the print button prints the card once: one printer dialog, one document.
TEST_F(ClockButtonsTest, DoublePressOnThePrintButtonPrintsOnce)
{
    frmTimeClock& w = Open();
    Pick(w, 1);
    DialogScript script;
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("card.pdf")));
    TwoPresses(w.cmdTimeClock[2], 150);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.Asked().size(), 1u);
}

// While the card is unlocked for a correction the punch button is held: a punch would add or close
// a row in the middle of the correction. Locking the card gives it back.
TEST_F(ClockButtonsTest, PunchButtonIsHeldWhileTheCardIsUnlocked)
{
    frmTimeClock& w = Open(NoAdminPassword);
    Pick(w, 2);
    DialogScript none;
    QTest::mouseClick(w.cmdTimeClock[1], Qt::LeftButton);
    ASSERT_FALSE(w.TimeCardLocked);
    EXPECT_FALSE(w.cmdTimeClock[0]->isEnabled());
    EXPECT_TRUE(w.cmdTimeClock[1]->isEnabled());
    EXPECT_TRUE(w.cmdTimeClock[2]->isEnabled());
    w.cmdTimeClock_Click(0);
    EXPECT_EQ(Rows(2), QStringLiteral("1/0"));

    // Another name picked while the card stays unlocked: still held.
    Pick(w, 1);
    EXPECT_FALSE(w.TimeCardLocked);
    EXPECT_FALSE(w.cmdTimeClock[0]->isEnabled());

    w.cmdTimeClock[1]->click();
    ASSERT_TRUE(w.TimeCardLocked);
    EXPECT_TRUE(w.cmdTimeClock[0]->isEnabled());
    w.cmdTimeClock[0]->click();
    EXPECT_EQ(Rows(1), QStringLiteral("2/1"));
}

// Where the focus stands in the clock view when Esc is pressed on an unlocked card.
struct EscFrom {
    const char* name;
    std::function<QWidget*(frmTimeClock&)> target;
};

void PrintTo(const EscFrom& e, std::ostream* os)
{
    *os << e.name;
}

class EscTest : public ClockButtonsTest, public ::testing::WithParamInterface<EscFrom> {};

// Right after the administrator's login has unlocked the card, Esc takes the road back wherever
// the focus stands: the hints, then the clock view with a locked card and nobody chosen.
TEST_P(EscTest, EscOnAnUnlockedCardTakesTheRoadBackFromAnywhereInTheClockView)
{
    frmTimeClock& w = Open();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Pick(w, 1);
    {
        DialogScript script;
        script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) {
            auto& login = static_cast<frmLogin&>(dlg);
            login.txtPassword->setText(QStringLiteral("Dorad"));
            login.cmdOk->click();
        });
        QTest::mouseClick(w.cmdTimeClock[1], Qt::LeftButton);
    }
    ASSERT_FALSE(w.TimeCardLocked);
    QWidget* target = GetParam().target(w);
    ASSERT_NE(target, nullptr);

    DialogScript script;
    script.ExpectMsgBox(EntryHintsTitle, dialogs::Ok);
    QTest::keyClick(target, Qt::Key_Escape);

    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(w.TimeCardLocked);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("TimeClock"));
    EXPECT_FALSE(w.SelectedEmployee.has_value());
    EXPECT_EQ(w.grdTimeCard->Caption(), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Focus, EscTest,
    ::testing::Values(EscFrom{"WhereTheLoginLeftIt", [](frmTimeClock& w) { return w.focusWidget(); }},
                      EscFrom{"TheLockButton", [](frmTimeClock& w) -> QWidget* {
                                  w.cmdTimeClock[1]->setFocus();
                                  return w.cmdTimeClock[1];
                              }},
                      EscFrom{"TheEmployeeList", [](frmTimeClock& w) -> QWidget* {
                                  w.grdEmployees->View()->setFocus();
                                  return w.grdEmployees->View();
                              }},
                      EscFrom{"TheWindow", [](frmTimeClock& w) -> QWidget* { return &w; }}),
    [](const ::testing::TestParamInfo<EscFrom>& info) { return std::string(info.param.name); });

// Esc elsewhere in the clock view with the card locked does nothing.
TEST_F(ClockButtonsTest, EscWithTheCardLockedKeepsTheCardShown)
{
    frmTimeClock& w = Open();
    Pick(w, 1);
    DialogScript none;
    QTest::keyClick(w.grdEmployees->View(), Qt::Key_Escape);
    EXPECT_TRUE(none.Asked().empty());
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(1));
}

} // namespace
