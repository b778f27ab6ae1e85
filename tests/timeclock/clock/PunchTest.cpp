#include "ClockDbTest.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "support/DialogScript.h"
#include "support/LocalTimeZone.h"
#include "support/OddEntries.h"
#include "timeclock/clock/DayBoundTimes.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/clock/TypedTime.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

class PunchTest : public ClockDbTest {
protected:
    PunchResult PunchAt(const QDateTime& when)
    {
        now = when;
        return PunchClock(p, ann);
    }

    qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
};

TEST_F(PunchTest, NoOpenRowPunchesIn)
{
    const PunchResult r = PunchAt(At(2024, 3, 13, 8, 0, 0));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Kind, PunchKind::In);
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-03-13 08:00:00|<null>|<null>|HoursWorked")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted, TrxId = ? FROM TimeClock"), {r.TrxId}), QStringList{QStringLiteral("0|1")});
}

TEST_F(PunchTest, SameDayPunchOutStoresTimeOutAndHours)
{
    ASSERT_TRUE(PunchAt(At(2024, 3, 13, 8, 0, 0)).Ok);
    const PunchResult r = PunchAt(At(2024, 3, 13, 16, 30, 0));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Kind, PunchKind::Out);
    EXPECT_EQ(r.Hours, Currency::FromText(QStringLiteral("8.5")));
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-03-13 08:00:00|2024-03-13 16:30:00|8.50|HoursWorked")});
}

TEST_F(PunchTest, TimesAreStoredToTheSecondAndHoursToHundredths)
{
    ASSERT_TRUE(PunchAt(QDateTime(QDate(2024, 3, 13), QTime(8, 0, 0, 999))).Ok);
    ASSERT_TRUE(PunchAt(QDateTime(QDate(2024, 3, 13), QTime(8, 20, 0, 400))).Ok);
    // 20 minutes are 0.3333 hours.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TimeIn, TimeOut, Hours FROM TimeClock")),
              QStringList{QStringLiteral("2024-03-13 08:00:00|2024-03-13 08:20:00|0.33")});
}

struct MidnightCase {
    const char* name;
    QDateTime in;
    QDateTime out;
    QStringList card;
};

class PunchAcrossMidnightTest : public PunchTest, public ::testing::WithParamInterface<MidnightCase> {};

TEST_P(PunchAcrossMidnightTest, SplitsAtDayEnd)
{
    const MidnightCase& c = GetParam();
    ASSERT_TRUE(PunchAt(c.in).Ok);
    const PunchResult r = PunchAt(c.out);
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Kind, PunchKind::OutSplit);
    EXPECT_EQ(Card(ann), c.card);
}

INSTANTIATE_TEST_SUITE_P(
    Shifts, PunchAcrossMidnightTest,
    ::testing::Values(
        // 7199 seconds on each side: two seconds around midnight belong to neither day.
        MidnightCase{"NextDay", QDateTime(QDate(2024, 3, 13), QTime(22, 0)), QDateTime(QDate(2024, 3, 14), QTime(2, 0)),
                     {QStringLiteral("2024-03-13 22:00:00|2024-03-13 23:59:59|2.00|HoursWorked"),
                      QStringLiteral("2024-03-14 00:00:01|2024-03-14 02:00:00|2.00|HoursWorked")}},
        MidnightCase{"NewYear", QDateTime(QDate(2024, 12, 31), QTime(22, 0)), QDateTime(QDate(2025, 1, 1), QTime(2, 0)),
                     {QStringLiteral("2024-12-31 22:00:00|2024-12-31 23:59:59|2.00|HoursWorked"),
                      QStringLiteral("2025-01-01 00:00:01|2025-01-01 02:00:00|2.00|HoursWorked")}},
        MidnightCase{"LeapDay", QDateTime(QDate(2024, 2, 28), QTime(23, 0)), QDateTime(QDate(2024, 2, 29), QTime(0, 30)),
                     {QStringLiteral("2024-02-28 23:00:00|2024-02-28 23:59:59|1.00|HoursWorked"),
                      QStringLiteral("2024-02-29 00:00:01|2024-02-29 00:30:00|0.50|HoursWorked")}}),
    [](const ::testing::TestParamInfo<MidnightCase>& info) { return std::string(info.param.name); });

TEST_F(PunchTest, FridayToSundayIsOneRowWithAllTheHours)
{
    ASSERT_TRUE(PunchAt(At(2024, 3, 15, 18, 0, 0)).Ok); // a Friday
    const PunchResult r = PunchAt(At(2024, 3, 17, 6, 0, 0));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Kind, PunchKind::Out);
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-03-15 18:00:00|2024-03-17 06:00:00|36.00|HoursWorked")});
}

// A TimeIn typed later than the punch-out: the session counts no time, never negative hours.
TEST_F(PunchTest, StartLaterThanNowCountsNoHours)
{
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, 'HoursWorked', '2024-03-13 10:00:00', 0)"),
        {ann});
    ASSERT_TRUE(PunchAt(At(2024, 3, 13, 9, 30)).Ok);
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-03-13 10:00:00|2024-03-13 09:30:00|0.00|HoursWorked")});
}

TEST_F(PunchTest, EmptyTimeInIsClosedFromTodaysMidnightAndKeepsThatStart)
{
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, Posted) VALUES (?, 'HoursWorked', 0)"), {ann});
    ASSERT_TRUE(PunchAt(At(2024, 3, 13, 9, 15)).Ok);
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-03-13 00:00:00|2024-03-13 09:15:00|9.25|HoursWorked")});
}

