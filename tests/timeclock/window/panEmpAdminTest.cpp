/*
 * Checks the employee administration panel against a temporary database holding one fully filled
 * employee and one with just a name. Tests usually show a row with DisplayEmpInfo, edit the boxes,
 * call UpdateEmpInfo or click the close button, and read the columns back from the database. The
 * id kept by the panel when a row is shown decides which employee is stored, and an empty id means
 * nothing is written. Other tests cover what the boxes accept from keys, paste and loss of focus,
 * and whether long values fit.
 */
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/ado/Recordset.h"
#include "platform/registry/Registry.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A fixed clock keeps the length of employment the same on each run.
const QDateTime kNow(QDate(2005, 6, 10), QTime(9, 0));

// The members are destroyed in reverse order: the table goes before the Program whose connection
// it uses, and the folder with the database goes last. SetUp must open the connection before the
// command and the table are bound to it, and a failed ASSERT there keeps the test body from
// running.
class panEmpAdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Employee 2 leaves the balances, hours per day, password and hire date NULL, which is
        // what the tests of empty boxes rely on.
        ASSERT_TRUE(p.VmAdoCn->Open(folder.DatabaseWithSql(QStringLiteral(
            "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage, DateHired, VacationHrsAvailable,"
            " SickHrsAvailable, HrsPerDay, EmpPwd)"
            " VALUES (1, 'Smith', 'Mary', 'J', 12.5, '2001-03-15 00:00:00', 40, 12.5, 8, 'abc');"
            "INSERT INTO Employees (EmployeeId, LastName, FirstName) VALUES (2, 'Adams', 'Al');"))));
        p.vmAdoCmd->SetActiveConnection(p.VmAdoCn.get());
        table.SetConnection(p.VmAdoCn.get());
        table.SetRecordSource(EmployeeAdminSource);
        ASSERT_TRUE(table.Refresh());
    }

    // Reads with a recordset of its own rather than through table, so a test sees what was written
    // to the database and not the rows loaded earlier.
    QVariant Stored(const QString& column, int EmployeeId)
    {
        ado::Recordset rs;
        EXPECT_TRUE(rs.Open(QStringLiteral("SELECT %1 FROM Employees WHERE EmployeeId = %2").arg(column).arg(EmployeeId),
                            *p.VmAdoCn));
        return rs.Field(0);
    }

    // Finds the row by id, so the tests do not depend on the order the record source gives. The
    // result is -1 when the id is absent.
    int Row(int EmployeeId) const
    {
        for (int r = 0; r < table.RecordCount(); ++r) {
            if (table.Value(r, QStringLiteral("EmployeeId")).toInt() == EmployeeId)
                return r;
        }
        return -1;
    }

    TempProgramFolder folder;
    Program p;
    ado::DataControl table;
};

TEST_F(panEmpAdminTest, ShowingAnEmployeeFillsNameLegendBoxesAndYears)
{
    panEmpAdmin pan(p);
    const QString msg = pan.DisplayEmpInfo(table, Row(1), kNow);
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QStringLiteral("Mary J Smith"));
    EXPECT_EQ(pan.lblEmpAdmin[6]->text(), QStringLiteral("Mary's Vacation Days"));
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("40"));
    EXPECT_EQ(pan.txtEmpAdmin[1]->text(), QStringLiteral("12.5"));
    EXPECT_EQ(pan.txtEmpAdmin[2]->text(), QStringLiteral("8"));
    EXPECT_EQ(pan.txtPassword->text(), QStringLiteral("abc"));
    EXPECT_EQ(pan.AdminEmployeeId, QStringLiteral("1"));
    // From 15 March 2001 to 10 June 2005 is 1548 days, about 4.24 years, so a plain day count cut
    // to two decimals would not give the 4.25 expected here.
    EXPECT_EQ(msg, QStringLiteral("Employed for: 4.25 Yrs"));
}

