/*
 * Gives the panel's tests a database in a temporary folder, with the means to fill it, read it
 * back and disturb it. The constructor points p at a copy of the base database; the static helpers
 * take plain paths instead, so a test can compare several files. Count and Contents open their own
 * read-only SQLite handle and close it before returning. CrashMidWrite is built on Read, Write and
 * Count, while RunningClock works on the lock file that belongs to p.DbFilePath.
 */
#include "PanelTest.h"

#include "platform/lockfile/DbLockFile.h"
#include "utilitypanel/DbMaintenance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

PanelTest::PanelTest()
{
    // The kit in force outlives the fixture, so it is kept here and put back by the destructor; a
    // test may then set another without changing what the next one sees.
    previousKit_ = trap::CurrentKit();
    p.ThisDir = folder.Path();
    p.DbFilePath = folder.CopyBaseDatabase();
}

PanelTest::~PanelTest()
{
    // This body runs before the members are destroyed, so the lock is let go while the folder is
    // still there.
    p.DbLock.Release();
    trap::SetKit(previousKit_);
}

QString PanelTest::DatabaseWithPunches(int employees, int days, const QString& name) const
{
    // The last SELECT has no join condition, so it pairs the employees with the days and the four
    // pieces: 3 employees over 2 days give 3 * 2 * 4 = 24 rows. A day's hours add up to 4.0 - 0.5
    // + 4.25 + 1.5 = 9.25. Both counters start with a fixed row, so asking for 0 employees or 0
    // days still makes one.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
        "INSERT INTO Employees (LastName, FirstName, Wage) SELECT 'Last' || i, 'First' || i, 12.5 FROM n;"
        "WITH RECURSIVE d(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM d WHERE k < %2 - 1), "
        "piece(t, a, b, h) AS (VALUES ('HoursWorked', '08:00:00', '12:00:00', 4.0), "
        "('Lunch/Break', '12:00:00', '12:30:00', -0.5), ('HoursWorked', '12:30:00', '16:45:00', 4.25), "
        "('HoursWorked', '18:00:00', '19:30:00', 1.5)) "
        "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
        "SELECT e.EmployeeId, piece.t, date('2025-01-01', '+' || d.k || ' days') || ' ' || piece.a, "
        "date('2025-01-01', '+' || d.k || ' days') || ' ' || piece.b, piece.h, 0 FROM Employees e, d, piece;")
                            .arg(employees)
                            .arg(days);
    return folder.DatabaseWithSql(sql, name);
}

void PanelTest::Write(const QString& path, const QByteArray& bytes, const QDateTime& when)
{
    QFile f(path);
    // A failed ASSERT leaves only this function; the caller carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    // Bytes still buffered would be written at close and move the modification time past the one
    // set below.
    f.flush();
    if (when.isValid())
        f.setFileTime(when, QFileDevice::FileModificationTime);
}

QByteArray PanelTest::Read(const QString& path)
{
    QFile f(path);
    // A file that is missing or cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

qint64 PanelTest::Count(const QString& db, const QString& sql)
{
    sqlite3* h = nullptr;
    // No count is negative, so -1 tells a failed open, a failed query or a missing row from a true
    // 0.
    qint64 n = -1;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            n = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    // SQLite usually hands out a handle even when the open fails, so the close stands outside the
    // if; closing a null handle does nothing.
    sqlite3_close(h);
    return n;
}

std::map<QString, qint64> PanelTest::Counts(const QString& db)
{
    QString why;
    const auto counts = TableRowCounts(db, &why);
    EXPECT_TRUE(counts.has_value()) << why.toStdString();
    return counts.value_or(std::map<QString, qint64>{});
}

QString PanelTest::Contents(const QString& db)
{
    sqlite3* h = nullptr;
    QString out;
    if (sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        for (const char* sql : {"SELECT TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours FROM TimeClock ORDER BY TrxId",
                                "SELECT EmployeeId, LastName, FirstName, Wage FROM Employees ORDER BY EmployeeId"}) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK)
                continue;
            while (sqlite3_step(s) == SQLITE_ROW) {
                // A NULL column comes back as a null pointer, which fromUtf8 makes an empty
                // string: the values 7 and NULL give "7||".
                for (int c = 0; c < sqlite3_column_count(s); ++c)
                    out += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))) + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
            sqlite3_finalize(s);
        }
    }
    sqlite3_close(h);
    return out;
}

void PanelTest::CrashMidWrite(const QString& db)
{
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db).constData(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // A small cache makes SQLite write changed pages into the file before the commit.
    const int rc = sqlite3_exec(h,
                                "PRAGMA cache_size = 10; BEGIN; "
                                "UPDATE TimeClock SET SessionType = SessionType || ' changed by a clock that crashed'; "
                                "DELETE FROM Employees;",
                                nullptr, nullptr, nullptr);
    // SQLite keeps the journal beside the file a link leads to.
    const QString journalPath = QFileInfo(db).canonicalFilePath() + QStringLiteral("-journal");
    // Both files are copied while the transaction is open, because the rollback restores the
    // database and retires the journal. Writing the copies back after the close leaves a journal
    // that no connection owns.
    const QByteArray file = Read(db);
    const QByteArray journal = Read(journalPath);
    sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    ASSERT_EQ(rc, SQLITE_OK);
    ASSERT_FALSE(journal.isEmpty());
    Write(db, file);
    Write(journalPath, journal);
    // What every reader that may not write then meets.
    ASSERT_EQ(Count(db, QStringLiteral("SELECT count(*) FROM Employees")), -1);
}

std::unique_ptr<QProcess> PanelTest::RunningClock() const
{
    auto clock = std::make_unique<QProcess>();
    clock->start(QStringLiteral("flock"),
                 {QStringLiteral("--shared"), DbLockFile::PathFor(p.DbFilePath), QStringLiteral("sleep"), QStringLiteral("60")});
    EXPECT_TRUE(clock->waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // waitForStarted only tells that flock is running, not that it has the lock yet, so the lock
    // itself is polled for up to five seconds.
    while (!DbLockFile::InUse(p.DbFilePath) && waited.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_TRUE(DbLockFile::InUse(p.DbFilePath)) << "the stand-in clock never took the lock";
    return clock;
}