TEST_F(PunchTest, TwoOpenRowsAreClosedEarliestFirstThenTheNextPunchClosesTheOther)
{
    // Entered by hand out of order, so the later start has the lower key.
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, 'HoursWorked', '2024-03-13 07:00:00', 0)"),
        {ann});
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, 'Lunch/Break', '2024-03-13 06:00:00', 0)"),
        {ann});
    ASSERT_EQ(PunchAt(At(2024, 3, 13, 8)).Kind, PunchKind::Out);
    EXPECT_EQ(Card(ann), (QStringList{QStringLiteral("2024-03-13 07:00:00|<null>|<null>|HoursWorked"),
                                     QStringLiteral("2024-03-13 06:00:00|2024-03-13 08:00:00|2.00|Lunch/Break")}));
    ASSERT_EQ(PunchAt(At(2024, 3, 13, 9)).Kind, PunchKind::Out);
    EXPECT_EQ(Card(ann).first(), QStringLiteral("2024-03-13 07:00:00|2024-03-13 09:00:00|2.00|HoursWorked"));
    EXPECT_EQ(PunchAt(At(2024, 3, 13, 10)).Kind, PunchKind::In);
}

TEST_F(PunchTest, OtherEmployeesRowsAreNotTouched)
{
    const qint64 bob = AddEmployee(QStringLiteral("Baker"), QStringLiteral("Bob"));
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, 'HoursWorked', '2024-03-13 07:00:00', 0)"),
        {bob});
    EXPECT_EQ(PunchAt(At(2024, 3, 13, 8)).Kind, PunchKind::In);
    EXPECT_EQ(Card(bob), QStringList{QStringLiteral("2024-03-13 07:00:00|<null>|<null>|HoursWorked")});
}

TEST_F(PunchTest, ASplitThatCannotFinishWritesNothing)
{
    ASSERT_TRUE(PunchAt(At(2024, 3, 13, 22)).Ok);
    // The second row of the split is refused; the first row's close must be rolled back with it.
    Sql(QStringLiteral("CREATE TRIGGER NoSecondRow BEFORE INSERT ON TimeClock WHEN NEW.TimeOut IS NOT NULL "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const PunchResult r = PunchOnce(*p.VmAdoCn, ann, At(2024, 3, 14, 2));
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Error.IsSet());
    EXPECT_FALSE(p.VmAdoCn->InTransaction());
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-03-13 22:00:00|<null>|<null>|HoursWorked")});
}

TEST_F(PunchTest, APunchMeetingAnotherClocksLockAsksTheKitAndWritesNothing)
{
    ASSERT_TRUE(PunchAt(At(2024, 3, 13, 8)).Ok);
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    p.VmAdoCn->SetConnectionTimeout(0);
    {
        ado::Transaction held(other, true);
        ASSERT_TRUE(held.IsActive());
        DialogScript script;
        script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("frmTimeClock.PunchClock"));
        const PunchResult r = PunchAt(At(2024, 3, 13, 16, 30));
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.Error.Number, 3211);
    }
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-03-13 08:00:00|<null>|<null>|HoursWorked")});
    EXPECT_EQ(PunchAt(At(2024, 3, 13, 16, 30)).Kind, PunchKind::Out);
}

// Someone who may write the database's folder puts something else than a file under the name SQLite
// opens its journal (or -wal) by at each write, while the clock has the database open: SQLite would
// wait for ever on a FIFO. The punch fails at once through the kit's box, which names what is there;
// nothing of it is written, and whatever a link leads to stays as it was.
TEST_F(PunchTest, APunchMeetingSomethingElseThanAFileUnderTheJournalsNameNamesItAndWritesNothing)
{
    const auto contents = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ASSERT_TRUE(PunchAt(At(2024, 3, 13, 8)).Ok);
    const QStringList before = Card(ann);
    for (const char* suffix : {"-journal", "-wal"}) {
        for (const OddCase& c : OddCases) {
            // SQLite looks for a -wal only where there is something to read: a link leading nowhere is
            // passed by, and the punch written as usual.
            if (c.Kind == OddKind::DanglingLink && std::strcmp(suffix, "-wal") == 0)
                continue;
            SCOPED_TRACE(QStringLiteral("%1 at tl.mdb%2").arg(QLatin1String(OddName(c.Kind)), QLatin1String(suffix)).toStdString());
            const QString odd = path + QLatin1String(suffix);
            const QString target = folder.FilePath(QStringLiteral("elsewhere.txt"));
            ASSERT_TRUE(PlantOddOverFile(c.Kind, odd, target, "somebody's own file"));

            const auto said = WithinSeconds(20, [&] {
                DialogScript script;
                script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("frmTimeClock.PunchClock"));
                const PunchResult r = PunchAt(At(2024, 3, 13, 16, 30));
                QByteArray text = r.Ok ? "punched\n" : "refused\n";
                text += QByteArray::number(r.Error.Number) + '\n' + r.Error.Description.toUtf8() + '\n';
                for (const DialogScript::Interaction& asked : script.Asked())
                    text += asked.text.toUtf8() + '\n';
                return text;
            });
            ASSERT_TRUE(said.has_value()) << "the punch waited on the " << OddName(c.Kind);
            const QByteArray named = QFile::encodeName(QDir::toNativeSeparators(odd)) + " is " + c.Word;
            EXPECT_TRUE(said->startsWith("refused\n3044\n")) << said->toStdString();
            // In the failure and in the box shown for it.
            EXPECT_EQ(said->count(named), 2) << said->toStdString();

            EXPECT_EQ(contents(target), QByteArray("somebody's own file"));
            EXPECT_FALSE(QFile::exists(DanglingTarget(target)));
            // The thing is taken away, as whoever is told of it would; the database is whole and as it was.
            ASSERT_TRUE(c.Kind == OddKind::Folder ? QDir(odd).removeRecursively() : QFile::remove(odd));
            EXPECT_EQ(Rows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
            EXPECT_EQ(Card(ann), before);
            QFile::remove(target);
        }
    }
    EXPECT_EQ(PunchAt(At(2024, 3, 13, 16, 30)).Kind, PunchKind::Out);
}