TEST_F(panEmpAdminTest, EveryBalanceShowsWholeFromItsFirstDigit)
{
    // Table is not refreshed after this change, yet 110.99 is expected in place of the 40 loaded
    // in SetUp. The balances therefore have to come from the database as it stands when the
    // employee is shown.
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET VacationHrsAvailable = 110.99,"
                                                  " SickHrsAvailable = -1110.9999, HrsPerDay = 8888.25 WHERE EmployeeId = 1"),
                                   {}));
    panEmpAdmin pan(p);
    pan.show();
    pan.DisplayEmpInfo(table, Row(1), kNow);
    // The break box is no part of the employee's row, so its long value is set by hand.
    pan.txtEmpAdmin[3]->setText(QStringLiteral("-88.5"));
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("110.99"));
    for (int i = 0; i < 4; ++i) {
        QLineEdit* box = pan.txtEmpAdmin[i];
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 1, LineEditRoom(*box)) << box->text().toStdString();
        // The box stands inside the panel, right of its caption, and the break box's "Hrs" after it.
        EXPECT_LE(box->geometry().right(), box->parentWidget()->minimumWidth()) << i;
    }
    EXPECT_GT(pan.lblEmpAdmin[9]->x(), pan.txtEmpAdmin[3]->geometry().right());
    EXPECT_GT(pan.txtEmpAdmin[0]->x(), pan.lblEmpAdmin[3]->x() + pan.lblEmpAdmin[3]->fontMetrics().horizontalAdvance(pan.lblEmpAdmin[3]->text()));
}

TEST_F(panEmpAdminTest, ALongNameOfTheEmployeeShownIsReadWhole)
{
    ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET FirstName = 'Thi Minh', MI = 'Y',"
                                                  " LastName = 'Abernathy-Llewellyn' WHERE EmployeeId = 1"),
                                   {}));
    ASSERT_TRUE(table.Refresh());
    panEmpAdmin pan(p);
    pan.show();
    pan.DisplayEmpInfo(table, Row(1), kNow);
    const QLabel* name = pan.lblEmpAdmin[2];
    EXPECT_EQ(name->text(), QStringLiteral("Thi Minh Y Abernathy-Llewellyn"));
    EXPECT_GE(name->contentsRect().width(), name->fontMetrics().horizontalAdvance(name->text()));
    // Compared with the parent's minimum width, so the name has to fit even when the panel is at
    // its narrowest.
    EXPECT_LE(name->geometry().right(), name->parentWidget()->minimumWidth());
}

