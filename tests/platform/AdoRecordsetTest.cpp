/*
 * Checks how a Recordset moves over a result, reads fields and reports errors. The fixture opens a
 * database holding three employees, and each test opens its own Recordset on that connection.
 * Moves, reads and failed opens report through return values and through LastError, so the tests
 * look at both, often right after one another. A Null from Field can mean a stored Null, a missing
 * column, no current row or a closed Recordset, and only the error number tells these apart.
 */
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

class AdoRecordset : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees rows changed by another. If
    // the database can't be opened, the fatal failure here keeps the test body from running.
    void SetUp() override
    {
        // The rows differ on purpose: Baker has a Null FirstName, and the wages mix a fraction, a
        // whole number and a negative one.
        ASSERT_TRUE(cn.Open(folder.DatabaseWithSql(QStringLiteral(
            "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Ames', 'Ann', 12.5);"
            "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Baker', NULL, 10);"
            "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Cole', 'Cy', -1);"))));
    }

    // Members are destroyed in reverse order, so the connection goes before the folder that holds
    // its database. Keep the folder declared first.
    TempProgramFolder folder;
    ado::Connection cn;
};

}

TEST_F(AdoRecordset, WalksRowsBothWays)
{
    ado::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT LastName, FirstName, Wage FROM Employees ORDER BY LastName"), cn));
    EXPECT_EQ(rs.State(), 1);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.FieldName(1), QStringLiteral("FirstName"));
    EXPECT_FALSE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    // Column names are matched without regard to case.
    EXPECT_EQ(rs.Field(QStringLiteral("lastname")), QVariant(QStringLiteral("Ames")));
    EXPECT_EQ(rs.Field(QStringLiteral("Wage")).toDouble(), 12.5);

    ASSERT_TRUE(rs.MoveNext());
    EXPECT_TRUE(rs.Field(QStringLiteral("FirstName")).isNull());
    EXPECT_FALSE(rs.LastError().IsSet()) << "a Null field is no error";
    // Baker's wage was stored as 10 and comes back as an integer, while Ames's 12.5 in the same
    // column is read as a double.
    EXPECT_EQ(rs.Field(2).typeId(), QMetaType::LongLong);

    ASSERT_TRUE(rs.MoveNext());
    // Stepping off the last row succeeds and lands on Eof. Only a further move from there fails,
    // with 3021.
    ASSERT_TRUE(rs.MoveNext());
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.AbsolutePosition(), ado::Recordset::adPosEOF);
    EXPECT_FALSE(rs.MoveNext());
    EXPECT_EQ(rs.LastError().Number, 3021);
    EXPECT_TRUE(rs.Field(0).isNull());
    EXPECT_EQ(rs.LastError().Number, 3021);

    ASSERT_TRUE(rs.MoveLast());
    EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("Cole"));
    // From row 3, five rows back lies before the first one. The move stops at Bof and still counts
    // as a success; the next step back is the one that fails.
    ASSERT_TRUE(rs.Move(-5));
    EXPECT_TRUE(rs.Bof());
    EXPECT_FALSE(rs.Eof());
    EXPECT_FALSE(rs.MovePrevious());
    // Positions count from 1, so 2 is Baker.
    ASSERT_TRUE(rs.SetAbsolutePosition(2));
    EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("Baker"));
    ASSERT_TRUE(rs.MoveFirst());
    EXPECT_EQ(rs.Field(0).toString(), QStringLiteral("Ames"));

    rs.Close();
    EXPECT_EQ(rs.State(), 0);
    EXPECT_TRUE(rs.Bof() && rs.Eof());
}

TEST_F(AdoRecordset, UnknownFieldGivesNullAnd3265)
{
    ado::Recordset rs;
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT LastName FROM Employees"), cn));
    EXPECT_TRUE(rs.Field(QStringLiteral("Nickname")).isNull());
    EXPECT_EQ(rs.LastError().Number, 3265);
    // An index past the last column is reported just like an unknown name.
    EXPECT_TRUE(rs.Field(7).isNull());
    EXPECT_EQ(rs.LastError().Number, 3265);
}

TEST_F(AdoRecordset, EmptyResultStandsAtBothEnds)
{
    ado::Recordset rs;
    rs.SetCacheSize(100);
    rs.SetCursorLocation(ado::Recordset::adUseClient);
    // The highest wage is 12.5, so the bound value 1000 leaves no rows. The cache size and cursor
    // location set before Open must still be there after it.
    ASSERT_TRUE(rs.Open(QStringLiteral("SELECT * FROM Employees WHERE Wage > ?"), cn, 3, 1, {1000}));
    EXPECT_EQ(rs.CacheSize(), 100);
    EXPECT_EQ(rs.CursorLocation(), 3);
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Bof());
    EXPECT_TRUE(rs.Eof());
    EXPECT_FALSE(rs.MoveFirst());
    EXPECT_EQ(rs.LastError().Number, 3021);
}

TEST_F(AdoRecordset, FailedOpenStaysClosed)
{
    ado::Recordset rs;
    EXPECT_FALSE(rs.Open(QStringLiteral("SELECT VersionNmbr FROM NoVersionTable"), cn));
    EXPECT_EQ(rs.State(), 0);
    EXPECT_EQ(rs.LastError().Number, 3078);
    // The failed Open left the Recordset closed, so reading a field now reports 3704 in place of
    // the earlier 3078.
    EXPECT_TRUE(rs.Field(QStringLiteral("VersionNmbr")).isNull());
    EXPECT_EQ(rs.LastError().Number, 3704);

    // This connection was never opened, and Open reports it with the same number as a closed
    // Recordset.
    ado::Connection closed;
    EXPECT_FALSE(rs.Open(QStringLiteral("SELECT 1"), closed));
    EXPECT_EQ(rs.LastError().Number, 3704);
}