// Two clocks punch the same employee over and over at the same moments. Each punch must see what
// the other wrote: never two open rows, never a row closed twice, every punch accounted for.
TEST_F(PunchTest, TwoClocksPunchingTheSameEmployeeAtOnceLoseAndDuplicateNothing)
{
    constexpr int PunchesPerClock = 40;
    std::atomic<int> ready{0};
    std::vector<PunchResult> results[2];
    const auto clock = [&](int which) {
        ado::Connection cn;
        if (!cn.Open(path))
            return;
        ++ready;
        while (ready.load() < 2) {
        }
        for (int i = 0; i < PunchesPerClock; ++i)
            results[which].push_back(PunchOnce(cn, ann, At(2024, 3, 13, 9, i)));
    };
    std::thread first(clock, 0);
    std::thread second(clock, 1);
    first.join();
    second.join();

    int ins = 0;
    int outs = 0;
    for (const auto& list : results) {
        ASSERT_EQ(list.size(), size_t(PunchesPerClock));
        for (const PunchResult& r : list) {
            ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
            (r.Kind == PunchKind::In ? ins : outs)++;
        }
    }
    EXPECT_EQ(ins, PunchesPerClock);
    EXPECT_EQ(outs, PunchesPerClock);
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*), count(TimeOut) FROM TimeClock WHERE EmployeeId = ?"), {ann}),
              QStringList{QStringLiteral("%1|%1").arg(PunchesPerClock)});
}

// Punches under Europe/Berlin, where 2024 went to summer time at 02:00 on 31 March and back at
// 03:00 on 27 October. Each punch is a real instant; the rows keep wall-clock text.
struct DaylightCase {
    const char* name;
    qint64 inUtc;  // seconds since the epoch
    qint64 outUtc;
    QString row;
};

class PunchAcrossDaylightChangeTest : public PunchTest, public ::testing::WithParamInterface<DaylightCase> {};

TEST_P(PunchAcrossDaylightChangeTest, StoresTheRealTimeElapsed)
{
    const LocalTimeZone berlin("Europe/Berlin");
    const DaylightCase& c = GetParam();
    ASSERT_TRUE(PunchAt(QDateTime::fromSecsSinceEpoch(c.inUtc)).Ok);
    const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(c.outUtc));
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Kind, PunchKind::Out);
    EXPECT_EQ(Card(ann), QStringList{c.row});
}

constexpr qint64 Utc(int month, int day, int h, int m)
{
    // 2024-01-01 00:00 UTC, then the days of the months before (2024 is a leap year).
    constexpr int before[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335};
    return 1704067200 + (qint64(before[month - 1] + day - 1) * 24 + h) * 3600 + m * 60;
}