TEST_F(panEmpAdminTest, ANewEmployeeShowsEmptyBoxesAndOnlyAChangedBoxIsStored)
{
    panEmpAdmin pan(p);
    // Employee 1 is shown first so that any value left over in the boxes would be noticed.
    // Employee 2 has no hire date, which gives an empty message instead of a length of employment.
    pan.DisplayEmpInfo(table, Row(1), kNow);
    EXPECT_EQ(pan.DisplayEmpInfo(table, Row(2), kNow), QString());
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QStringLiteral("Al Adams"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(pan.txtEmpAdmin[i]->text(), QString()) << i;
    EXPECT_EQ(pan.txtPassword->text(), QString());
    DialogScript script;
    ASSERT_TRUE(pan.UpdateEmpInfo());
    // Saving untouched boxes must leave NULL in place: a 0 or an empty password written here would
    // turn "not set" into a value.
    for (const char* column : {"VacationHrsAvailable", "SickHrsAvailable", "HrsPerDay", "EmpPwd"})
        EXPECT_TRUE(Stored(QString::fromLatin1(column), 2).isNull()) << column;

    // One changed box writes one column. The three others stay NULL although the same save covers
    // them.
    pan.txtEmpAdmin[1]->setText(QStringLiteral("4"));
    ASSERT_TRUE(pan.UpdateEmpInfo());
    EXPECT_EQ(Stored(QStringLiteral("SickHrsAvailable"), 2).toDouble(), 4.0);
    EXPECT_TRUE(Stored(QStringLiteral("VacationHrsAvailable"), 2).isNull());
    EXPECT_TRUE(Stored(QStringLiteral("HrsPerDay"), 2).isNull());
    EXPECT_TRUE(Stored(QStringLiteral("EmpPwd"), 2).isNull());
}

TEST_F(panEmpAdminTest, SavingTrimsThePasswordAndKeepsItsApostrophe)
{
    panEmpAdmin pan(p);
    pan.DisplayEmpInfo(table, Row(1), kNow);
    // Blanks around a number are tolerated and 16 is stored. The password is trimmed too, and the
    // box itself shows the trimmed text afterwards.
    pan.txtEmpAdmin[0]->setText(QStringLiteral(" 16 "));
    pan.txtEmpAdmin[1]->setText(QStringLiteral("2.5"));
    pan.txtEmpAdmin[2]->setText(QStringLiteral("7.5"));
    // An apostrophe would end a quoted SQL literal, so this value also shows that the password
    // reaches the database intact.
    pan.txtPassword->setText(QStringLiteral(" o'k "));
    DialogScript script;
    ASSERT_TRUE(pan.UpdateEmpInfo());
    EXPECT_EQ(pan.txtPassword->text(), QStringLiteral("o'k"));
    EXPECT_EQ(Stored(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 16.0);
    EXPECT_EQ(Stored(QStringLiteral("SickHrsAvailable"), 1).toDouble(), 2.5);
    EXPECT_EQ(Stored(QStringLiteral("HrsPerDay"), 1).toDouble(), 7.5);
    EXPECT_EQ(Stored(QStringLiteral("EmpPwd"), 1).toString(), QStringLiteral("o'k"));
}

TEST_F(panEmpAdminTest, AMalformedNumberIsRefusedAndNothingOfTheRowIsLost)
{
    panEmpAdmin pan(p);
    pan.DisplayEmpInfo(table, Row(1), kNow);
    // This box is valid and comes before the malformed one, yet 40 must still be stored
    // afterwards. All boxes have to pass before anything is written, or a refused save would leave
    // the row half changed.
    pan.txtEmpAdmin[0]->setText(QStringLiteral("30"));
    pan.txtEmpAdmin[1]->setText(QStringLiteral("1.2.3"));
    pan.txtPassword->setText(QStringLiteral("new"));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok).TextContains(QStringLiteral("Sick Hours Available"));
    EXPECT_FALSE(pan.UpdateEmpInfo());
    // The refused entries remain in the boxes, so the user can correct one without typing the rest
    // again.
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("30"));
    EXPECT_EQ(pan.txtEmpAdmin[1]->text(), QStringLiteral("1.2.3"));
    EXPECT_EQ(pan.txtPassword->text(), QStringLiteral("new"));
    EXPECT_EQ(Stored(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 40.0);
    EXPECT_EQ(Stored(QStringLiteral("EmpPwd"), 1).toString(), QStringLiteral("abc"));
}

TEST_F(panEmpAdminTest, TheAddNewRowHoldsNoEmployeeSoNothingIsStored)
{
    panEmpAdmin pan(p);
    // Showing an employee first gives ShowAddNewRow an id and values to clear. If the old id
    // stayed, a later save would go to employee 1.
    pan.DisplayEmpInfo(table, Row(1), kNow);
    pan.ShowAddNewRow();
    EXPECT_EQ(pan.lblEmpAdmin[2]->text(), QString());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pan.txtEmpAdmin[i]->text(), QString()) << i;
        EXPECT_TRUE(pan.txtEmpAdmin[i]->isReadOnly()) << i;
    }
    EXPECT_EQ(pan.txtPassword->text(), QString());
    EXPECT_TRUE(pan.AdminEmployeeId.isEmpty());
    // This text is no number, yet the update returns true without a dialog: with no employee
    // shown, there is nothing to check or store.
    pan.txtEmpAdmin[1]->setText(QStringLiteral("oops"));
    DialogScript script;
    EXPECT_TRUE(pan.UpdateEmpInfo());
    EXPECT_EQ(Stored(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 40.0);
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(panEmpAdminTest, NumberBoxesTakeDigitsAndThePointAndBeepAtTheRest)
{
    panEmpAdmin pan(p);
    DialogScript script;
    for (int i = 0; i < 4; ++i) {
        pan.txtEmpAdmin[i]->clear();
        QTest::keyClicks(pan.txtEmpAdmin[i], QStringLiteral("1a2.,5"));
        EXPECT_EQ(pan.txtEmpAdmin[i]->text(), QStringLiteral("12.5")) << i;
    }
    // Each of the four boxes turns away the letter and the comma, which makes 2 x 4 = 8 beeps,
    // recorded by the script along with the dialogs.
    EXPECT_EQ(script.Asked().size(), 8u);
    QTest::keyClicks(pan.txtPassword, QStringLiteral("a,b'c-defghijk"));
    // The password box takes punctuation but stops at ten characters, so "hijk" is dropped.
    EXPECT_EQ(pan.txtPassword->text(), QStringLiteral("a,b'c-defg"));
    EXPECT_EQ(pan.txtPassword->echoMode(), QLineEdit::Password);
}

TEST_F(panEmpAdminTest, HoursPerDayAboveTwentyFourBecomeTwentyFourAsTheKeyIsReleased)
{
    panEmpAdmin pan(p);
    DialogScript script;
    for (const char* typed : {"30", "24.5"}) {
        pan.txtEmpAdmin[2]->clear();
        // Real key events are needed, since the limit is applied on release. For "30" the box
        // holds 3 after the first key, then 30 is cut to 24.
        QTest::keyClicks(pan.txtEmpAdmin[2], QString::fromLatin1(typed));
        EXPECT_EQ(pan.txtEmpAdmin[2]->text(), QStringLiteral("24")) << typed;
    }
    pan.txtEmpAdmin[2]->clear();
    // Exactly 24 is within the limit and stays. The vacation box below has no such limit and keeps
    // 300.
    QTest::keyClicks(pan.txtEmpAdmin[2], QStringLiteral("24"));
    EXPECT_EQ(pan.txtEmpAdmin[2]->text(), QStringLiteral("24"));
    pan.txtEmpAdmin[0]->clear();
    QTest::keyClicks(pan.txtEmpAdmin[0], QStringLiteral("300"));
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("300"));
}

