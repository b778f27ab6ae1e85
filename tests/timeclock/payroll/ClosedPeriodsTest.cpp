#include "ClockDbTest.h"

#include "timeclock/payroll/ClosedPeriods.h"

namespace {

class ClosedPeriodsTest : public ClockDbTest {
protected:
    void Row(const QVariant& PpEnds, int posted)
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted, PpEnds) VALUES (?, 'HoursWorked', '2026-01-05 08:00:00', ?, ?)"),
            {ann, posted, PpEnds});
    }

    static QStringList Names(const ListRows& rows)
    {
        QStringList names;
        for (const ListRow& r : rows)
            names << r[ListColEmployeeId] + QLatin1Char('|') + r[ListColName];
        return names;
    }

    qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
};

TEST_F(ClosedPeriodsTest, EmptyTableGivesNoRowsAtAll)
{
    const auto rows = ClosedPayPeriodRows(*p.VmAdoCn);
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->empty());
}

TEST_F(ClosedPeriodsTest, OpenRowsOnlyGiveCancelAndABlankRow)
{
    Row(QString(), 0);
    Row(QString(), 0);
    const auto rows = ClosedPayPeriodRows(*p.VmAdoCn);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Names(*rows), (QStringList{QStringLiteral("0|Cancel"), QStringLiteral("|")}));
}

TEST_F(ClosedPeriodsTest, PeriodsComeNewestFirstEachOnceWhateverTheirTextForm)
{
    Row(QStringLiteral("2025-12-27 23:59:59"), -1);
    Row(QStringLiteral("2026-01-10 23:59:59"), -1);
    Row(QStringLiteral("1/10/2026 11:59:59 PM"), -1);
    Row(QStringLiteral("2025-02-01 23:59:59"), -1);
    Row(QVariant(), 0);
    Row(QStringLiteral("not a date"), -1);
    const auto rows = ClosedPayPeriodRows(*p.VmAdoCn);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Names(*rows), (QStringList{QStringLiteral("0|Cancel"), QStringLiteral("1|1/10/2026"), QStringLiteral("2|12/27/2025"),
                                         QStringLiteral("3|2/1/2025"), QStringLiteral("|"), QStringLiteral("|"),
                                         QStringLiteral("|")}));
}

}