INSTANTIATE_TEST_SUITE_P(
    Berlin, PunchAcrossDaylightChangeTest,
    ::testing::Values(
        // In at 02:45 summer time, out 30 minutes later at 02:15 winter time.
        DaylightCase{"BackThirtyMinutes", Utc(10, 27, 0, 45), Utc(10, 27, 1, 15),
                     QStringLiteral("2024-10-27 02:45:00|2024-10-27 02:15:00|0.50|HoursWorked")},
        // Both in the repeated hour, both in winter time.
        DaylightCase{"WithinTheRepeatedHour", Utc(10, 27, 1, 10), Utc(10, 27, 1, 40),
                     QStringLiteral("2024-10-27 02:10:00|2024-10-27 02:40:00|0.50|HoursWorked")},
        DaylightCase{"NightShiftBack", Utc(10, 26, 23, 0), Utc(10, 27, 6, 0),
                     QStringLiteral("2024-10-27 01:00:00|2024-10-27 07:00:00|7.00|HoursWorked")},
        // Six hours across the change forward: the clock shows seven.
        DaylightCase{"NightShiftForward", Utc(3, 30, 23, 30), Utc(3, 31, 5, 30),
                     QStringLiteral("2024-03-31 00:30:00|2024-03-31 07:30:00|6.00|HoursWorked")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PunchTest, MidnightSplitBeforeAChangeForwardCountsTheSecondRowInRealTime)
{
    const LocalTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(PunchAt(QDateTime::fromSecsSinceEpoch(Utc(3, 30, 21, 0))).Ok); // 22:00 winter time
    const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(Utc(3, 31, 2, 0))); // 04:00 summer time
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(r.Kind, PunchKind::OutSplit);
    EXPECT_EQ(Card(ann), (QStringList{QStringLiteral("2024-03-30 22:00:00|2024-03-30 23:59:59|2.00|HoursWorked"),
                                     QStringLiteral("2024-03-31 00:00:01|2024-03-31 04:00:00|3.00|HoursWorked")}));
}

// A shift punched across a night on which a zone changes its clock: in and out as instants, and the
// rows the punch stores.
struct MidnightZoneCase {
    const char* name;
    const char* zone;
    qint64 inUtc;
    qint64 outUtc;
    QStringList rows;
};

// Santiago (8 September 2024) and Havana (10 March 2024) go from 00:00 straight to 01:00: a shift
// across that night is split at the day's bounds, and both rows hold times the clock showed.
class PunchAcrossSkippedMidnightTest : public PunchTest, public ::testing::WithParamInterface<MidnightZoneCase> {};

TEST_P(PunchAcrossSkippedMidnightTest, SplitsIntoTwoRowsThatBothHoldTheirTimes)
{
    const MidnightZoneCase& c = GetParam();
    const LocalTimeZone zone(c.zone);
    ASSERT_TRUE(PunchAt(QDateTime::fromSecsSinceEpoch(c.inUtc)).Ok);
    const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(c.outUtc));
    ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
    EXPECT_EQ(r.Kind, PunchKind::OutSplit);
    EXPECT_EQ(Card(ann), c.rows);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, PunchAcrossSkippedMidnightTest,
    ::testing::Values(
        MidnightZoneCase{"Santiago", "America/Santiago", Utc(9, 8, 2, 0), Utc(9, 8, 5, 0),
                            {QStringLiteral("2024-09-07 22:00:00|2024-09-07 23:59:59|2.00|HoursWorked"),
                             QStringLiteral("2024-09-08 01:00:01|2024-09-08 02:00:00|1.00|HoursWorked")}},
        MidnightZoneCase{"Havana", "America/Havana", Utc(3, 10, 3, 0), Utc(3, 10, 6, 0),
                            {QStringLiteral("2024-03-09 22:00:00|2024-03-09 23:59:59|2.00|HoursWorked"),
                             QStringLiteral("2024-03-10 01:00:01|2024-03-10 02:00:00|1.00|HoursWorked")}},
        MidnightZoneCase{"NewYork", "America/New_York", Utc(9, 8, 2, 0), Utc(9, 8, 6, 0),
                            {QStringLiteral("2024-09-07 22:00:00|2024-09-07 23:59:59|2.00|HoursWorked"),
                             QStringLiteral("2024-09-08 00:00:01|2024-09-08 02:00:00|2.00|HoursWorked")}}),
    [](const auto& info) { return std::string(info.param.name); });

// Santiago (6 April 2024) and Tehran (21 September 2022) repeat the hour before midnight, Havana
// (3 November 2024) the hour after it: in at 22:00, out at 03:00 is six hours that went by, and the
// split's rows add up to them. New York goes back at 02:00, after the second row has begun.
class PunchAcrossRepeatedMidnightTest : public PunchTest, public ::testing::WithParamInterface<MidnightZoneCase> {};

TEST_P(PunchAcrossRepeatedMidnightTest, SplitRowsAddUpToTheTimeThatWentBy)
{
    const MidnightZoneCase& c = GetParam();
    const LocalTimeZone zone(c.zone);
    const QDateTime out = QDateTime::fromSecsSinceEpoch(c.outUtc);
    ASSERT_TRUE(PunchAt(QDateTime::fromSecsSinceEpoch(c.inUtc)).Ok);
    const PunchResult r = PunchAt(out);
    ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
    EXPECT_EQ(r.Kind, PunchKind::OutSplit);
    EXPECT_EQ(Card(ann), c.rows);
    EXPECT_EQ(r.Hours + r.SecondHours, Currency::FromWhole(6));

    // The hours computation, the week line and the export's day calls pay what the rows hold.
    DatabaseHoursSource source(*p.VmAdoCn);
    const QDate outDay = out.date();
    const HoursResult period = GetHoursWorked(source, ann, DayEnd(outDay), false, OvertimeWeekly);
    ASSERT_TRUE(period.Ok);
    EXPECT_EQ(period.Regular, Currency::FromWhole(6));
    const HoursResult week = GetHoursWorked(source, ann, out, false, OvertimeWeekly);
    EXPECT_EQ(week.WeekHours, outDay.dayOfWeek() == 7 ? r.SecondHours : Currency::FromWhole(6));
    EXPECT_EQ(GetHoursWorked(source, ann, DayStart(outDay.addDays(-1)), true, OvertimeWeekly).Regular, r.Hours);
    EXPECT_EQ(GetHoursWorked(source, ann, DayStart(outDay), true, OvertimeWeekly).Regular, r.SecondHours);
}

// Tehran's night is in 2022, before the days Utc counts.
qint64 Utc2022(int month, int day, int h, int m)
{
    return QDateTime(QDate(2022, month, day), QTime(h, m), Qt::UTC).toSecsSinceEpoch();
}

INSTANTIATE_TEST_SUITE_P(
    Zones, PunchAcrossRepeatedMidnightTest,
    ::testing::Values(
        MidnightZoneCase{"Santiago", "America/Santiago", Utc(4, 7, 1, 0), Utc(4, 7, 7, 0),
                            {QStringLiteral("2024-04-06 22:00:00|2024-04-06 23:59:59|3.00|HoursWorked"),
                             QStringLiteral("2024-04-07 00:00:01|2024-04-07 03:00:00|3.00|HoursWorked")}},
        MidnightZoneCase{"Tehran", "Asia/Tehran", Utc2022(9, 21, 17, 30), Utc2022(9, 21, 23, 30),
                            {QStringLiteral("2022-09-21 22:00:00|2022-09-21 23:59:59|3.00|HoursWorked"),
                             QStringLiteral("2022-09-22 00:00:01|2022-09-22 03:00:00|3.00|HoursWorked")}},
        MidnightZoneCase{"Havana", "America/Havana", Utc(11, 3, 2, 0), Utc(11, 3, 8, 0),
                            {QStringLiteral("2024-11-02 22:00:00|2024-11-02 23:59:59|2.00|HoursWorked"),
                             QStringLiteral("2024-11-03 00:00:01|2024-11-03 03:00:00|4.00|HoursWorked")}},
        MidnightZoneCase{"NewYork", "America/New_York", Utc(11, 3, 2, 0), Utc(11, 3, 8, 0),
                            {QStringLiteral("2024-11-02 22:00:00|2024-11-02 23:59:59|2.00|HoursWorked"),
                             QStringLiteral("2024-11-03 00:00:01|2024-11-03 03:00:00|4.00|HoursWorked")}}),
    [](const auto& info) { return std::string(info.param.name); });