TEST_F(panEmpAdminTest, PastedTextIsHeldToTheBoxCharacters)
{
    panEmpAdmin pan(p);
    pan.txtEmpAdmin[0]->clear();
    // The unwanted letter is taken out and the rest of the paste is kept, rather than the whole
    // text being refused.
    QApplication::clipboard()->setText(QStringLiteral("4x0"));
    pan.txtEmpAdmin[0]->paste();
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("40"));
}

TEST_F(panEmpAdminTest, LeavingAnEmptyHoursOrBreakBoxGivesZero)
{
    panEmpAdmin pan(p);
    for (int i = 0; i < 4; ++i) {
        pan.txtEmpAdmin[i]->setText(QStringLiteral("  "));
        // The panel is not shown here and so has no real focus to lose; the event is sent to each
        // box directly.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(pan.txtEmpAdmin[i], &out);
    }
    // Blanks count as empty, but just the hours per day and break boxes turn into 0. The vacation
    // and sick boxes keep what they held, so an unset balance does not become a zero by passing
    // through it.
    EXPECT_EQ(pan.txtEmpAdmin[0]->text(), QStringLiteral("  "));
    EXPECT_EQ(pan.txtEmpAdmin[1]->text(), QStringLiteral("  "));
    EXPECT_EQ(pan.txtEmpAdmin[2]->text(), QStringLiteral("0"));
    EXPECT_EQ(pan.txtEmpAdmin[3]->text(), QStringLiteral("0"));
}

TEST_F(panEmpAdminTest, OpeningTakesTheBreakLengthFromTheSettingsAndSetsTheCaptions)
{
    panEmpAdmin pan(p);
    pan.PrepareForOpen();
    // With no setting stored the break length falls back to 1. The second call below has to read
    // the setting again to show 0.5.
    EXPECT_EQ(pan.txtEmpAdmin[3]->text(), QStringLiteral("1"));
    registry::SaveSetting(QStringLiteral("Tempolark"), QStringLiteral("frmTimeClock"), QStringLiteral("DfltBrkHrs"),
                          QStringLiteral("0.5"));
    pan.PrepareForOpen();
    // Removed before the checks so that the setting does not carry over into other tests, where
    // the fallback of 1 would no longer appear.
    registry::DeleteSetting(QStringLiteral("Tempolark"), QStringLiteral("frmTimeClock"), QStringLiteral("DfltBrkHrs"));
    EXPECT_EQ(pan.txtEmpAdmin[3]->text(), QStringLiteral("0.5"));
    EXPECT_EQ(pan.cmdEmpAdmin[2]->text(), QStringLiteral("Dispense Sick Days"));
    // The panel is never shown in this test, so isVisible would be false for any button; isHidden
    // tells whether this one was hidden explicitly.
    EXPECT_TRUE(pan.cmdEmpAdmin[3]->isHidden());
    EXPECT_TRUE(pan.cmdEmpAdmin[4]->isHidden());
    EXPECT_EQ(pan.cmdEmpAdmin[0]->toolTip(), QStringLiteral("Save Data and Close Admin Panel"));
}

TEST_F(panEmpAdminTest, TheCloseButtonStoresFirstAndStaysWhenABoxIsRefused)
{
    panEmpAdmin pan(p);
    int closed = 0;
    pan.Closed = [&] { ++closed; };
    pan.DisplayEmpInfo(table, Row(1), kNow);
    // Two points are characters the box accepts but make no number, so the refusal comes from the
    // check made on saving.
    pan.txtEmpAdmin[0]->setText(QStringLiteral(".."));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Oops!"), dialogs::Ok);
    pan.cmdEmpAdmin[0]->click();
    EXPECT_EQ(closed, 0);
    pan.txtEmpAdmin[0]->setText(QStringLiteral("3"));
    // The same button now stores 3 and then closes. Closed must not be called after a refused
    // save, or the edits would be lost with the panel.
    pan.cmdEmpAdmin[0]->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(Stored(QStringLiteral("VacationHrsAvailable"), 1).toDouble(), 3.0);
}

}
