/*
 * Drives the overtime setting through a real test database: a choice is written to the version row
 * first and becomes the method in force only once that write succeeds. Two copies are therefore
 * compared throughout, the stored column and the field in `p`, and a failed choice must leave the
 * field as it was. The caption and description lookups need no database and are tested on their
 * own.
 */
#include "ClockDbTest.h"

#include "support/DialogScript.h"
#include "timeclock/clock/OvertimeRules.h"

namespace {

class OvertimePanelTest : public ClockDbTest {
protected:
    // With no version row this also gives 0, as an empty text converts to 0, so 0 alone does not
    // prove that a row exists.
    int Stored() { return Rows(QStringLiteral("SELECT OtCalcMethod FROM DbVersion")).value(0).toInt(); }
};

TEST_F(OvertimePanelTest, ChoosingStoresTheMethodThenPutsItInForce)
{
    ASSERT_TRUE(ChooseOvertimeMethod(p, 2));
    EXPECT_EQ(Stored(), 2);
    EXPECT_EQ(p.OvertimeMethod, 2);
}

TEST_F(OvertimePanelTest, AFailedWriteKeepsTheMethodInForce)
{
    // In force is 1 while the row holds 0, so a method reread from the database after the failure
    // would show up as 0.
    p.OvertimeMethod = 1;
    Sql(QStringLiteral("CREATE TRIGGER NoChange BEFORE UPDATE ON DbVersion BEGIN SELECT RAISE(ABORT, 'read-only'); END"));
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("optOvtMethod_Click"));
    EXPECT_FALSE(ChooseOvertimeMethod(p, 3));
    EXPECT_EQ(p.OvertimeMethod, 1);
    EXPECT_EQ(Stored(), 0);
}

TEST_F(OvertimePanelTest, NoVersionRowToHoldItCountsAsFailure)
{
    // An UPDATE that matches no row is no error in SQL, so this failure has to be noticed
    // separately.
    Sql(QStringLiteral("DELETE FROM DbVersion"));
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("no version row"));
    EXPECT_FALSE(ChooseOvertimeMethod(p, 3));
    EXPECT_EQ(p.OvertimeMethod, 0);
}

TEST_F(OvertimePanelTest, MethodOutsideTheFourIsRefused)
{
    EXPECT_FALSE(ChooseOvertimeMethod(p, 4));
    EXPECT_EQ(p.OvertimeMethod, 0);
    EXPECT_EQ(Stored(), 0);
}

TEST(OvertimeDescriptionTest, EachMethodHasItsCaptionAndDescription)
{
    EXPECT_EQ(OvtMethodCaption(0), QStringLiteral("US Dep Of Labor (FLSA)"));
    EXPECT_EQ(OvtMethodCaption(3), QStringLiteral("Don't Calculate Overtime"));
    EXPECT_TRUE(OvtCalcDescription(0)->endsWith(QStringLiteral("for all hours worked over 40 in a workweek.")));
    EXPECT_TRUE(OvtCalcDescription(2)->startsWith(QStringLiteral("511.  (a) Upon the proposal of an employer, the employees of an employer")));
    EXPECT_TRUE(OvtCalcDescription(3)->endsWith(QStringLiteral("No Overtime is paid. ")));
    // -1 and 4 lie just outside the valid 0 to 3 and give an empty optional, which must not be
    // dereferenced.
    EXPECT_FALSE(OvtCalcDescription(-1).has_value());
    EXPECT_FALSE(OvtCalcDescription(4).has_value());
}

TEST(OvertimeDescriptionTest, DailyMethodIsOneParagraphCoveringItsRules)
{
    const QString text = *OvtCalcDescription(1);
    EXPECT_TRUE(text.startsWith(QStringLiteral("510.  (a) Eight hours of labor constitutes a day's work.")));
    EXPECT_EQ(text.size(), 669);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    for (const char* rule : {"eight hours in one workday", "40 hours in any one workweek", "seventh day of work",
                             "one and one-half times", "12 hours in one day", "twice the regular rate"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(rule))) << rule;
}

}