// An open row without a TimeIn on the day Havana repeats its first hour counts from that day's
// first midnight, not from the one an hour later.
TEST_F(PunchTest, EmptyTimeInOnADayThatRepeatsMidnightCountsFromItsFirstMidnight)
{
    const LocalTimeZone havana("America/Havana");
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, 'HoursWorked', '', 0)"), {ann});
    const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(Utc(11, 3, 14, 0))); // 09:00
    ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-11-03 00:00:00|2024-11-03 09:00:00|10.00|HoursWorked")});
}

// An open row without a TimeIn counts from the day's first moment, which is stored with it.
TEST_F(PunchTest, EmptyTimeInOnADayThatSkipsMidnightCountsFromOneOClock)
{
    const LocalTimeZone santiago("America/Santiago");
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, 'HoursWorked', '', 0)"), {ann});
    const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(Utc(9, 8, 13, 0))); // 10:00
    ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
    EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-09-08 01:00:00|2024-09-08 10:00:00|9.00|HoursWorked")});
}

// A shift that touches an hour the clock shows twice. The clock that punched it in knows which
// showing its TimeIn was and pays the time that went by; a punch-out of another clock's punch-in
// knows only the stored reading and pays what a row typed with the same times is paid. The rows
// are the punch's, one or two (split at midnight); the hours are their sum.
struct RepeatedHourCase {
    const char* name;
    const char* zone;
    qint64 inUtc;
    qint64 outUtc;
    const char* sameClock;
    const char* otherClock;
};

class PunchInRepeatedHourTest : public PunchTest, public ::testing::WithParamInterface<RepeatedHourCase> {
protected:
    Currency StoredHours()
    {
        return Currency::FromText(Rows(QStringLiteral("SELECT printf('%.2f', sum(Hours)) FROM TimeClock WHERE EmployeeId = ?"), {ann})
                                      .value(0))
            .value_or(Currency::FromWhole(-999));
    }
};

TEST_P(PunchInRepeatedHourTest, TheClockThatPunchedInPaysTheTimeThatWentBy)
{
    const RepeatedHourCase& c = GetParam();
    const LocalTimeZone zone(c.zone);
    ASSERT_TRUE(PunchAt(QDateTime::fromSecsSinceEpoch(c.inUtc)).Ok);
    const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(c.outUtc));
    ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
    EXPECT_EQ(StoredHours(), Currency::FromText(QString::fromLatin1(c.sameClock))) << Card(ann).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(p.PunchInsShownTwice.empty());
}

