/*
 * Gives database tests a program whose connection and command are set up on a private copy of the
 * base database before the test body starts. Tests fill it with Sql and AddEmployee, move time by
 * assigning now, and read results back as text with Rows and Card.
 */
#pragma once

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "support/TempProgramFolder.h"
#include "timeclock/startup/Program.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

// A program on a fresh copy of the base database, with a clock the test sets.
class ClockDbTest : public ::testing::Test {
protected:
    ClockDbTest()
    {
        path = folder.CopyBaseDatabase();
        p.AppFolder = folder.Path();
        p.DbFilePath = path;
        p.AdminPasswordIsSet = false;
        // Reads now at the call, so a later assignment to now changes what the program sees.
        p.Now = [this] { return now; };
        // EXPECT, because ASSERT cannot return from a constructor.
        EXPECT_TRUE(p.VmAdoCn->Open(path)) << p.VmAdoCn->LastError().Description.toStdString();
        p.vmAdoCmd->SetActiveConnection(p.VmAdoCn.get());
    }

    void Sql(const QString& sql, const QVariantList& params = {})
    {
        // A failure leaves this helper, not the test that called it.
        ASSERT_TRUE(p.VmAdoCn->Execute(sql, params)) << sql.toStdString() << ": "
                                                     << p.VmAdoCn->LastError().Description.toStdString();
    }

    qint64 AddEmployee(const QString& last, const QString& first, const QVariant& wage = 12.5,
                       const QVariant& pwd = QVariant(), const QVariant& mi = QVariant())
    {
        EXPECT_TRUE(p.VmAdoCn->Execute(QStringLiteral("INSERT INTO Employees (LastName, FirstName, MI, Wage, EmpPwd) VALUES (?, ?, ?, ?, ?)"),
                                       {last, first, mi, wage, pwd}));
        return p.VmAdoCn->LastInsertId();
    }

    // Rows of a query, each row its cells as text joined by '|', Null as "<null>".
    QStringList Rows(const QString& sql, const QVariantList& params = {})
    {
        ado::ResultRows rs;
        EXPECT_TRUE(p.VmAdoCn->Run(sql, params, 0, &rs)) << sql.toStdString();
        QStringList out;
        for (const QVariantList& r : rs.Rows) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // The employee's rows as "TimeIn|TimeOut|Hours|SessionType", hours to two decimals, by TrxId.
    QStringList Card(qint64 id)
    {
        // The CASE keeps a missing Hours apart from zero, since printf would turn Null into 0.00;
        // 7.5 hours read as 7.50.
        return Rows(QStringLiteral("SELECT TimeIn, TimeOut, CASE WHEN Hours IS NULL THEN NULL ELSE printf('%.2f', Hours) END, "
                                   "SessionType FROM TimeClock WHERE EmployeeId = ? ORDER BY TrxId"),
                    {id});
    }

    static QDateTime At(int y, int m, int d, int h, int min = 0, int s = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min, s));
    }

    TempProgramFolder folder;
    QString path;
    QDateTime now = At(2024, 3, 13, 8);
    // Destroyed first, being declared last, so the program is gone before the folder with its
    // database is removed.
    Program p;
};