TEST_P(PunchInRepeatedHourTest, AnotherClocksPunchInIsPaidAsTheTypedRowIs)
{
    const RepeatedHourCase& c = GetParam();
    const LocalTimeZone zone(c.zone);
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    ASSERT_TRUE(PunchOnce(other, ann, QDateTime::fromSecsSinceEpoch(c.inUtc)).Ok);
    const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(c.outUtc));
    ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
    EXPECT_EQ(StoredHours(), Currency::FromText(QString::fromLatin1(c.otherClock))) << Card(ann).join(QLatin1Char('\n')).toStdString();

    // Each row as stored, counted again as the card counts it (knowing the bounds the split
    // recorded), gets the same hours.
    for (const QString& row : Rows(QStringLiteral("SELECT TimeIn, TimeOut, Hours, TrxId FROM TimeClock WHERE EmployeeId = ?"), {ann})) {
        const QStringList cells = row.split(QLatin1Char('|'));
        const auto in = ClockSecondsFromStored(cells.value(0));
        const auto out = ClockSecondsFromStored(cells.value(1));
        ASSERT_TRUE(in && out) << row.toStdString();
        const auto inBound = IsRecordedDayBound(*p.VmAdoCn, cells.value(3).toLongLong(), true, cells.value(0));
        const auto outBound = IsRecordedDayBound(*p.VmAdoCn, cells.value(3).toLongLong(), false, cells.value(1));
        ASSERT_TRUE(inBound && outBound);
        const DayBoundEnd bound = *inBound ? DayBoundEnd::TimeIn : *outBound ? DayBoundEnd::TimeOut : DayBoundEnd::None;
        EXPECT_EQ(SessionHours(FromClockSeconds(*in), FromClockSeconds(*out), QStringLiteral("HoursWorked"), bound),
                  Currency::FromText(cells.value(2)).value_or(Currency::FromWhole(-999)))
            << row.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, PunchInRepeatedHourTest,
    ::testing::Values(
        // Santiago shows 23:00-23:59:59 of 6 April 2024 twice. In at the second 23:30, out at 00:30:
        // one hour, split at midnight, whichever clock punched in (the first row ends at the last
        // 23:59:59, so its start is read on the same showing).
        RepeatedHourCase{"SantiagoSecondShowingAcrossMidnight", "America/Santiago", Utc(4, 7, 3, 30), Utc(4, 7, 4, 30), "1.00", "1.00"},
        // In at the first 23:10, out at the second 23:40: ninety minutes went by; the faces say thirty.
        RepeatedHourCase{"SantiagoFirstToSecondShowing", "America/Santiago", Utc(4, 7, 2, 10), Utc(4, 7, 3, 40), "1.50", "0.50"},
        RepeatedHourCase{"SantiagoFirstShowingAcrossMidnight", "America/Santiago", Utc(4, 7, 2, 30), Utc(4, 7, 4, 30), "2.00", "1.00"},
        // New York shows 01:00-01:59:59 of 3 November 2024 twice.
        RepeatedHourCase{"NewYorkDaylightToStandard", "America/New_York", Utc(11, 3, 5, 30), Utc(11, 3, 7, 15), "1.75", "0.75"},
        RepeatedHourCase{"NewYorkFirstShowingToThree", "America/New_York", Utc(11, 3, 5, 30), Utc(11, 3, 8, 0), "2.50", "1.50"},
        // Havana shows 00:00-00:59:59 of 3 November 2024 twice.
        RepeatedHourCase{"HavanaFirstToSecondShowing", "America/Havana", Utc(11, 3, 4, 20), Utc(11, 3, 5, 40), "1.33", "0.33"},
        // Tehran showed 23:00-23:59:59 of 21 September 2022 twice.
        RepeatedHourCase{"TehranFirstToSecondShowing", "Asia/Tehran", Utc2022(9, 21, 18, 40), Utc2022(9, 21, 20, 20), "1.67", "0.67"},
        // Lord Howe goes back half an hour: 01:30-01:59:59 of 7 April 2024 twice.
        RepeatedHourCase{"LordHoweFirstToSecondShowing", "Australia/Lord_Howe", Utc(4, 6, 14, 40), Utc(4, 6, 15, 20), "0.67", "0.17"},
        // In late on the first showing, out early on the second: the out's face lies before the
        // in's by more than the time that went by, and no clock is that far ahead, so the twenty
        // minutes (fifteen at Lord Howe) are paid, never negative hours.
        RepeatedHourCase{"SantiagoLateFirstToEarlySecondShowing", "America/Santiago", Utc(4, 7, 2, 50), Utc(4, 7, 3, 10), "0.33", "0.33"},
        RepeatedHourCase{"NewYorkLateFirstToEarlySecondShowing", "America/New_York", Utc(11, 3, 5, 50), Utc(11, 3, 6, 10), "0.33", "0.33"},
        RepeatedHourCase{"HavanaLateFirstToEarlySecondShowing", "America/Havana", Utc(11, 3, 4, 50), Utc(11, 3, 5, 10), "0.33", "0.33"},
        RepeatedHourCase{"TehranLateFirstToEarlySecondShowing", "Asia/Tehran", Utc2022(9, 21, 19, 20), Utc2022(9, 21, 19, 40), "0.33", "0.33"},
        RepeatedHourCase{"LordHoweLateFirstToEarlySecondShowing", "Australia/Lord_Howe", Utc(4, 6, 14, 55), Utc(4, 6, 15, 10), "0.25", "0.25"}),
    [](const auto& info) { return std::string(info.param.name); });

// Another clock, a few seconds ahead, punched in inside the repeated hour; this clock punches out
// a few seconds earlier by its own time. On the first showing no showing of the TimeIn lies before
// the out: no time. On the second, the TimeIn's first showing does, and time only goes forward:
// the span from it is paid, never negative hours.
TEST_F(PunchTest, APunchOutStampedBeforeAnotherClocksTimeInInARepeatedHourNeverCountsBackwards)
{
    struct Case {
        const char* zone;
        qint64 firstShowing; // an instant of the repeated hour's first showing
        qint64 repeat;       // seconds between the two showings
    };
    for (const Case& c : {Case{"America/Santiago", Utc(4, 7, 2, 30), 3600}, Case{"America/New_York", Utc(11, 3, 5, 30), 3600},
                          Case{"America/Havana", Utc(11, 3, 4, 30), 3600}, Case{"Asia/Tehran", Utc2022(9, 21, 19, 0), 3600},
                          Case{"Australia/Lord_Howe", Utc(4, 6, 14, 40), 1800}}) {
        for (const int showing : {0, 1}) {
            SCOPED_TRACE(std::string(c.zone) + (showing ? " second showing" : " first showing"));
            const LocalTimeZone zone(c.zone);
            Sql(QStringLiteral("DELETE FROM TimeClock"));
            const qint64 out = c.firstShowing + showing * c.repeat;
            ado::Connection other;
            ASSERT_TRUE(other.Open(path));
            ASSERT_TRUE(PunchOnce(other, ann, QDateTime::fromSecsSinceEpoch(out + 5)).Ok);
            const PunchResult r = PunchAt(QDateTime::fromSecsSinceEpoch(out));
            ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
            EXPECT_EQ(r.Kind, PunchKind::Out);
            EXPECT_EQ(r.Hours, showing ? PunchHoursOf(c.repeat - 5) : Currency()) << Card(ann).join(QLatin1Char('\n')).toStdString();
        }
    }
}

// A punch-out stamped before its TimeIn by another clock never stores negative hours. Where the
// TimeIn's reading is shown twice and its first showing lies before the out (in at 01:30 daylight
// time, out 50 minutes later at 01:20 standard time), those 50 minutes went by and are paid; where
// no showing does (a clock 40 or 18 seconds behind the one that punched in, on an ordinary June
// day), the session counts no time. A row typed on the card with the same times counts the same.
struct OutBeforeInCase {
    const char* name;
    const char* zone;
    qint64 inUtc;  // stamped by another clock
    qint64 outUtc; // stamped by this one
    const char* hours;
};

class PunchOutBeforeItsTimeInTest : public PunchTest, public ::testing::WithParamInterface<OutBeforeInCase> {};

TEST_P(PunchOutBeforeItsTimeInTest, NeverStoresNegativeHours)
{
    const OutBeforeInCase& c = GetParam();
    const LocalTimeZone zone(c.zone);
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    const QDateTime in = QDateTime::fromSecsSinceEpoch(c.inUtc);
    const QDateTime out = QDateTime::fromSecsSinceEpoch(c.outUtc);
    ASSERT_GT(in.time(), out.time()) << "the out's face lies before the in's";
    ASSERT_TRUE(PunchOnce(other, ann, in).Ok);
    const PunchResult r = PunchAt(out);
    ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
    const Currency expected = Currency::FromText(QString::fromLatin1(c.hours)).value_or(Currency::FromWhole(-999));
    EXPECT_EQ(r.Kind, PunchKind::Out);
    EXPECT_EQ(r.Hours, expected) << Card(ann).join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT printf('%.2f', Hours) FROM TimeClock WHERE EmployeeId = ?"), {ann}),
              QStringList{QString::fromLatin1(c.hours)});
    EXPECT_EQ(SessionHours(in, out, QStringLiteral("HoursWorked")), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, PunchOutBeforeItsTimeInTest,
    ::testing::Values(
        // New York repeats 01:00-01:59:59 of 3 November 2024: in 01:30 EDT, out 01:20 EST.
        OutBeforeInCase{"NewYorkFirstToSecondShowing", "America/New_York", Utc(11, 3, 5, 30), Utc(11, 3, 6, 20), "0.83"},
        // Santiago repeats 23:00-23:59:59 of 6 April 2024: in the first 23:30, out the second 23:20.
        OutBeforeInCase{"SantiagoFirstToSecondShowing", "America/Santiago", Utc(4, 7, 2, 30), Utc(4, 7, 3, 20), "0.83"},
        // Havana repeats 00:00-00:59:59 of 3 November 2024.
        OutBeforeInCase{"HavanaFirstToSecondShowing", "America/Havana", Utc(11, 3, 4, 30), Utc(11, 3, 5, 20), "0.83"},
        // Tehran repeated 23:00-23:59:59 of 21 September 2022.
        OutBeforeInCase{"TehranFirstToSecondShowing", "Asia/Tehran", Utc2022(9, 21, 19, 0), Utc2022(9, 21, 19, 50), "0.83"},
        // Lord Howe repeats 01:30-01:59:59 of 7 April 2024: in the first 01:50, out the second 01:40.
        OutBeforeInCase{"LordHoweFirstToSecondShowing", "Australia/Lord_Howe", Utc(4, 6, 14, 50), Utc(4, 6, 15, 10), "0.33"},
        // 10 June 2024, 09:00 in New York: the out's clock 40, or 18, seconds behind the in's.
        OutBeforeInCase{"NewYorkJuneFortySecondsBehind", "America/New_York", Utc(6, 10, 13, 0) + 40, Utc(6, 10, 13, 0), "0.00"},
        OutBeforeInCase{"NewYorkJuneEighteenSecondsBehind", "America/New_York", Utc(6, 10, 13, 0) + 18, Utc(6, 10, 13, 0), "0.00"},
        OutBeforeInCase{"SantiagoJuneFortySecondsBehind", "America/Santiago", Utc(6, 10, 13, 0) + 40, Utc(6, 10, 13, 0), "0.00"}),
    [](const auto& info) { return std::string(info.param.name); });

// Havana shows 00:00-00:59:59 of 3 November 2024 twice. A punch-in at the second showing's 00:00:00
// or 00:00:01 is a punch like any other, not the day's beginning a midnight split writes at that
// reading: out at 00:20 is the twenty minutes that went by, whichever clock punched in, as a row
// typed with the same times is.
TEST_F(PunchTest, APunchInAtTheRepeatedMidnightIsNotTakenForTheDaysBeginning)
{
    const LocalTimeZone havana("America/Havana");
    const qint64 secondMidnight = Utc(11, 3, 5, 0);
    for (const int second : {0, 1}) {
        for (const bool sameClock : {true, false}) {
            SCOPED_TRACE(std::to_string(second) + (sameClock ? " same clock" : " another clock"));
            Sql(QStringLiteral("DELETE FROM TimeClock"));
            p.PunchInsShownTwice.clear();
            const QDateTime in = QDateTime::fromSecsSinceEpoch(secondMidnight + second);
            const QDateTime out = QDateTime::fromSecsSinceEpoch(secondMidnight + 20 * 60);
            ado::Connection other;
            ASSERT_TRUE(other.Open(path));
            ASSERT_TRUE(sameClock ? PunchAt(in).Ok : PunchOnce(other, ann, in).Ok);
            const PunchResult r = PunchAt(out);
            ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
            EXPECT_EQ(r.Kind, PunchKind::Out);
            EXPECT_EQ(Card(ann), QStringList{QStringLiteral("2024-11-03 00:00:0%1|2024-11-03 00:20:00|0.33|HoursWorked").arg(second)});
            EXPECT_EQ(SessionHours(in, out, QStringLiteral("HoursWorked")), Currency::FromText(QStringLiteral("0.33")));
        }
    }
}

// What this clock knows of its own punch-in holds only while the row keeps the TimeIn it stored:
// a TimeIn corrected on the card since is read as any stored time.
TEST_F(PunchTest, APunchInCorrectedOnTheCardIsReadAsItsStoredTime)
{
    const LocalTimeZone newYork("America/New_York");
    const PunchResult in = PunchAt(QDateTime::fromSecsSinceEpoch(Utc(11, 3, 5, 30))); // the first 01:30
    ASSERT_TRUE(in.Ok);
    Sql(QStringLiteral("UPDATE TimeClock SET TimeIn = '2024-11-03 01:20:00' WHERE TrxId = ?"), {in.TrxId});
    const PunchResult out = PunchAt(QDateTime::fromSecsSinceEpoch(Utc(11, 3, 8, 0))); // 03:00 standard time
    ASSERT_TRUE(out.Ok);
    EXPECT_EQ(out.Hours, Currency::FromText(QStringLiteral("1.67")));
}

// A clock waiting for another one's write lock stamps its punch with the time it is served at, so
// rows are never closed before they were opened.
TEST_F(PunchTest, APunchReadsItsTimeOnlyOnceItHoldsTheWriteLock)
{
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    other.SetConnectionTimeout(0);
    for (const PunchKind kind : {PunchKind::In, PunchKind::Out}) {
        int reads = 0;
        bool othersLockedOut = true;
        const PunchResult r = PunchOnce(*p.VmAdoCn, ann, [&] {
            ++reads;
            ado::Transaction probe(other, true);
            othersLockedOut = othersLockedOut && !probe.IsActive();
            return At(2024, 3, 13, 8 + reads);
        });
        ASSERT_TRUE(r.Ok) << r.Error.Description.toStdString();
        EXPECT_EQ(r.Kind, kind);
        EXPECT_EQ(reads, 1);
        EXPECT_TRUE(othersLockedOut);
    }
}

TEST(PunchHoursTest, RoundsHalfAwayFromZeroToHundredths)
{
    EXPECT_EQ(PunchHours(0, 18), Currency::FromText(QStringLiteral("0.01")));
    EXPECT_EQ(PunchHours(0, 17), Currency());
    EXPECT_EQ(PunchHours(18, 0), Currency());
    EXPECT_EQ(PunchHours(0, 7199), Currency::FromWhole(2));
    EXPECT_EQ(PunchHours(0, 30600), Currency::FromText(QStringLiteral("8.5")));
}

}

namespace {

// Zé's names as another clock left them in the database, while this clock shows "José, Zé " as it
// read them (composed É/é, NFC); whether the database holds the same name.
struct StoredName {
    const char* name;
    QString last;
    QString first;
    bool same;
};

void PrintTo(const StoredName& c, std::ostream* os)
{
    *os << c.name;
}

class PunchUnderTheNameShown : public PunchTest, public ::testing::WithParamInterface<StoredName> {};

} // namespace

// Names compare as the database compares them: letter case of A to Z aside (its NOCASE), and each name
// in one normal form, so the same letters stored decomposed (NFD, as some systems write them) are the
// same name. A name the database tells apart is another person to the clock: nothing is punched.
TEST_P(PunchUnderTheNameShown, IsMadeOnlyForTheNameTheDatabaseHolds)
{
    const StoredName& c = GetParam();
    const qint64 ze = AddEmployee(QStringLiteral("Jos\u00e9"), QStringLiteral("Z\u00e9"));
    const QString shown = QStringLiteral("Jos\u00e9, Z\u00e9 ");
    Sql(QStringLiteral("UPDATE Employees SET LastName = ?, FirstName = ? WHERE EmployeeId = ?"), {c.last, c.first, ze});
    now = At(2024, 3, 13, 8, 0, 0);
    DialogScript script;
    if (!c.same)
        script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("is not Jos\u00e9, Z\u00e9 in the database now"));
    const PunchResult r = PunchClock(p, ze, shown);
    EXPECT_EQ(r.Ok, c.same) << r.Error.Description.toStdString();
    EXPECT_EQ(Card(ze).size(), c.same ? 1 : 0);
    EXPECT_EQ(script.Pending(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    StoredBy, PunchUnderTheNameShown,
    ::testing::Values(StoredName{"TheSameName", QStringLiteral("Jos\u00e9"), QStringLiteral("Z\u00e9"), true},
                      StoredName{"DecomposedNfd", QStringLiteral("Jose\u0301"), QStringLiteral("Ze\u0301"), true},
                      StoredName{"OtherCaseOfAToZ", QStringLiteral("JOS\u00e9"), QStringLiteral("z\u00e9"), true},
                      StoredName{"DecomposedInOtherCase", QStringLiteral("jose\u0301"), QStringLiteral("Ze\u0301"), true},
                      StoredName{"Renamed", QStringLiteral("Jos\u00e9"), QStringLiteral("Z\u00e9lia"), false},
                      StoredName{"OtherAccent", QStringLiteral("Jos\u00e8"), QStringLiteral("Z\u00e9"), false},
                      StoredName{"OtherCaseOfAnAccentedLetter", QStringLiteral("Jos\u00c9"), QStringLiteral("Z\u00e9"), false}),
    [](const ::testing::TestParamInfo<StoredName>& info) { return std::string(info.param.name); });
