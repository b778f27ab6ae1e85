#include "ClockDbTest.h"
#include "PrintRoutinesTest.h"

#include "platform/ado/Transaction.h"
#include "platform/format/DateText.h"
#include "support/DialogScript.h"
#include "support/FileSizeLimit.h"
#include "support/LocalTimeZone.h"
#include "support/SecondUser.h"
#include "platform/registry/Registry.h"
#include "timeclock/payroll/PendingExports.h"
#include "timeclock/startup/Program.h"
#include "timeclock/clock/Punch.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/Hours.h"
#include "timeclock/payroll/ClosedPeriods.h"
#include "timeclock/payroll/ExportFiles.h"
#include "timeclock/payroll/PayPeriodRun.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <set>
#include <ostream>
#include <tuple>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class PayPeriodRunTest : public ClockDbTest {
protected:
    PayPeriodRunTest()
    {
        ctx.Metrics = &metrics;
        SetPrintablePage(ctx.Printer, 12220, 15000);
        Sql(QStringLiteral("UPDATE Employees SET SocSecNum = '123-45-6789', QbName = 'Ann Archer' WHERE EmployeeId = ?"), {ann});
        // Week of Sunday 1/7/2024; the period ends Saturday 1/13.
        Session(ann, "2024-01-08 08:00:00", "2024-01-08 16:00:00", 8);
        Session(ann, "2024-01-09 08:00:00", "2024-01-09 17:00:00", 9);
        Session(ann, "2024-01-10 00:00:00", "2024-01-10 00:00:00", 8, "VacationHrs");
        request.PpEndingText = QStringLiteral("1/13/2024");
        hooks.Now = [] { return QDateTime(QDate(2024, 1, 14), QTime(9, 30)); };
    }

    qint64 Session(qint64 id, const char* in, const char* out, double hours, const char* type = "HoursWorked", int posted = 0,
                   const QString& ends = QString())
    {
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {id, QString::fromLatin1(type), QString::fromLatin1(in), out ? QVariant(QString::fromLatin1(out)) : QVariant(),
             out ? QVariant(hours) : QVariant(), posted, ends});
        return p.VmAdoCn->LastInsertId();
    }

    PayPeriodOutcome Run(const QString& ProofOrPost, const QString& pdfName = QStringLiteral("report.pdf"))
    {
        script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(pdfName));
        request.ProofOrPost = ProofOrPost;
        return RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    }

    PayPeriodOutcome Export(const QString& ProofOrPost, const QString& entry, const QString& file)
    {
        ExpectExport(ProofOrPost, entry, file);
        return RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    }

    // The dialogs of a run with the export, up to the printer; a test adds those that follow.
    void ExpectExport(const QString& ProofOrPost, const QString& entry, const QString& file)
    {
        request.Export = true;
        request.ExportTo = entry;
        request.ProofOrPost = ProofOrPost;
        if (entry == IifExportEntry)
            script.ExpectMsgBox(QuickBooksNoteTitle, dialogs::Ok);
        script.ExpectSaveFile(ExportDialogTitle, file).Existing(dialogs::ExistingFile::Pick);
        ExpectReplaceQuestion(file);
        script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(ProofOrPost + QStringLiteral(".pdf")));
    }

    // The clerk agrees to replace a file that stands at the chosen name.
    void ExpectReplaceQuestion(const QString& file)
    {
        if (QFileInfo::exists(file))
            script.ExpectMsgBox(ConfirmReplaceTitle, dialogs::Yes).TextContains(QStringLiteral("already exists"));
    }

    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    // A final run with the CSV export whose file cannot be written, and its message, which says why.
    PayPeriodOutcome ExportFailing(const QString& target, const QString& why)
    {
        request.Export = true;
        request.ExportTo = CsvExportEntry;
        request.ProofOrPost = QStringLiteral("Post");
        script.ExpectSaveFile(ExportDialogTitle, target);
        ExpectReplaceQuestion(target);
        script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("report.pdf")));
        script.ExpectMsgBox(ExportFailedTitle, dialogs::Ok).TextContains(QStringLiteral("could not be written")).TextContains(why);
        return RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    }

    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QStringList Posting()
    {
        return Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock ORDER BY TrxId"));
    }

    // The mark of the period's last recorded close.
    QString CloseMarkOf(const QDate& lastDay)
    {
        return Rows(QStringLiteral("SELECT CloseMark FROM PpCloses WHERE PpEnds = ? ORDER BY CloseId DESC LIMIT 1"), {PpEndsText(lastDay)})
            .value(0);
    }

    // The pending exports the close record holds as waiting, whoever's run left them.
    QStringList Waiting()
    {
        return Rows(QStringLiteral("SELECT PendingExport FROM PpCloses WHERE PendingExport IS NOT NULL ORDER BY CloseId"));
    }

    QStringList FolderEntries() const { return QDir(folder.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    qint64 bob = AddEmployee(QStringLiteral("Baker"), QStringLiteral("Bob"), 10, QVariant(), QStringLiteral("J"));
    DialogScript script;
    FakeMetrics metrics;
    PrintContext ctx;
    PayPeriodRequest request;
    PayPeriodHooks hooks;
};

// A time alone ("12 AM" is midnight of no day) names no period end.
TEST(PayPeriodEndingDayTest, AcceptsDatesAndRefusesTimesOfDayAndGarbage)
{
    EXPECT_EQ(PayPeriodEndingDay(QStringLiteral("1/15/2024")), QDate(2024, 1, 15));
    EXPECT_EQ(PayPeriodEndingDay(QStringLiteral(" 2024-01-15 ")), QDate(2024, 1, 15));
    for (const char* bad : {"", "13/45/2004", "1/15/2024 3:00 PM", "1/15/2024 00:00:00", "Friday", "12 AM", "12a"})
        EXPECT_FALSE(PayPeriodEndingDay(QString::fromLatin1(bad))) << bad;
}

// A day with a time written without minutes names a moment, not a day: taken as the day alone,
// its time would be dropped unseen and the period would end at 23:59:59 of that day.
TEST(PayPeriodEndingDayTest, RefusesADayWithAnHourWrittenWithoutMinutes)
{
    for (const char* bad : {"1/9/2024 5 PM", "1/9/2024 5", "1/9/2024 12 AM", "1/9/2024 12a", "2024-01-09 00:00"})
        EXPECT_FALSE(PayPeriodEndingDay(QString::fromLatin1(bad))) << bad;
}

TEST_F(PayPeriodRunTest, FinalReportEndingOnADayWithAnHourClosesNothing)
{
    for (const char* ending : {"1/13/2024 5 PM", "1/13/2024 5", "1/13/2024 12 AM"}) {
        SCOPED_TRACE(ending);
        request.PpEndingText = QString::fromLatin1(ending);
        request.ProofOrPost = QStringLiteral("Post");
        const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
        EXPECT_EQ(r.End, PayPeriodEnd::BadDate);
        EXPECT_EQ(r.RowsClosed, 0);
        EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted <> 0")), QStringList{QStringLiteral("0")});
    }
}

TEST_F(PayPeriodRunTest, ProofChangesNothingAndWritesTheSameExportAsPost)
{
    const QStringList before = Posting();
    const QString proofFile = folder.FilePath(QStringLiteral("proof.csv"));
    const PayPeriodOutcome proof = Export(QStringLiteral("Proof"), CsvExportEntry, proofFile);
    ASSERT_EQ(proof.End, PayPeriodEnd::Finished) << proof.StatusText.toStdString();
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(proof.StatusText, QStringLiteral("Don't forget to close the PayPeriod (print the Final Report) when done proofing"));

    const QString postFile = folder.FilePath(QStringLiteral("post.csv"));
    const PayPeriodOutcome post = Export(QStringLiteral("Post"), CsvExportEntry, postFile);
    ASSERT_EQ(post.End, PayPeriodEnd::Finished);
    EXPECT_EQ(post.StatusText, QStringLiteral("The PayPeriod has been closed"));
    EXPECT_EQ(Bytes(postFile), Bytes(proofFile));
    EXPECT_NE(Posting(), before);
}

TEST_F(PayPeriodRunTest, PostClosesFinishedRowsUpToTheEndDayOnly)
{
    const qint64 late = Session(ann, "2024-01-13 22:00:00", "2024-01-13 23:30:00", 1.5);
    const qint64 open = Session(bob, "2024-01-12 08:00:00", nullptr, 0);
    const qint64 after = Session(ann, "2024-01-14 08:00:00", "2024-01-14 12:00:00", 4);
    const qint64 booked = Session(ann, "2024-02-01 00:00:00", "2024-02-01 00:00:00", 8, "VacationHrs");
    const qint64 earlier = Session(bob, "2024-01-02 08:00:00", "2024-01-02 12:00:00", 4, "HoursWorked", -1,
                                   QStringLiteral("2024-01-06 23:59:59"));

    const PayPeriodOutcome first = Run(QStringLiteral("Post"));
    ASSERT_EQ(first.End, PayPeriodEnd::Finished);
    EXPECT_EQ(first.RowsClosed, 4);
    const QString ends = QStringLiteral("2024-01-13 23:59:59");
    EXPECT_EQ(Posting(), (QStringList{
                             QStringLiteral("1|-1|") + ends, QStringLiteral("2|-1|") + ends, QStringLiteral("3|-1|") + ends,
                             QStringLiteral("%1|-1|%2").arg(late).arg(ends), QStringLiteral("%1|0|").arg(open),
                             QStringLiteral("%1|0|").arg(after), QStringLiteral("%1|0|").arg(booked),
                             QStringLiteral("%1|-1|2024-01-06 23:59:59").arg(earlier),
                         }));

    // Bob punches out; a second close of the same period takes only that row.
    Sql(QStringLiteral("UPDATE TimeClock SET TimeOut = '2024-01-12 16:00:00', Hours = 8 WHERE TrxId = ?"), {open});
    const PayPeriodOutcome second = Run(QStringLiteral("Post"), QStringLiteral("second.pdf"));
    ASSERT_EQ(second.End, PayPeriodEnd::Finished);
    EXPECT_EQ(second.RowsClosed, 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted, PpEnds FROM TimeClock WHERE TrxId = ?"), {open}),
              QStringList{QStringLiteral("-1|") + ends});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = 0")), QStringList{QStringLiteral("2")});
}

TEST_F(PayPeriodRunTest, RowWrittenByAnotherClockAfterTheComputationIsNotPosted)
{
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    qint64 written = 0;
    hooks.ProgressStep = [&](int value) {
        if (value == 1) {
            ASSERT_TRUE(other.Execute(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                                                     "VALUES (?, 'HoursWorked', '2024-01-11 08:00:00', '2024-01-11 12:00:00', 4, 0, '')"),
                                      {ann}));
            written = other.LastInsertId();
        }
    };
    const PayPeriodOutcome first = Run(QStringLiteral("Post"));
    ASSERT_EQ(first.End, PayPeriodEnd::Finished);
    EXPECT_EQ(first.StatusText, QStringLiteral("The PayPeriod has been closed"));
    ASSERT_NE(written, 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted FROM TimeClock WHERE TrxId = ?"), {written}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = -1")), QStringList{QStringLiteral("3")});

    // It was not in that run: the next Final Report pays it and closes it, as one written just after the close.
    hooks.ProgressStep = nullptr;
    const PayPeriodOutcome next = Run(QStringLiteral("Post"), QStringLiteral("next.pdf"));
    ASSERT_EQ(next.End, PayPeriodEnd::Finished);
    EXPECT_EQ(next.RowsClosed, 1);
    EXPECT_TRUE(PdfText(folder.FilePath(QStringLiteral("next.pdf"))).simplified().contains(QStringLiteral("Archer, Ann 0.00 0.00 0.00 4.00 0.00 $50.00")))
        << PdfText(folder.FilePath(QStringLiteral("next.pdf"))).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted FROM TimeClock WHERE TrxId = ?"), {written}), QStringList{QStringLiteral("-1")});
}

TEST_F(PayPeriodRunTest, NegativeWagesGiveNoLineNoExportAndNoPosting)
{
    Session(bob, "2024-01-11 08:00:00", "2024-01-11 09:00:00", 1);
    Session(bob, "2024-01-11 09:00:00", "2024-01-11 12:00:00", -3, "Lunch/Break");
    const QString csv = folder.FilePath(QStringLiteral("out.csv"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished);
    EXPECT_EQ(r.Employees, 1);
    EXPECT_FALSE(PdfText(folder.FilePath(QStringLiteral("Post.pdf"))).contains(QStringLiteral("Baker")));
    EXPECT_FALSE(Bytes(csv).contains("Baker"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE EmployeeId = ? AND Posted = 0"), {bob}),
              QStringList{QStringLiteral("2")});
}

TEST_F(PayPeriodRunTest, EmployeeWhoseHoursCannotBeReadIsNamedButNotCountedExportedOrClosed)
{
    Session(bob, "2024-01-11 08:00:00", "2024-01-11 12:00:00", 4);
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                       "VALUES (?, 'HoursWorked', '2024-01-11 zz', '2024-01-11 16:00:00', 4, 0, '')"),
        {bob});
    const QString csv = folder.FilePath(QStringLiteral("out.csv"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished);
    EXPECT_EQ(r.NotComputed, 1);
    EXPECT_EQ(r.StatusText, QStringLiteral("The PayPeriod has been closed; left out, their hours could not be read (not exported, "
                                           "not closed): Baker, Bob J."));
    const QString text = PdfText(folder.FilePath(QStringLiteral("Post.pdf"))).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Baker, Bob J. Hours could not be read: not included, exported or closed")))
        << text.toStdString();
    EXPECT_FALSE(Bytes(csv).contains("Baker"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE EmployeeId = ? AND Posted = 0"), {bob}),
              QStringList{QStringLiteral("2")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE EmployeeId = ? AND Posted = -1"), {ann}),
              QStringList{QStringLiteral("3")});
}

// A row whose TimeIn or Hours cannot be read, between good rows: the employee's figures are not
// made from the rows around it; the employee is named as left out and nothing of theirs is closed.
struct UnreadableCase {
    const char* Name;
    const char* TimeIn;
    const char* Hours;
    const char* ProofOrPost;
};

class UnreadableRowTest : public PayPeriodRunTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableRowTest, LeavesTheEmployeeOutWholeAndNamesThem)
{
    const UnreadableCase& c = GetParam();
    Session(bob, "2024-01-09 08:00:00", "2024-01-09 12:00:00", 4);
    Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                       "VALUES (?, 'HoursWorked', ?, '2024-01-10 16:00:00', ?, 0, '')"),
        {bob, QString::fromLatin1(c.TimeIn), QString::fromLatin1(c.Hours)});
    Session(bob, "2024-01-11 08:00:00", "2024-01-11 12:00:00", 4);
    const QString csv = folder.FilePath(QStringLiteral("out.csv"));
    const QString run = QString::fromLatin1(c.ProofOrPost);
    const PayPeriodOutcome r = Export(run, CsvExportEntry, csv);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.NotComputed, 1);
    EXPECT_EQ(r.LeftOut, QStringList{QStringLiteral("Baker, Bob J.")});
    EXPECT_TRUE(r.StatusText.endsWith(QStringLiteral("Baker, Bob J."))) << r.StatusText.toStdString();
    const QString text = PdfText(folder.FilePath(run + QStringLiteral(".pdf"))).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Baker, Bob J. Hours could not be read: not included, exported or closed")))
        << text.toStdString();
    EXPECT_FALSE(Bytes(csv).contains("Baker"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE EmployeeId = ? AND Posted = 0"), {bob}),
              QStringList{QStringLiteral("3")});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnreadableRowTest,
    ::testing::Values(UnreadableCase{"TimeInProof", "2024-01-10 zz", "4", "Proof"},
                      UnreadableCase{"TimeInFinal", "2024-01-10 zz", "4", "Post"},
                      UnreadableCase{"HoursProof", "2024-01-10 08:00:00", "four", "Proof"},
                      UnreadableCase{"HoursFinal", "2024-01-10 08:00:00", "four", "Post"}),
    [](const ::testing::TestParamInfo<UnreadableCase>& info) { return std::string(info.param.Name); });

// An employee who is only punched in has no hours: a summary line of zeros and no detail block.
TEST_F(PayPeriodRunTest, PunchedInOnlyEmployeePrintsNoDetailBlock)
{
    Session(bob, "2024-01-12 08:00:00", nullptr, 0);
    request.IncludeDetail = true;
    ASSERT_EQ(Run(QStringLiteral("Proof")).End, PayPeriodEnd::Finished);
    const QString text = PdfText(folder.FilePath(QStringLiteral("report.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("1/8/2024 8:00:00 AM"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Baker, Bob J."))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1/12/2024"))) << text.toStdString();
}

TEST_F(PayPeriodRunTest, DetailRunsOnToANewPageUnderTheFullHeader)
{
    for (int day = 1; day <= 13; ++day) {
        for (int hour = 6; hour < 18; hour += 2) {
            const QByteArray in = QStringLiteral("2024-01-%1 %2:00:00").arg(day, 2, 10, QLatin1Char('0')).arg(hour, 2, 10, QLatin1Char('0')).toLatin1();
            const QByteArray out = QStringLiteral("2024-01-%1 %2:00:00").arg(day, 2, 10, QLatin1Char('0')).arg(hour + 1, 2, 10, QLatin1Char('0')).toLatin1();
            Session(bob, in.constData(), out.constData(), 1);
        }
    }
    bool ticked = true;
    ctx.PrintToScreen = [&] { return ticked; };
    request.IncludeDetail = true;
    ASSERT_EQ(Run(QStringLiteral("Proof")).End, PayPeriodEnd::Finished);
    const QString text = PdfText(folder.FilePath(QStringLiteral("report.pdf")));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 2);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Proof Report for Pay Period Ending 1/13/2024"))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1").arg(i + 1))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Break and/or Lunch Hours subtracted"))) << i;
    }
    EXPECT_EQ(text.count(QStringLiteral("Baker, Bob J.")), 1);
    EXPECT_TRUE(pages.last().contains(QStringLiteral("1/13/2024 4:00:00 PM")));
    // The screen page shows the first page alone, and the tick stays for the next report.
    ASSERT_TRUE(ctx.ScrnPrintLoaded());
    ExpectFirstPageOnly(ctx.ScrnPrint());
    EXPECT_TRUE(ticked);
}

TEST_F(PayPeriodRunTest, FilesMatchTheirLayoutByteForByteInAnyLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString csv = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QString iif = folder.FilePath(QStringLiteral("tlExport.IIF"));
    const PayPeriodOutcome a = Export(QStringLiteral("Proof"), CsvExportEntry, csv);
    const PayPeriodOutcome b = Export(QStringLiteral("Proof"), IifExportEntry, iif);
    QLocale::setDefault(previous);
    ASSERT_EQ(a.End, PayPeriodEnd::Finished);
    ASSERT_EQ(b.End, PayPeriodEnd::Finished);

    EXPECT_EQ(Bytes(csv), QByteArray("Archer, Ann, , 123-45-6789, 8.00, 0.00, $100.00\r\n"
                                     "Archer, Ann, , 123-45-6789, 9.00, 0.00, $112.50\r\n"
                                     "Archer, Ann, , 123-45-6789, 0.00, 0.00, $100.00\r\n"
                                     "Archer, Ann, , 123-45-6789, 0.00, 0.00, $0.00\r\n"
                                     "Archer, Ann, , 123-45-6789, 0.00, 0.00, $0.00\r\n"
                                     "Archer, Ann, , 123-45-6789, 0.00, 0.00, $0.00\r\n"
                                     "Baker, Bob, J, , 0.00, 0.00, $0.00\r\n"));
    EXPECT_EQ(Bytes(iif), QByteArray("!TIMEACT\tDATE\tJOB\tEMP\tITEM\tPITEM\tDURATION\tPROJ\tNOTE\tBILLINGSTATUS\r\n"
                                     "TIMEACT\t01/08/24\t\tAnn Archer\t\tHourly Rate\t8.00\t\t\t0\r\n"
                                     "TIMEACT\t01/09/24\t\tAnn Archer\t\tHourly Rate\t9.00\t\t\t0\r\n"
                                     "TIMEACT\t01/10/24\t\tAnn Archer\t\tVacation Hourly Rate\t8.00\t\t\t0\r\n"));
    EXPECT_EQ(QFileInfo(csv).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(PayPeriodRunTest, CommasTabsAndLargeWagesReadBackWholeWithAStandardParser)
{
    const qint64 cora = AddEmployee(QStringLiteral("Cole, Jr."), QStringLiteral("Cora"), 150);
    const qint64 dan = AddEmployee(QStringLiteral("Dunn"), QStringLiteral("Dan\tTab"), 10);
    Sql(QStringLiteral("UPDATE Employees SET QbName = 'Dan\tDunn' WHERE EmployeeId = ?"), {dan});
    Session(cora, "2024-01-12 08:00:00", "2024-01-12 16:00:00", 8);
    Session(dan, "2024-01-12 08:00:00", "2024-01-12 10:00:00", 2);
    const QString csv = folder.FilePath(QStringLiteral("names.csv"));
    const QString iif = folder.FilePath(QStringLiteral("names.IIF"));
    ASSERT_EQ(Export(QStringLiteral("Proof"), CsvExportEntry, csv).End, PayPeriodEnd::Finished);
    ASSERT_EQ(Export(QStringLiteral("Proof"), IifExportEntry, iif).End, PayPeriodEnd::Finished);

    EXPECT_TRUE(Bytes(csv).contains("\"Cole, Jr.\", Cora, , , 8.00, 0.00, \"$1,200.00\"\r\n"));
    EXPECT_TRUE(Bytes(csv).contains("Dunn, Dan\tTab, , , 2.00, 0.00, $20.00\r\n"));
    EXPECT_TRUE(Bytes(iif).contains("TIMEACT\t01/12/24\t\tDanDunn\t\tHourly Rate\t2.00\t\t\t0\r\n"));

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                                 "    print(json.dumps([r for r in csv.reader(f, skipinitialspace=True)]))\n"),
                  csv});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    bool sawCora = false;
    bool sawDan = false;
    for (const QJsonValue& row : rows) {
        const QJsonArray fields = row.toArray();
        ASSERT_EQ(fields.size(), 7) << QJsonDocument(fields).toJson().toStdString();
        if (fields[0].toString() == QStringLiteral("Cole, Jr.") && fields[4].toString() == QStringLiteral("8.00")) {
            EXPECT_EQ(fields[6].toString(), QStringLiteral("$1,200.00"));
            sawCora = true;
        }
        if (fields[1].toString() == QStringLiteral("Dan\tTab"))
            sawDan = true;
    }
    EXPECT_TRUE(sawCora);
    EXPECT_TRUE(sawDan);
}

TEST_F(PayPeriodRunTest, CancelledPrinterLeavesTheDatabaseAndTheDiskAsTheyWere)
{
    const QStringList before = Posting();
    const QStringList files = FolderEntries();
    request.Export = true;
    request.ExportTo = IifExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectMsgBox(QuickBooksNoteTitle, dialogs::Ok);
    script.ExpectSaveFile(ExportDialogTitle, folder.FilePath(QStringLiteral("tlExport.IIF")));
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    EXPECT_EQ(RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks).End, PayPeriodEnd::PrinterCancelled);
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(FolderEntries(), files);
}

TEST_F(PayPeriodRunTest, ExportIntoAMissingFolderStopsBeforeAnythingIsPrinted)
{
    const QStringList before = Posting();
    const QStringList files = FolderEntries();
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectSaveFile(ExportDialogTitle, folder.FilePath(QStringLiteral("nowhere/tlExport.csv")));
    script.ExpectMsgBox(ExportFailedTitle, dialogs::Ok).TextContains(QStringLiteral("does not exist"));
    EXPECT_EQ(RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks).End, PayPeriodEnd::ExportUnavailable);
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(FolderEntries(), files);
    EXPECT_FALSE(QDir(folder.FilePath(QStringLiteral("nowhere"))).exists());
}

TEST_F(PayPeriodRunTest, ExportThatCannotTakeItsNameIsReportedAndNothingIsClosed)
{
    const QStringList before = Posting();
    const QString target = folder.FilePath(QStringLiteral("taken.csv"));
    // Something else takes the chosen name while the run works.
    hooks.ProgressStep = [&](int) { QDir().mkpath(target); };
    const PayPeriodOutcome r = ExportFailing(target, target);
    EXPECT_EQ(r.End, PayPeriodEnd::ExportFailed);
    EXPECT_EQ(r.StatusText, QStringLiteral("The export file could not be written; the PayPeriod has not been closed"));
    EXPECT_EQ(Posting(), before);
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("taken.csv.*")}, QDir::Files), QStringList());
}

TEST_F(PayPeriodRunTest, CancelledSaveDialogEndsTheRunAndAsksToUntickTheExport)
{
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectSaveFile(ExportDialogTitle, std::nullopt);
    EXPECT_EQ(RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks).End, PayPeriodEnd::ExportCancelled);
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = -1")), QStringList{QStringLiteral("0")});
}

TEST_F(PayPeriodRunTest, NoListedEmployeeStopsTheRunWithItsMessage)
{
    // A wage that is no number hides the employee as a negative one does.
    Sql(QStringLiteral("UPDATE Employees SET Wage = CASE WHEN EmployeeId = ? THEN -1 ELSE '' END"), {ann});
    request.ProofOrPost = QStringLiteral("Proof");
    script.ExpectMsgBox(NoEmployeesTitle, dialogs::Ok).TextIs(NoEmployeesText);
    EXPECT_EQ(RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks).End, PayPeriodEnd::NoEmployees);
}

TEST_F(PayPeriodRunTest, ReopeningPutsBackThatPeriodForEveryEmployeeAndNothingElse)
{
    Session(bob, "2024-01-11 08:00:00", "2024-01-11 12:00:00", 4);
    const qint64 older = Session(bob, "2024-01-02 08:00:00", "2024-01-02 12:00:00", 4, "HoursWorked", -1,
                                 QStringLiteral("2024-01-06 23:59:59"));
    ASSERT_EQ(Run(QStringLiteral("Post")).End, PayPeriodEnd::Finished);
    const QStringList open = Rows(QStringLiteral("SELECT TrxId FROM TimeClock WHERE Posted = 0"));
    ASSERT_EQ(Rows(QStringLiteral("SELECT count(DISTINCT EmployeeId) FROM TimeClock WHERE PpEnds = ?"), {PpEndsText(QDate(2024, 1, 13))}),
              QStringList{QStringLiteral("2")});

    const auto reopened = ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 13), {QDate(2024, 1, 13)});
    ASSERT_TRUE(reopened.Ok);
    EXPECT_EQ(reopened.Reopened, 4);
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = 0 AND PpEnds = ''")), QStringList{QStringLiteral("4")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted, PpEnds FROM TimeClock WHERE TrxId = ?"), {older}),
              QStringList{QStringLiteral("-1|2024-01-06 23:59:59")});
    EXPECT_TRUE(open.isEmpty());
}

// Two closed periods share a week of Ann's. Each step types sessions in (from a paper sheet, say)
// and prints the Final Report of a period with the IIF export. The one chosen for the reopen goes
// with the other when that one was closed after it, alone when it was closed last; run again from
// the earliest on, the exports that stand pay each week as the week's own computation pays it,
// whatever order they were closed in. An export stands from the close that wrote it until its
// period is reopened.
struct SharedWeekStep {
    const char* ends;
    // Days of January 2024, each 8 AM to 6 PM; a negative day is an evening of 7 PM to 9 PM.
    std::vector<int> days;
};

struct SharedWeekCase {
    const char* name;
    std::vector<SharedWeekStep> steps;
    std::vector<QDate> periods; // latest first
    // The periods reopened, latest first, when periods[0] and when periods[1] is chosen.
    std::vector<std::vector<QDate>> reopened;
};

void PrintTo(const SharedWeekCase& c, std::ostream* os)
{
    *os << c.name;
}

// The case, the overtime method, and which of the case's periods is chosen for the reopen.
class SharedWeekReopenTest : public PayPeriodRunTest,
                             public ::testing::WithParamInterface<std::tuple<SharedWeekCase, int, std::size_t>> {
protected:
    struct Hours {
        Currency Regular, Overtime, DoubleTime;
        bool operator==(const Hours&) const = default;
    };
    using ByWeek = std::map<QDate, Hours>;

    static std::string Show(const ByWeek& weeks)
    {
        std::string out;
        for (const auto& [sunday, h] : weeks)
            out += sunday.toString(Qt::ISODate).toStdString() + ": " + h.Regular.Fixed(2).toStdString() + " + "
                + h.Overtime.Fixed(2).toStdString() + " + " + h.DoubleTime.Fixed(2).toStdString() + "; ";
        return out;
    }

    void Type(int day)
    {
        const bool evening = day < 0;
        const QString date = QStringLiteral("2024-01-%1 ").arg(std::abs(day), 2, 10, QLatin1Char('0'));
        const QByteArray in = (date + (evening ? QStringLiteral("19:00:00") : QStringLiteral("08:00:00"))).toLatin1();
        const QByteArray out = (date + (evening ? QStringLiteral("21:00:00") : QStringLiteral("18:00:00"))).toLatin1();
        Session(ann, in.constData(), out.constData(), evening ? 2 : 10);
    }

    // A Final Report with the IIF export; its file stands for the period when it closed anything.
    void Close(const QDate& lastDay)
    {
        request.PpEndingText = datetext::ShortDate(lastDay);
        const QString file = folder.FilePath(QStringLiteral("run%1.IIF").arg(++runs_));
        // A period closed before holds only the added sessions' lines: the run says they go beside
        // the earlier export, as standing_ keeps them.
        const auto before = ReadClosedPeriod(*p.VmAdoCn, lastDay);
        ASSERT_TRUE(before);
        ExpectExport(QStringLiteral("Post"), IifExportEntry, file);
        if (before->Sessions > 0)
            script.ExpectMsgBox(AddedSessionsTitle, dialogs::Ok).TextContains(QStringLiteral("Import it beside the export"));
        const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
        ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
        ASSERT_EQ(script.Pending(), 0);
        if (r.RowsClosed > 0)
            standing_[lastDay] << file;
    }

    void Reopen(const QDate& chosen, const std::vector<QDate>& expected)
    {
        const auto together = PeriodsReopenedTogether(*p.VmAdoCn, chosen);
        ASSERT_TRUE(together);
        ASSERT_EQ(*together, expected);
        const ReopenOutcome r = ReopenPayPeriod(*p.VmAdoCn, chosen, *together);
        ASSERT_TRUE(r.Ok);
        ASSERT_FALSE(r.Changed);
        for (const QDate& d : expected)
            ASSERT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE PpEnds = ?"), {PpEndsText(d)}), QStringList{QStringLiteral("0")});
        for (const QDate& d : *together)
            standing_.erase(d);
    }

    // Ann's hours by payroll item and week in the exports that stand.
    ByWeek Exported() const
    {
        ByWeek weeks;
        for (const auto& [period, files] : standing_) {
            for (const QString& file : files) {
                for (const QByteArray& line : Bytes(file).split('\n')) {
                    const QList<QByteArray> f = line.trimmed().split('\t');
                    if (f.size() < 7 || f[0] != "TIMEACT")
                        continue;
                    const QDate day = QDate::fromString(QString::fromLatin1(f[1]), QStringLiteral("MM/dd/yy")).addYears(100);
                    Hours& h = weeks[day.addDays(-(day.dayOfWeek() % 7))];
                    const Currency hours = Currency::FromText(QString::fromLatin1(f[6])).value_or(Currency::FromWhole(-1000));
                    if (f[5] == "Hourly Rate")
                        h.Regular += hours;
                    else if (f[5] == "Overtime Hourly Rate")
                        h.Overtime += hours;
                    else if (f[5] == "Dbl Overtime Hourly Rate")
                        h.DoubleTime += hours;
                }
            }
        }
        return weeks;
    }

    // Each week's own computation: every session of it open, nothing paid before.
    ByWeek OwnComputation()
    {
        ByWeek weeks;
        ado::Transaction asIfOpen(*p.VmAdoCn);
        EXPECT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE TimeClock SET Posted = 0, PpEnds = ''")));
        DatabaseHoursSource source(*p.VmAdoCn);
        HoursResult before;
        for (QDate sunday(2023, 12, 31); sunday <= QDate(2024, 1, 21); sunday = sunday.addDays(7)) {
            const HoursResult upTo = GetHoursWorked(source, ann, DayEnd(sunday.addDays(6)), false, request.OvertimeMethod);
            const Hours week{upTo.Regular - before.Regular, upTo.Overtime - before.Overtime, upTo.DoubleTime - before.DoubleTime};
            if (!(week == Hours{}))
                weeks[sunday] = week;
            before = upTo;
        }
        return weeks;
    }

    int runs_ = 0;
    std::map<QDate, QStringList> standing_;
};

TEST_P(SharedWeekReopenTest, ThePeriodsClosedAfterReopenWithItAndRunAgainPayEachWeekOnce)
{
    const SharedWeekCase& c = std::get<0>(GetParam());
    request.OvertimeMethod = std::get<1>(GetParam());
    Sql(QStringLiteral("DELETE FROM TimeClock"));
    Sql(QStringLiteral("UPDATE Employees SET Wage = 20 WHERE EmployeeId = ?"), {ann});
    for (const SharedWeekStep& step : c.steps) {
        for (int day : step.days)
            Type(day);
        Close(datetext::ParseDay(QString::fromLatin1(step.ends)).value());
    }
    const ByWeek own = OwnComputation();
    ASSERT_FALSE(own.empty());
    ASSERT_EQ(Exported(), own) << "closed: " << Show(Exported()) << " own: " << Show(own);
    const std::vector<QDate>& reopened = c.reopened.at(std::get<2>(GetParam()));
    Reopen(c.periods.at(std::get<2>(GetParam())), reopened);
    for (auto d = reopened.rbegin(); d != reopened.rend(); ++d)
        Close(*d);
    EXPECT_EQ(Exported(), own) << "rerun: " << Show(Exported()) << " own: " << Show(own);
}

const QDate Wed10(2024, 1, 10);
const QDate Sat13(2024, 1, 13);
const QDate Sat20(2024, 1, 20);

INSTANTIATE_TEST_SUITE_P(
    PairsInBothOrders, SharedWeekReopenTest,
    ::testing::Combine(
        ::testing::Values(
            SharedWeekCase{"WednesdayThenSaturday", {{"1/10/2024", {8, 9, 10}}, {"1/13/2024", {11, 12, 13}}}, {Sat13, Wed10},
                           {{Sat13}, {Sat13, Wed10}}},
            // Saturday's period closed first, Monday to Wednesday typed in from a paper sheet afterwards.
            SharedWeekCase{"SaturdayThenWednesday", {{"1/13/2024", {11, 12, 13}}, {"1/10/2024", {8, 9, 10}}}, {Sat13, Wed10},
                           {{Sat13, Wed10}, {Wed10}}},
            // Closed in order, then a forgotten Tuesday evening typed in and closed by Wednesday's Final Report again.
            SharedWeekCase{"ForgottenEveningClosedByTheEarlierAgain",
                           {{"1/10/2024", {8, 9, 10}}, {"1/13/2024", {11, 12, 13}}, {"1/10/2024", {-9}}},
                           {Sat13, Wed10}, {{Sat13, Wed10}, {Sat13, Wed10}}},
            // A two-week period whose second week the later one shares.
            SharedWeekCase{"TwoWeekPeriodThenSaturday",
                           {{"1/10/2024", {1, 2, 3, 4, 5, 8, 9, 10}}, {"1/13/2024", {11, 12, 13}}},
                           {Sat13, Wed10}, {{Sat13}, {Sat13, Wed10}}},
            SharedWeekCase{"SaturdayThenTwoWeekPeriod",
                           {{"1/13/2024", {11, 12, 13}}, {"1/10/2024", {1, 2, 3, 4, 5, 8, 9, 10}}},
                           {Sat13, Wed10}, {{Sat13, Wed10}, {Wed10}}},
            // The later period holds a session earlier in the week than the earlier one's first.
            SharedWeekCase{"SaturdayThenNextWithAnEarlierMonday",
                           {{"1/13/2024", {10, 11, 12, 13}}, {"1/20/2024", {8, 15, 16, 17, 18, 19}}},
                           {Sat20, Sat13}, {{Sat20}, {Sat20, Sat13}}},
            SharedWeekCase{"NextWithAnEarlierMondayThenSaturday",
                           {{"1/20/2024", {8, 15, 16, 17, 18, 19}}, {"1/13/2024", {10, 11, 12, 13}}},
                           {Sat20, Sat13}, {{Sat20, Sat13}, {Sat13}}}),
        ::testing::Values(int(OvertimeWeekly), int(OvertimeDaily)), ::testing::Values(std::size_t{0}, std::size_t{1})),
    [](const ::testing::TestParamInfo<std::tuple<SharedWeekCase, int, std::size_t>>& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) == OvertimeWeekly ? "_Weekly" : "_Daily")
            + (std::get<2>(info.param) == 0 ? "_LaterChosen" : "_EarlierChosen");
    });

// The everyday correction: a business whose pay weeks end on Friday, with Saturday work in every
// week (40 h Monday to Friday, 4 h on Saturday: each period pays 40 + 4 overtime h). Six periods are
// closed in turn, each with its export, which the clerk keeps. The clerk reopens the last, corrects a
// row and prints its Final Report: it reopens alone and its export pays what it paid plus the
// correction. Then each earlier period is reopened in turn; the clerk prints only that one, then
// goes on with the next ordinary period, which is refused while a reopened period waits and names
// the one to print first, and so on until it goes through. After every step each period's file the
// clerk keeps (the last export of that period: a reopen says to import its new one in place of the
// earlier) is the very file a clean close of every period in turn writes, over the data as it
// stands: each week is paid once, as its own computation does.
struct EverydayCase {
    const char* Name;
    int Method;
    const QString& Entry;
};

class EverydayCorrectionTest : public PayPeriodRunTest, public ::testing::WithParamInterface<EverydayCase> {
protected:
    EverydayCorrectionTest()
    {
        Sql(QStringLiteral("DELETE FROM TimeClock"));
        Sql(QStringLiteral("UPDATE Employees SET Wage = -1 WHERE EmployeeId = ?"), {bob});
        request.OvertimeMethod = GetParam().Method;
        request.IncludeDetail = false;
        for (const QDate& friday : periods) {
            Session(ann, At(friday.addDays(-6), "08:00:00").constData(), At(friday.addDays(-6), "12:00:00").constData(), 4);
            for (int d = -4; d <= 0; ++d)
                Session(ann, At(friday.addDays(d), "08:00:00").constData(), At(friday.addDays(d), "16:00:00").constData(), 8);
        }
    }

    static QByteArray At(const QDate& day, const char* time) { return (day.toString(Qt::ISODate) + QLatin1Char(' ')).toLatin1() + time; }

    QString Extension() const { return &GetParam().Entry == &IifExportEntry ? QStringLiteral("IIF") : QStringLiteral("csv"); }

    // A Final Report of the period ending lastDay with the export, on cn, into file.
    PayPeriodOutcome FinalReport(ado::Connection& cn, const QDate& lastDay, const QString& file)
    {
        request.PpEndingText = datetext::ShortDate(lastDay);
        ExpectExport(QStringLiteral("Post"), GetParam().Entry, file);
        return RptProcessTimeCards(ctx, cn, request, hooks);
    }

    // The clerk prints the Final Report of lastDay and keeps its file.
    void Print(const QDate& lastDay)
    {
        const QString file = folder.FilePath(QStringLiteral("run%1.%2").arg(++runs_).arg(Extension()));
        const PayPeriodOutcome r = FinalReport(*p.VmAdoCn, lastDay, file);
        ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
        ASSERT_GT(r.RowsClosed, 0);
        ASSERT_EQ(script.Pending(), 0);
        kept_[lastDay] = Bytes(file);
        ExpectKeptAsACleanCloseWrites();
    }

    // The next ordinary period: refused while a reopened one waits, naming it, which the clerk then
    // prints; printed once none waits.
    void PrintTheNextOrdinaryPeriod()
    {
        while (!waiting_.empty()) {
            const QStringList before = Posting();
            request.PpEndingText = datetext::ShortDate(next);
            script.ExpectMsgBox(PrintFirstTitle, dialogs::Ok)
                .TextContains(QStringLiteral("Print the Final Report of the Pay Period ending %1 first")
                                  .arg(datetext::ShortDate(*waiting_.begin())));
            const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
            ASSERT_EQ(r.End, PayPeriodEnd::PrintFirst) << r.StatusText.toStdString();
            EXPECT_EQ(Posting(), before);
            // The earliest waiting period comes first.
            ASSERT_EQ(r.PrintFirst, *waiting_.begin());
            EXPECT_EQ(r.StatusText, QStringLiteral("The PayPeriod has not been closed: print the Final Report of the Pay Period ending %1 first")
                                        .arg(datetext::ShortDate(r.PrintFirst)));
            waiting_.erase(waiting_.begin());
            Print(r.PrintFirst);
        }
        Print(next);
    }

    void Reopen(const QDate& chosen)
    {
        const auto together = PeriodsReopenedTogether(*p.VmAdoCn, chosen);
        ASSERT_TRUE(together);
        std::vector<QDate> expected;
        for (const auto& [period, bytes] : kept_)
            if (period >= chosen)
                expected.insert(expected.begin(), period);
        ASSERT_EQ(*together, expected);
        const QString question = ReopenQuestion(chosen, *together);
        if (expected.size() == 1)
            EXPECT_FALSE(question.contains(QStringLiteral("together"))) << question.toStdString();
        else
            EXPECT_TRUE(question.contains(QStringLiteral("closed after it"))) << question.toStdString();
        const ReopenOutcome r = ReopenPayPeriod(*p.VmAdoCn, chosen, *together);
        ASSERT_TRUE(r.Ok);
        ASSERT_FALSE(r.Changed);
        // The next ordinary period is the one the clerk goes on with: it waits for nothing but itself.
        for (const QDate& d : *together)
            if (d != chosen && d != next)
                waiting_.insert(d);
    }

    // Each kept file is the one a clean close of every period in turn writes over the data as it
    // stands now: on a copy of the database, every session open and no close recorded.
    void ExpectKeptAsACleanCloseWrites()
    {
        const QString copy = folder.FilePath(QStringLiteral("clean-%1.mdb").arg(runs_));
        ASSERT_TRUE(QFile::copy(path, copy));
        ado::Connection clean;
        ASSERT_TRUE(clean.Open(copy));
        ASSERT_TRUE(clean.Execute(QStringLiteral("UPDATE TimeClock SET Posted = 0, PpEnds = ''")));
        ASSERT_TRUE(clean.Execute(QStringLiteral("DELETE FROM PpCloses")));
        for (const auto& [period, bytes] : kept_) {
            const QString file = folder.FilePath(QStringLiteral("clean-%1-%2.%3").arg(runs_).arg(period.toString(Qt::ISODate), Extension()));
            const PayPeriodOutcome r = FinalReport(clean, period, file);
            ASSERT_EQ(r.End, PayPeriodEnd::Finished);
            EXPECT_EQ(bytes, Bytes(file)) << "the kept file of " << period.toString(Qt::ISODate).toStdString() << ":\n"
                                          << bytes.toStdString() << "a clean close writes:\n"
                                          << Bytes(file).toStdString();
        }
    }

    const std::vector<QDate> periods{QDate(2023, 12, 1), QDate(2023, 12, 8),  QDate(2023, 12, 15), QDate(2023, 12, 22),
                                     QDate(2023, 12, 29), QDate(2024, 1, 5), QDate(2024, 1, 12)};
    const QDate next{2024, 1, 12};
    int runs_ = 0;
    std::map<QDate, QByteArray> kept_;
    std::set<QDate> waiting_;
};

TEST_P(EverydayCorrectionTest, ReopensOnlyWhatCanChangeAndTheKeptFilesPayEachWeekOnce)
{
    for (std::size_t i = 0; i + 1 < periods.size(); ++i)
        Print(periods[i]);
    ASSERT_FALSE(HasFailure());
    const QString fortyFour = Extension() == QLatin1String("csv") ? QStringLiteral("Archer, Ann, , 123-45-6789, 0.00, 4.00")
                                                                    : QStringLiteral("\t4.00\t");
    EXPECT_TRUE(QString::fromLatin1(kept_[QDate(2024, 1, 5)]).contains(fortyFour)) << kept_[QDate(2024, 1, 5)].toStdString();

    // The last period, corrected: Thursday ran two hours longer.
    Reopen(QDate(2024, 1, 5));
    Sql(QStringLiteral("UPDATE TimeClock SET TimeOut = '2024-01-04 18:00:00', Hours = 10 WHERE TimeIn = '2024-01-04 08:00:00'"));
    Print(QDate(2024, 1, 5));
    PrintTheNextOrdinaryPeriod();
    ASSERT_FALSE(HasFailure());

    for (auto k = periods.rbegin() + 2; k != periods.rend(); ++k) {
        SCOPED_TRACE(k->toString(Qt::ISODate).toStdString());
        Reopen(*k);
        Print(*k);
        PrintTheNextOrdinaryPeriod();
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(waiting_.empty());
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = 0")), QStringList{QStringLiteral("0")});
}

INSTANTIATE_TEST_SUITE_P(
    Exports, EverydayCorrectionTest,
    ::testing::Values(EverydayCase{"Weekly_Csv", OvertimeWeekly, CsvExportEntry}, EverydayCase{"Weekly_Iif", OvertimeWeekly, IifExportEntry},
                      EverydayCase{"Daily_Csv", OvertimeDaily, CsvExportEntry}, EverydayCase{"Daily_Iif", OvertimeDaily, IifExportEntry}),
    [](const ::testing::TestParamInfo<EverydayCase>& info) { return std::string(info.param.Name); });

// A reopened period waits for its own Final Report: the Final Report of a later period, which
// would close the waiting one's sessions under its own end, closes nothing and prints nothing, and
// says which period to print first. The waiting period's own Final Report goes through.
TEST_F(PayPeriodRunTest, FinalReportOverAWaitingReopenedPeriodClosesNothingAndNamesItFirst)
{
    request.PpEndingText = QStringLiteral("1/10/2024");
    ASSERT_EQ(Run(QStringLiteral("Post"), QStringLiteral("first.pdf")).RowsClosed, 3);
    Session(ann, "2024-01-11 08:00:00", "2024-01-11 16:00:00", 8);
    ASSERT_TRUE(ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 10), {QDate(2024, 1, 10)}).Ok);
    const QStringList before = Posting();
    request.PpEndingText = QStringLiteral("1/13/2024");
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectMsgBox(PrintFirstTitle, dialogs::Ok)
        .TextContains(QStringLiteral("The Pay Period which ended 1/10/2024 was reopened and waits for its own Final Report"))
        .TextContains(QStringLiteral("Print the Final Report of the Pay Period ending 1/10/2024 first. Nothing has been printed or closed."));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::PrintFirst);
    EXPECT_EQ(r.PrintFirst, QDate(2024, 1, 10));
    EXPECT_EQ(Posting(), before);
    EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QStringLiteral("report.pdf"))));

    request.PpEndingText = QStringLiteral("1/10/2024");
    EXPECT_EQ(Run(QStringLiteral("Post"), QStringLiteral("again.pdf")).RowsClosed, 3);
    request.PpEndingText = QStringLiteral("1/13/2024");
    EXPECT_EQ(Run(QStringLiteral("Post"), QStringLiteral("next.pdf")).RowsClosed, 1);
}

// Another clock reopens an earlier period while the report prints: the close looks again under the
// write lock, closes nothing, writes no export and names the period to print first.
TEST_F(PayPeriodRunTest, PeriodReopenedElsewhereDuringTheReportClosesNothing)
{
    request.PpEndingText = QStringLiteral("1/9/2024");
    ASSERT_EQ(Run(QStringLiteral("Post"), QStringLiteral("first.pdf")).RowsClosed, 2);
    const QStringList before = Posting();
    struct ReopeningMeanwhile : DialogScript {
        std::function<void()> Act;
        bool PrinterDialog(QPrinter& printer, const QString& title) override
        {
            const bool chosen = DialogScript::PrinterDialog(printer, title);
            if (Act)
                std::exchange(Act, nullptr)();
            return chosen;
        }
    } meanwhile;
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    meanwhile.Act = [&] { EXPECT_TRUE(ReopenPayPeriod(other, QDate(2024, 1, 9), {QDate(2024, 1, 9)}).Ok); };
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    request.PpEndingText = QStringLiteral("1/13/2024");
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    meanwhile.ExpectSaveFile(ExportDialogTitle, target);
    meanwhile.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Post.pdf")));
    meanwhile.ExpectMsgBox(PrintFirstTitle, dialogs::Ok).TextContains(QStringLiteral("ending 1/9/2024 first"));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::PrintFirst);
    EXPECT_EQ(r.RowsClosed, 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted <> 0")), QStringList{QStringLiteral("0")});
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv*")}, QDir::Files), QStringList());
    EXPECT_NE(Posting(), before);
}

// A close that cannot be recorded (the record refuses the row) is not made: nothing is closed, no
// export takes any name, and the clerk hears that the period has not been closed.
TEST_F(PayPeriodRunTest, FinalReportThatCannotRecordItsCloseClosesNothing)
{
    Sql(QStringLiteral("CREATE TRIGGER NoRecord BEFORE INSERT ON PpCloses BEGIN SELECT RAISE(ABORT, 'the record is full'); END"));
    const QStringList before = Posting();
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, target);
    EXPECT_TRUE(r.PostingFailed);
    EXPECT_EQ(r.RowsClosed, 0);
    EXPECT_TRUE(r.StatusText.startsWith(QStringLiteral("The PayPeriod has not been closed, no session was posted"))) << r.StatusText.toStdString();
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv*")}, QDir::Files), QStringList());
}

// A session added to a closed period that starts at the last second of its last day is closed by
// the period's Final Report run again, and exported beside the earlier file.
TEST_F(PayPeriodRunTest, RerunClosesASessionAddedAtTheLastSecondOfTheClosedPeriod)
{
    ASSERT_EQ(Run(QStringLiteral("Post"), QStringLiteral("first.pdf")).RowsClosed, 3);
    const qint64 added = Session(ann, "2024-01-13 23:59:59", "2024-01-13 23:59:59", 0);
    const PayPeriodOutcome r = Run(QStringLiteral("Post"), QStringLiteral("again.pdf"));
    EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted, PpEnds FROM TimeClock WHERE TrxId = ?"), {added}),
              QStringList{QStringLiteral("-1|2024-01-13 23:59:59")});
}

// A session is paid in the day it starts, its last second included, under every method: the
// summary, the export day and the closing take the same rows, mid-period and at the period's end.
class LastSecondTest : public PayPeriodRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(LastSecondTest, SessionStartingAtADaysLastSecondIsPaidExportedAndClosed)
{
    request.OvertimeMethod = GetParam();
    const qint64 midPeriod = Session(bob, "2024-01-10 23:59:59", "2024-01-11 07:59:59", 8);
    const qint64 periodEnd = Session(bob, "2024-01-13 23:59:59", "2024-01-14 07:59:59", 8);
    const QString csv = folder.FilePath(QStringLiteral("out.csv"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_TRUE(PdfText(folder.FilePath(QStringLiteral("Post.pdf"))).contains(QStringLiteral("$160.00")));
    EXPECT_TRUE(Bytes(csv).endsWith("Baker, Bob, J, , 8.00, 0.00, $80.00\r\n"
                                    "Baker, Bob, J, , 0.00, 0.00, $0.00\r\n"
                                    "Baker, Bob, J, , 0.00, 0.00, $0.00\r\n"
                                    "Baker, Bob, J, , 8.00, 0.00, $80.00\r\n"))
        << Bytes(csv).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TrxId, Posted FROM TimeClock WHERE EmployeeId = ? ORDER BY TrxId"), {bob}),
              (QStringList{QStringLiteral("%1|-1").arg(midPeriod), QStringLiteral("%1|-1").arg(periodEnd)}));
}

INSTANTIATE_TEST_SUITE_P(EveryComputedMethod, LastSecondTest, ::testing::Values(0, 1, 3));

// The detail lists every session the summary paid, from the one that opens the span at Sunday
// midnight to the one that starts at the period's last second.
TEST_F(PayPeriodRunTest, DetailShowsTheSessionsAtBothEdgesOfTheSpan)
{
    Session(bob, "2024-01-07 00:00:00", "2024-01-07 04:00:00", 4);
    Session(bob, "2024-01-09 08:00:00", "2024-01-09 10:00:00", 2);
    Session(bob, "2024-01-13 23:59:59", "2024-01-14 03:59:59", 4);
    request.IncludeDetail = true;
    ASSERT_EQ(Run(QStringLiteral("Proof")).End, PayPeriodEnd::Finished);
    const QString text = PdfText(folder.FilePath(QStringLiteral("report.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("1/7/2024 4:00:00 AM"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("$100.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1/13/2024 11:59:59 PM"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1/14/2024 3:59:59 AM"))) << text.toStdString();
}

// Posted rows of a later period in the period's last week count toward its overtime, but are not
// the period's: its detail shows none of them, and its week total is its own.
TEST_F(PayPeriodRunTest, DetailShowsNoPostedSessionOfALaterPeriodInItsLastWeek)
{
    Session(ann, "2024-01-11 09:00:00", "2024-01-11 19:00:00", 10, "HoursWorked", -1, QStringLiteral("2024-01-13 23:59:59"));
    Session(ann, "2024-01-12 07:00:00", "2024-01-12 17:00:00", 10, "HoursWorked", -1, QStringLiteral("2024-01-13 23:59:59"));
    request.PpEndingText = QStringLiteral("1/10/2024");
    request.IncludeDetail = true;
    ASSERT_EQ(Run(QStringLiteral("Proof")).End, PayPeriodEnd::Finished);
    const QString text = PdfText(folder.FilePath(QStringLiteral("report.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("1/9/2024 5:00:00 PM"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1/11/2024"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("1/12/2024"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("45.00"))) << text.toStdString();
}

// A name the export's code page cannot hold is named before anything is printed or closed; the
// clerk stops to correct it, or goes on with "?" in its place.
TEST_F(PayPeriodRunTest, NamesTheExportCannotHoldAreNamedBeforeAnythingIsPrintedOrClosed)
{
    Sql(QStringLiteral("UPDATE Employees SET LastName = ?, FirstName = ? WHERE EmployeeId = ?"),
        {QStringLiteral("Đorđević"), QStringLiteral("Ana"), bob});
    Session(bob, "2024-01-11 08:00:00", "2024-01-11 12:00:00", 4);
    const QStringList before = Posting();
    const QStringList files = FolderEntries();
    const QString csv = folder.FilePath(QStringLiteral("tlExport.csv"));
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectSaveFile(ExportDialogTitle, csv);
    script.ExpectMsgBox(UnwritableNamesTitle, dialogs::No)
        .TextIs(UnwritableNamesText(ExportKind::Csv, {QStringLiteral("Đorđević, Ana J.: Đ đ ć")}))
        .Style(dialogs::YesNo | dialogs::Exclamation | dialogs::DefaultButton2);
    const PayPeriodOutcome stopped = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(stopped.End, PayPeriodEnd::UnwritableNames);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(FolderEntries(), files);

    script.ExpectSaveFile(ExportDialogTitle, csv);
    script.ExpectMsgBox(UnwritableNamesTitle, dialogs::Yes);
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Post.pdf")));
    const PayPeriodOutcome done = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    ASSERT_EQ(done.End, PayPeriodEnd::Finished) << done.StatusText.toStdString();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_GT(done.RowsClosed, 0);
    EXPECT_TRUE(Bytes(csv).contains("?or?evi?, Ana, J, , 4.00")) << Bytes(csv).toStdString();
}

// The IIF file writes only the QuickBooks name: that is the one named.
TEST_F(PayPeriodRunTest, QuickBooksNameTheExportCannotHoldIsNamedOnAProofToo)
{
    Sql(QStringLiteral("UPDATE Employees SET QbName = ? WHERE EmployeeId = ?"), {QStringLiteral("Żółkiewski, Jan"), ann});
    const QStringList before = Posting();
    const QStringList files = FolderEntries();
    request.Export = true;
    request.ExportTo = IifExportEntry;
    request.ProofOrPost = QStringLiteral("Proof");
    script.ExpectMsgBox(QuickBooksNoteTitle, dialogs::Ok);
    script.ExpectSaveFile(ExportDialogTitle, folder.FilePath(QStringLiteral("tlExport.IIF")));
    script.ExpectMsgBox(UnwritableNamesTitle, dialogs::No)
        .TextContains(QStringLiteral("in the QuickBooks names of these employees:\r\n\r\nŻółkiewski, Jan: Ż ł\r\n\r\n"));
    EXPECT_EQ(RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks).End, PayPeriodEnd::UnwritableNames);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(FolderEntries(), files);
}

// Another clock changes, deletes, closes or reopens a session after the run read it and before the
// period is closed: nothing at all is closed, the export file of that name stays as it was, the
// session is as the other clock left it, and the clerk is told whose session changed.
TEST_F(PayPeriodRunTest, SessionChangedElsewhereAfterItWasReadClosesNothingAndWritesNoExport)
{
    // Ann's first week holds a session an earlier period closed: its hours count toward overtime.
    const qint64 earlier = Session(ann, "2024-01-07 08:00:00", "2024-01-07 12:00:00", 4, "HoursWorked", -1,
                                   QStringLiteral("2024-01-07 23:59:59"));
    struct Change {
        const char* Name;
        qint64 TrxId;
        const char* Sql;
        const char* Session; // the changed session as the box names it
    };
    // Ann's 9 hours on Tuesday.
    const qint64 tuesday = 2;
    const std::vector<Change> changes = {
        {"hours corrected", tuesday, "UPDATE TimeClock SET Hours = 10 WHERE TrxId = ?", "1/9/2024 8:00:00 AM"},
        {"punch-in moved", tuesday, "UPDATE TimeClock SET TimeIn = '2024-01-09 07:00:00' WHERE TrxId = ?", "1/9/2024 8:00:00 AM"},
        {"punch-out taken back", tuesday, "UPDATE TimeClock SET TimeOut = NULL WHERE TrxId = ?", "1/9/2024 8:00:00 AM"},
        {"made a break", tuesday, "UPDATE TimeClock SET SessionType = 'Lunch/Break' WHERE TrxId = ?", "1/9/2024 8:00:00 AM"},
        {"given to Bob", tuesday, "UPDATE TimeClock SET EmployeeId = 2 WHERE TrxId = ?", "1/9/2024 8:00:00 AM"},
        {"deleted", tuesday, "DELETE FROM TimeClock WHERE TrxId = ?", "1/9/2024 8:00:00 AM"},
        {"closed for another period", tuesday,
         "UPDATE TimeClock SET Posted = -1, PpEnds = '2024-01-06 23:59:59' WHERE TrxId = ?", "1/9/2024 8:00:00 AM"},
        {"earlier period reopened", earlier, "UPDATE TimeClock SET Posted = 0, PpEnds = '' WHERE TrxId = ?", "1/7/2024 8:00:00 AM"},
    };
    const QString csv = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QByteArray previousExport("Cole, Cora, , , 8.00, 0.00, $96.00\r\n");
    for (const Change& c : changes) {
        SCOPED_TRACE(c.Name);
        Sql(QStringLiteral("DELETE FROM TimeClock WHERE TrxId = ?"), {tuesday});
        Sql(QStringLiteral("INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                           "VALUES (?, ?, 'HoursWorked', '2024-01-09 08:00:00', '2024-01-09 17:00:00', 9, 0, '')"),
            {tuesday, ann});
        Sql(QStringLiteral("UPDATE TimeClock SET Posted = -1, PpEnds = '2024-01-07 23:59:59' WHERE TrxId = ?"), {earlier});
        WriteFile(csv, previousExport);
        const QStringList before = Posting();
        ado::Connection other;
        ASSERT_TRUE(other.Open(path));
        // Ann's figures are made; Bob's are next.
        hooks.ProgressStep = [&](int value) {
            if (value == 1) {
                ASSERT_TRUE(other.Execute(QString::fromLatin1(c.Sql), {c.TrxId}));
            }
        };
        ExpectExport(QStringLiteral("Post"), CsvExportEntry, csv);
        script.ExpectMsgBox(NotClosedTitle, dialogs::Ok)
            .TextContains(QStringLiteral("Archer, Ann: ") + QString::fromLatin1(c.Session) + QStringLiteral("\r\n"))
            .TextContains(QStringLiteral("Nothing has been closed and no export file was written"));
        const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
        EXPECT_EQ(r.End, PayPeriodEnd::SessionsChanged);
        EXPECT_EQ(r.RowsChanged, 1);
        EXPECT_EQ(r.RowsClosed, 0);
        EXPECT_EQ(r.StatusText, QStringLiteral("The PayPeriod has not been closed and no export file was written: 1 session of "
                                               "Archer, Ann changed elsewhere after this Final Report read them; print the Final "
                                               "Report again"));
        EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE PpEnds = '2024-01-13 23:59:59'")),
                  QStringList{QStringLiteral("0")});
        // Every other session is as it was.
        const auto others = [&](QStringList rows) {
            rows.removeIf([&](const QString& row) { return row.startsWith(QString::number(c.TrxId) + QLatin1Char('|')); });
            return rows;
        };
        EXPECT_EQ(others(Posting()), others(before));
        EXPECT_EQ(Bytes(csv), previousExport);
        EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv.*")}, QDir::Files), QStringList());
    }
}

// Hours a later period closed in the same week count toward this period's overtime, so a change
// to one of them after the run read it changes what this period pays: nothing is closed.
TEST_F(PayPeriodRunTest, PostedSessionLaterInTheWeekChangedElsewhereClosesNothing)
{
    struct Change {
        const char* Name;
        const char* Sql;
    };
    const std::vector<Change> changes = {
        {"hours corrected", "UPDATE TimeClock SET Hours = 4 WHERE TrxId = ?"},
        {"its period reopened", "UPDATE TimeClock SET Posted = 0, PpEnds = '' WHERE TrxId = ?"},
        {"deleted", "DELETE FROM TimeClock WHERE TrxId = ?"},
    };
    request.PpEndingText = QStringLiteral("1/10/2024");
    for (const Change& c : changes) {
        SCOPED_TRACE(c.Name);
        Sql(QStringLiteral("DELETE FROM TimeClock WHERE TimeIn >= '2024-01-11'"));
        const qint64 thursday = Session(ann, "2024-01-11 06:00:00", "2024-01-11 18:00:00", 12, "HoursWorked", -1,
                                        QStringLiteral("2024-01-13 23:59:59"));
        Session(ann, "2024-01-12 06:00:00", "2024-01-12 18:00:00", 12, "HoursWorked", -1, QStringLiteral("2024-01-13 23:59:59"));
        ado::Connection other;
        ASSERT_TRUE(other.Open(path));
        hooks.ProgressStep = [&](int value) {
            if (value == 1) {
                ASSERT_TRUE(other.Execute(QString::fromLatin1(c.Sql), {thursday}));
            }
        };
        script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("report.pdf")));
        script.ExpectMsgBox(NotClosedTitle, dialogs::Ok).TextContains(QStringLiteral("Archer, Ann: 1/11/2024 6:00:00 AM\r\n"));
        request.ProofOrPost = QStringLiteral("Post");
        const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
        EXPECT_EQ(r.End, PayPeriodEnd::SessionsChanged);
        EXPECT_EQ(r.RowsClosed, 0);
        EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE PpEnds = '2024-01-10 23:59:59'")),
                  QStringList{QStringLiteral("0")});
    }
}

// A session still punched in when the run read it is neither paid nor closed, so its punch-out
// meanwhile changes nothing the run holds: the period closes and the session waits for the next.
TEST_F(PayPeriodRunTest, SessionPunchedInDuringTheRunIsNotAChange)
{
    const qint64 working = Session(ann, "2024-01-12 08:00:00", nullptr, 0);
    ado::Connection other;
    ASSERT_TRUE(other.Open(path));
    hooks.ProgressStep = [&](int value) {
        if (value == 1) {
            // The punch-out, split at midnight as the clock splits it.
            ASSERT_TRUE(other.Execute(QStringLiteral("UPDATE TimeClock SET TimeOut = '2024-01-12 23:59:59', Hours = 16 WHERE TrxId = ?"),
                                      {working}));
            ASSERT_TRUE(other.Execute(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                                                     "VALUES (?, 'HoursWorked', '2024-01-13 00:00:00', '2024-01-13 02:00:00', 2, 0, '')"),
                                      {ann}));
        }
    };
    const PayPeriodOutcome r = Run(QStringLiteral("Post"));
    EXPECT_EQ(r.End, PayPeriodEnd::Finished);
    EXPECT_EQ(r.StatusText, QStringLiteral("The PayPeriod has been closed"));
    EXPECT_EQ(r.RowsClosed, 3);
    EXPECT_EQ(Rows(QStringLiteral("SELECT TrxId FROM TimeClock WHERE Posted = 0 ORDER BY TrxId")),
              (QStringList{QString::number(working), QString::number(working + 1)}));
}

// A close that fails anywhere closes nothing, so a Final Report run again pays every employee as
// the first one did and writes the same export file.
TEST_F(PayPeriodRunTest, CloseThatFailsPartWayClosesNothingAndTheNextFinalReportIsWhole)
{
    Session(bob, "2024-01-11 08:00:00", "2024-01-11 12:00:00", 4);
    const QStringList before = Posting();
    Sql(QStringLiteral("CREATE TRIGGER Refused BEFORE UPDATE OF Posted ON TimeClock WHEN old.EmployeeId = %1 "
                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END")
            .arg(bob));
    const QString csv = folder.FilePath(QStringLiteral("tlExport.csv"));
    const PayPeriodOutcome failed = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(failed.End, PayPeriodEnd::Finished);
    EXPECT_TRUE(failed.PostingFailed);
    EXPECT_TRUE(failed.StatusText.startsWith(QStringLiteral("The PayPeriod has not been closed, no session was posted (")))
        << failed.StatusText.toStdString();
    EXPECT_TRUE(failed.StatusText.endsWith(QStringLiteral("(disk I/O error)): print the Final Report again")))
        << failed.StatusText.toStdString();
    EXPECT_EQ(Posting(), before);
    // No export file holds hours that stayed open.
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv*")}, QDir::Files), QStringList());

    Sql(QStringLiteral("DROP TRIGGER Refused"));
    const PayPeriodOutcome again = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(again.End, PayPeriodEnd::Finished);
    EXPECT_EQ(again.StatusText, QStringLiteral("The PayPeriod has been closed"));
    EXPECT_TRUE(Bytes(csv).contains("Baker, Bob, J, , 4.00, 0.00, $40.00"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = 0")), QStringList{QStringLiteral("0")});
}

// Another program reads the database while the period closes, so the commit cannot take its lock.
TEST_F(PayPeriodRunTest, CommitThatFailsIsReportedAndClosesNothing)
{
    const QStringList before = Posting();
    p.VmAdoCn->SetConnectionTimeout(1);
    ado::Connection reader;
    ASSERT_TRUE(reader.Open(path));
    hooks.ProgressStep = [&](int value) {
        if (value == 2) {
            ASSERT_TRUE(reader.BeginTrans());
            ASSERT_TRUE(reader.Execute(QStringLiteral("SELECT count(*) FROM TimeClock")));
        }
    };
    const PayPeriodOutcome r = Run(QStringLiteral("Post"));
    reader.RollbackTrans();
    ASSERT_EQ(r.End, PayPeriodEnd::Finished);
    EXPECT_TRUE(r.PostingFailed);
    EXPECT_TRUE(r.StatusText.startsWith(QStringLiteral("The PayPeriod has not been closed, no session was posted (")))
        << r.StatusText.toStdString();
    EXPECT_EQ(Posting(), before);
}

// The file system takes only part of a write (here a file-size limit stands in for a full disk):
// the cut file never takes the chosen name and the period stays open.
TEST_F(PayPeriodRunTest, ExportCutShortIsReportedWithItsReasonAndNothingIsClosed)
{
    for (int i = 0; i < 40; ++i)
        Session(bob, "2024-01-11 08:00:00", "2024-01-11 08:30:00", 0.5);
    const QStringList before = Posting();
    const QString target = folder.FilePath(QStringLiteral("cut.csv"));
    FileSizeLimit limit;
    // Ann's lines are written; Bob's are cut at 300 bytes, and the limit is lifted before
    // anything else is written.
    hooks.ProgressStep = [&](int value) {
        if (value == 1)
            limit.Cap(300);
        else
            limit.Lift();
    };
    const PayPeriodOutcome r = ExportFailing(target, QStringLiteral("File too large"));
    limit.Lift();
    EXPECT_EQ(r.End, PayPeriodEnd::ExportFailed) << r.StatusText.toStdString();
    EXPECT_EQ(Posting(), before);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("cut.csv*")}, QDir::Files), QStringList());
}

// A write the system answers with 0 bytes (a full disk can) is no success: the run fails as on a
// full disk, nothing is closed and no file takes the export's name.
TEST_F(PayPeriodRunTest, ExportWriteTakingNothingFailsAsAFullDiskAndClosesNothing)
{
    const QStringList before = Posting();
    const QString target = folder.FilePath(QStringLiteral("full.csv"));
    int calls = 0;
    hooks.ExportIo.Write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        return ++calls == 2 ? 0 : ::write(fd, data, size);
    };
    const PayPeriodOutcome r = ExportFailing(target, QStringLiteral("No space left on device"));
    EXPECT_EQ(r.End, PayPeriodEnd::ExportFailed) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 0);
    EXPECT_EQ(Posting(), before);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("full.csv*")}, QDir::Files), QStringList());
}

// A write interrupted by a signal before it wrote anything is simply made again: the period
// closes and its file is whole.
TEST_F(PayPeriodRunTest, ExportWriteInterruptedBySignalIsRetriedAndThePeriodClosesWithItsFileWhole)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ASSERT_EQ(Export(QStringLiteral("Proof"), CsvExportEntry, folder.FilePath(QStringLiteral("proof.csv"))).End, PayPeriodEnd::Finished);
    int calls = 0;
    hooks.ExportIo.Write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        if (++calls % 2 == 1) {
            errno = EINTR;
            return -1;
        }
        return ::write(fd, data, size);
    };
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, target);
    EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 3);
    EXPECT_GE(calls, 4);
    EXPECT_EQ(Bytes(target), Bytes(folder.FilePath(QStringLiteral("proof.csv"))));
}

// The export folder made unwritable during the run, for a user who is not root (root passes every
// access check): the run finds it before the close, and nothing is closed.
TEST_F(PayPeriodRunTest, ExportFolderMadeUnwritableDuringTheRunClosesNothing)
{
    static const char* const kVariable = "TL_UNWRITABLE_EXPORT_FOLDER";
    if (::geteuid() == 0 && !IsSecondUserRun(kVariable)) {
        RunThisTestAsSecondUser(kVariable, QStringLiteral("1"));
        return;
    }
    ASSERT_NE(::geteuid(), 0u);
    const QString out = folder.FilePath(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString target = out + QStringLiteral("/tlExport.csv");
    const QStringList before = Posting();
    hooks.ProgressStep = [&](int value) {
        if (value == 1) {
            ASSERT_TRUE(QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        }
    };
    const PayPeriodOutcome r = ExportFailing(target, QStringLiteral("Permission denied"));
    QFile::setPermissions(out, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(r.End, PayPeriodEnd::ExportFailed) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 0);
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Ann works Saturday 1/6 from 8:00 (or 5:00) and punches in again at 13:00; the week ending 1/6 is
// closed at 14:00 with her morning; she punches out at 17:00. The next Final Report pays the
// afternoon with the five 8-hour days of the week after, as the day's later hours, and closes it.
struct AfternoonCase {
    const char* Name;
    int Method;
    const char* MorningIn;
    double MorningHours;
    const char* Wages;     // the second report's total
    const char* Saturday;  // its CSV line of 1/6
};

class AfternoonAfterCloseTest : public PayPeriodRunTest, public ::testing::WithParamInterface<AfternoonCase> {};

TEST_P(AfternoonAfterCloseTest, IsPaidExportedAndClosedByTheNextFinalReport)
{
    const AfternoonCase& c = GetParam();
    request.OvertimeMethod = c.Method;
    Sql(QStringLiteral("DELETE FROM TimeClock"));
    Sql(QStringLiteral("UPDATE Employees SET Wage = 20 WHERE EmployeeId = ?"), {ann});
    const qint64 morning = Session(ann, c.MorningIn, "2024-01-06 12:00:00", c.MorningHours);
    ASSERT_TRUE(PunchOnce(*p.VmAdoCn, ann, QDateTime(QDate(2024, 1, 6), QTime(13, 0))).Ok);
    request.PpEndingText = QStringLiteral("1/6/2024");
    const PayPeriodOutcome first = Run(QStringLiteral("Post"), QStringLiteral("first.pdf"));
    ASSERT_EQ(first.End, PayPeriodEnd::Finished) << first.StatusText.toStdString();
    EXPECT_EQ(first.RowsClosed, 1);

    const PunchResult out = PunchOnce(*p.VmAdoCn, ann, QDateTime(QDate(2024, 1, 6), QTime(17, 0)));
    ASSERT_TRUE(out.Ok);
    for (const char* day : {"2024-01-08", "2024-01-09", "2024-01-10", "2024-01-11", "2024-01-12"})
        Session(ann, QByteArray(day).append(" 08:00:00").constData(), QByteArray(day).append(" 16:00:00").constData(), 8);
    request.PpEndingText = QStringLiteral("1/13/2024");
    const QString csv = folder.FilePath(QStringLiteral("second.csv"));
    const PayPeriodOutcome second = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(second.End, PayPeriodEnd::Finished) << second.StatusText.toStdString();
    EXPECT_TRUE(PdfText(folder.FilePath(QStringLiteral("Post.pdf"))).contains(QString::fromLatin1(c.Wages)));
    EXPECT_TRUE(Bytes(csv).startsWith(QByteArray("Archer, Ann, , 123-45-6789, ") + c.Saturday + "\r\n")) << Bytes(csv).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TrxId, Posted, PpEnds FROM TimeClock WHERE TrxId IN (?, ?) ORDER BY TrxId"), {morning, out.TrxId}),
              (QStringList{QStringLiteral("%1|-1|2024-01-06 23:59:59").arg(morning),
                           QStringLiteral("%1|-1|2024-01-13 23:59:59").arg(out.TrxId)}));
}

INSTANTIATE_TEST_SUITE_P(
    Methods, AfternoonAfterCloseTest,
    ::testing::Values(AfternoonCase{"DailyFourHourMorning", 1, "2024-01-06 08:00:00", 4, "$880.00", "4.00, 0.00, $80.00"},
                      AfternoonCase{"WeeklyFourHourMorning", 0, "2024-01-06 08:00:00", 4, "$880.00", "4.00, 0.00, $80.00"},
                      AfternoonCase{"DailyEightHourMorning", 1, "2024-01-06 04:00:00", 8, "$920.00", "0.00, 4.00, $120.00"},
                      AfternoonCase{"WeeklyEightHourMorning", 0, "2024-01-06 04:00:00", 8, "$880.00", "4.00, 0.00, $80.00"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The period ending 1/13 is closed in the evening; Bob then works from 22:00 into Sunday. The
// next Final Report pays the two hours of 1/13 (overtime after his 8 posted hours under the daily
// method) with the two of 1/14.
TEST_F(PayPeriodRunTest, NightShiftOfAClosedLastDayIsPaidByTheNextFinalReport)
{
    request.OvertimeMethod = 1;
    Session(bob, "2024-01-13 08:00:00", "2024-01-13 16:00:00", 8);
    ASSERT_EQ(Run(QStringLiteral("Post"), QStringLiteral("first.pdf")).End, PayPeriodEnd::Finished);
    ASSERT_TRUE(PunchOnce(*p.VmAdoCn, bob, QDateTime(QDate(2024, 1, 13), QTime(22, 0))).Ok);
    const PunchResult out = PunchOnce(*p.VmAdoCn, bob, QDateTime(QDate(2024, 1, 14), QTime(2, 0)));
    ASSERT_EQ(out.Kind, PunchKind::OutSplit);

    request.PpEndingText = QStringLiteral("1/20/2024");
    const QString csv = folder.FilePath(QStringLiteral("night.csv"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 2);
    EXPECT_TRUE(PdfText(folder.FilePath(QStringLiteral("Post.pdf"))).contains(QStringLiteral("$50.00")));
    EXPECT_TRUE(Bytes(csv).contains("Baker, Bob, J, , 0.00, 2.00, $30.00\r\n"
                                    "Baker, Bob, J, , 2.00, 0.00, $20.00\r\n"))
        << Bytes(csv).toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = 0")), QStringList{QStringLiteral("0")});
}

// Santiago and Havana skip midnight on a Sunday of the period: every employee is computed,
// exported and closed, as in New York on the same data.
struct SkippedMidnightZone {
    const char* Name;
    const char* Zone;
    QDate Sunday; // the day whose midnight some zones skip
};

class SkippedMidnightRunTest : public PayPeriodRunTest, public ::testing::WithParamInterface<SkippedMidnightZone> {};

TEST_P(SkippedMidnightRunTest, EveryEmployeeIsComputedExportedAndClosed)
{
    const LocalTimeZone zone(GetParam().Zone);
    const QDate sunday = GetParam().Sunday;
    Sql(QStringLiteral("DELETE FROM TimeClock"));
    QByteArray expected;
    for (QDate d = sunday.addDays(-3); d <= sunday.addDays(6); d = d.addDays(1)) {
        const bool worked = d.dayOfWeek() <= 5;
        if (worked)
            Session(bob, (d.toString(Qt::ISODate) + QStringLiteral(" 08:00:00")).toLatin1().constData(),
                    (d.toString(Qt::ISODate) + QStringLiteral(" 16:00:00")).toLatin1().constData(), 8);
        expected += worked ? "Baker, Bob, J, , 8.00, 0.00, $80.00\r\n"
                           : (d == sunday ? "Baker, Bob, J, , 0.00, 0.00, $80.00\r\n" : "Baker, Bob, J, , 0.00, 0.00, $0.00\r\n");
    }
    // Vacation booked on the Sunday, written as leave is, at 00:00:01 of its date even where the
    // clock skips that time: it is still that day's, paid and closed with it.
    Session(bob, (sunday.toString(Qt::ISODate) + QStringLiteral(" 00:00:01")).toLatin1().constData(),
            (sunday.toString(Qt::ISODate) + QStringLiteral(" 08:00:00")).toLatin1().constData(), 8, "VacationHrs");
    request.PpEndingText = sunday.addDays(6).toString(QStringLiteral("M/d/yyyy"));
    request.IncludeDetail = true;
    const QString csv = folder.FilePath(QStringLiteral("zone.csv"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.NotComputed, 0);
    EXPECT_EQ(r.StatusText, QStringLiteral("The PayPeriod has been closed"));
    EXPECT_EQ(r.RowsClosed, 8);
    EXPECT_TRUE(Bytes(csv).endsWith(expected)) << Bytes(csv).toStdString();
    const QString text = PdfText(folder.FilePath(QStringLiteral("Post.pdf")));
    EXPECT_TRUE(text.contains(QStringLiteral("$640.00"))) << text.toStdString();
    EXPECT_TRUE(text.contains(sunday.toString(QStringLiteral("M/d/yyyy")) + QStringLiteral(" 12:00:01 AM"))) << text.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = 0")), QStringList{QStringLiteral("0")});
}

INSTANTIATE_TEST_SUITE_P(Zones, SkippedMidnightRunTest,
                         ::testing::Values(SkippedMidnightZone{"Santiago", "America/Santiago", QDate(2024, 9, 8)},
                                           SkippedMidnightZone{"Havana", "America/Havana", QDate(2024, 3, 10)},
                                           SkippedMidnightZone{"NewYorkSameData", "America/New_York", QDate(2024, 9, 8)},
                                           SkippedMidnightZone{"NewYorkMarch", "America/New_York", QDate(2024, 3, 10)}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Santiago and Tehran repeat the hour before midnight, Havana the hour after it: a night shift
// punched across it, in at 22:00 and out at 03:00, is paid the six hours that went by, each day's
// export line holding its own row.
struct RepeatedMidnightZone {
    const char* Name;
    const char* Zone;
    QDateTime In;  // UTC
    QDateTime Out; // UTC
    const char* Lines; // the export lines of the punch-in day and the punch-out day
};

class RepeatedMidnightRunTest : public PayPeriodRunTest, public ::testing::WithParamInterface<RepeatedMidnightZone> {};

TEST_P(RepeatedMidnightRunTest, NightShiftIsPaidTheHoursThatWentBy)
{
    const LocalTimeZone zone(GetParam().Zone);
    Sql(QStringLiteral("DELETE FROM TimeClock"));
    ASSERT_TRUE(PunchOnce(*p.VmAdoCn, bob, GetParam().In.toLocalTime()).Ok);
    ASSERT_EQ(PunchOnce(*p.VmAdoCn, bob, GetParam().Out.toLocalTime()).Kind, PunchKind::OutSplit);
    request.PpEndingText = GetParam().Out.toLocalTime().date().toString(QStringLiteral("M/d/yyyy"));
    const QString csv = folder.FilePath(QStringLiteral("night.csv"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, csv);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 2);
    EXPECT_TRUE(Bytes(csv).endsWith(GetParam().Lines)) << Bytes(csv).toStdString();
    EXPECT_TRUE(PdfText(folder.FilePath(QStringLiteral("Post.pdf"))).contains(QStringLiteral("$60.00")));
}

INSTANTIATE_TEST_SUITE_P(
    Zones, RepeatedMidnightRunTest,
    ::testing::Values(RepeatedMidnightZone{"Santiago", "America/Santiago", QDateTime(QDate(2024, 4, 7), QTime(1, 0), Qt::UTC),
                                           QDateTime(QDate(2024, 4, 7), QTime(7, 0), Qt::UTC),
                                           "Baker, Bob, J, , 3.00, 0.00, $30.00\r\nBaker, Bob, J, , 3.00, 0.00, $30.00\r\n"},
                      RepeatedMidnightZone{"Tehran", "Asia/Tehran", QDateTime(QDate(2022, 9, 21), QTime(17, 30), Qt::UTC),
                                           QDateTime(QDate(2022, 9, 21), QTime(23, 30), Qt::UTC),
                                           "Baker, Bob, J, , 3.00, 0.00, $30.00\r\nBaker, Bob, J, , 3.00, 0.00, $30.00\r\n"},
                      RepeatedMidnightZone{"Havana", "America/Havana", QDateTime(QDate(2024, 11, 3), QTime(2, 0), Qt::UTC),
                                           QDateTime(QDate(2024, 11, 3), QTime(8, 0), Qt::UTC),
                                           "Baker, Bob, J, , 2.00, 0.00, $20.00\r\nBaker, Bob, J, , 4.00, 0.00, $40.00\r\n"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Under a method that computes no hours a Final Report would close the period with nothing paid:
// it closes nothing, asks for no file and writes none, and says why and what to do.
TEST_F(PayPeriodRunTest, FinalReportUnderAMethodThatComputesNoHoursClosesNothingAndSaysWhy)
{
    request.OvertimeMethod = OvertimeAlternative;
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    const QStringList before = Posting();
    const QStringList files = FolderEntries();
    script.ExpectMsgBox(NotClosedTitle, dialogs::Ok)
        .TextContains(QStringLiteral("\"CA Labor Code (Sec 511)\" computes no hours"))
        .TextContains(QStringLiteral("choose another in \"Change how overtime is calculated\""));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::MethodComputesNothing);
    EXPECT_EQ(r.StatusText, QStringLiteral("The PayPeriod has not been closed: the overtime method \"CA Labor Code (Sec 511)\" "
                                           "computes no hours: choose another in \"Change how overtime is calculated\""));
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(FolderEntries(), files);
}

TEST_F(PayPeriodRunTest, ProofUnderAMethodThatComputesNoHoursSaysSoOnItsFirstPage)
{
    request.OvertimeMethod = OvertimeAlternative;
    ASSERT_EQ(Run(QStringLiteral("Proof")).End, PayPeriodEnd::Finished);
    const QStringList pages = PdfText(folder.FilePath(QStringLiteral("report.pdf"))).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_FALSE(pages.isEmpty());
    const QString first = pages.first().simplified();
    EXPECT_TRUE(first.contains(QStringLiteral("The overtime method \"CA Labor Code (Sec 511)\" computes no hours:")))
        << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("choose another in \"Change how overtime is calculated\""))) << first.toStdString();
    // The notice comes before the first employee.
    EXPECT_LT(first.indexOf(QStringLiteral("computes no hours")), first.indexOf(QStringLiteral("Archer, Ann")));
}

// A disk that reports itself full only when the data goes out to it: the file never takes the
// chosen name, the file there stays as it was, and nothing is closed.
TEST_F(PayPeriodRunTest, ExportSyncReportingAFullDiskClosesNothingAndLeavesTheOldFile)
{
    const QStringList before = Posting();
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QByteArray previousExport("last period's lines\r\n");
    WriteFile(target, previousExport);
    hooks.ExportIo.Sync = [](int) {
        errno = ENOSPC;
        return -1;
    };
    const PayPeriodOutcome r = ExportFailing(target, QStringLiteral("No space left on device"));
    EXPECT_EQ(r.End, PayPeriodEnd::ExportFailed);
    EXPECT_EQ(r.StatusText, QStringLiteral("The export file could not be written; the PayPeriod has not been closed"));
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(Bytes(target), previousExport);
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv.*")}, QDir::Files), QStringList());
}

// Another clock's Final Report of another period, run at the same time into the same folder, put its
// export under the name this run's clerk chose while nothing stood there (so nobody was asked to
// replace it). Found before the close, nothing is closed; found after it, the closed hours' lines are
// kept under another name: either way the other period's file stays whole.
class NameTakenMeanwhileTest : public PayPeriodRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NameTakenMeanwhileTest, NeverReplacesTheFileAnotherRunPutThere)
{
    const bool afterTheClose = GetParam();
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QByteArray otherExport("the other period's lines\r\n");
    const ExportFileIo system = SystemFileIo();
    if (afterTheClose) {
        // As this run's file takes its pending name, just before its close commits.
        hooks.ExportIo.Rename = [&](const char* from, const char* to) {
            const int done = system.Rename(from, to);
            if (QByteArray(to).contains(".pending-close-"))
                WriteFile(target, otherExport);
            return done;
        };
    } else {
        hooks.ExportIo.Sync = [&](int fd) {
            WriteFile(target, otherExport);
            return system.Sync(fd);
        };
    }
    ExpectExport(QStringLiteral("Post"), CsvExportEntry, target);
    script.ExpectMsgBox(ExportFailedTitle, dialogs::Ok).TextContains(QStringLiteral("another file has taken the name"));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(Bytes(target), otherExport);
    if (afterTheClose) {
        EXPECT_EQ(r.End, PayPeriodEnd::ExportNotInPlace);
        EXPECT_EQ(r.RowsClosed, 3);
        EXPECT_TRUE(Bytes(r.KeptExportFile).startsWith("Archer, Ann, , 123-45-6789, 8.00, 0.00, $100.00\r\n"));
    } else {
        EXPECT_EQ(r.End, PayPeriodEnd::ExportFailed);
        EXPECT_EQ(r.RowsClosed, 0);
        EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = -1")), QStringList{QStringLiteral("0")});
    }
}

INSTANTIATE_TEST_SUITE_P(BeforeOrAfterTheClose, NameTakenMeanwhileTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return std::string(info.param ? "AfterTheClose" : "BeforeTheClose"); });

// The export takes its name only after the close has committed; when it then cannot, the closed
// hours' lines are kept on the disk and the clerk is told where they are.
TEST_F(PayPeriodRunTest, ExportThatCannotTakeItsNameAfterTheCloseKeepsItsLinesAndSaysWhere)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QByteArray previousExport("last period's lines\r\n");
    WriteFile(target, previousExport);
    QString closedWhenRenamed;
    hooks.ExportIo.Rename = [&](const char* from, const char* to) {
        // The pending name, taken before the close commits, is not the chosen one.
        if (QByteArray(to).contains(".pending-close-"))
            return std::rename(from, to);
        closedWhenRenamed = Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = -1")).value(0);
        errno = EACCES;
        return -1;
    };
    ExpectExport(QStringLiteral("Post"), CsvExportEntry, target);
    script.ExpectMsgBox(ExportFailedTitle, dialogs::Ok)
        .TextContains(QStringLiteral("The PayPeriod has been closed, but its export file could not take the name"))
        .TextContains(QStringLiteral("Permission denied"));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::ExportNotInPlace);
    EXPECT_EQ(closedWhenRenamed, QStringLiteral("3"));
    EXPECT_EQ(r.RowsClosed, 3);
    EXPECT_TRUE(r.StatusText.startsWith(QStringLiteral("The PayPeriod has been closed; the export file could not take its name: "
                                                       "its lines are in ")))
        << r.StatusText.toStdString();
    EXPECT_TRUE(r.StatusText.endsWith(r.KeptExportFile));
    EXPECT_EQ(Bytes(target), previousExport);
    EXPECT_TRUE(Bytes(r.KeptExportFile).startsWith("Archer, Ann, , 123-45-6789, 8.00, 0.00, $100.00\r\n"));
    EXPECT_TRUE(Bytes(r.KeptExportFile).endsWith("Baker, Bob, J, , 0.00, 0.00, $0.00\r\n"));
}

// A Final Report killed (kill -9, a power cut) just before or just after its close commits: the
// closed hours' lines are in a file under a name that says it is pending, and the next Final Report
// finishes it under its chosen name when the close committed, or throws it away when it did not,
// and says which; it then finds the period already closed, says so, and writes no export.
struct KillCase {
    const char* Name;
    bool AfterCommit;
};

class KilledFinalReportTest : public PayPeriodRunTest, public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledFinalReportTest, LeavesTheLinesUnderAPendingNameTheNextRunFinishesOrThrowsAway)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ASSERT_EQ(Export(QStringLiteral("Proof"), CsvExportEntry, target).End, PayPeriodEnd::Finished);
    const QByteArray lines = Bytes(target);
    const QByteArray previousExport("last period's lines\r\n");
    WriteFile(target, previousExport);
    const QStringList open = Posting();

    const pid_t pid = ::fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        ado::Connection cn;
        if (!cn.Open(path))
            ::_exit(2);
        hooks.SaveExportFolder = [](const QString& f) {
            registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("ExportFolder"), f);
        };
        hooks.ExportIo.Rename = [&](const char* from, const char* to) {
            const bool pending = QByteArray(to).contains(".pending-close-");
            if (pending && !GetParam().AfterCommit) {
                const int renamed = std::rename(from, to);
                if (renamed == 0)
                    ::kill(::getpid(), SIGKILL);
                return renamed;
            }
            if (!pending)
                ::kill(::getpid(), SIGKILL);
            return std::rename(from, to);
        };
        ExpectExport(QStringLiteral("Post"), CsvExportEntry, target);
        RptProcessTimeCards(ctx, cn, request, hooks);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed: " << status;

    const QStringList pending = QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv.pending-close-2024-01-13-*")}, QDir::Files);
    ASSERT_EQ(pending.size(), 1) << FolderEntries().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(Bytes(folder.FilePath(pending.first())), lines);
    EXPECT_EQ(Bytes(target), previousExport);
    const QString closed = Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE PpEnds = '2024-01-13 23:59:59'")).value(0);
    EXPECT_EQ(closed, GetParam().AfterCommit ? QStringLiteral("3") : QStringLiteral("0"));

    // The killed run noted where its export went before it closed anything: the next run looks there.
    hooks.LastExportFolder = registry::GetSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("ExportFolder"));
    EXPECT_EQ(hooks.LastExportFolder, QDir::cleanPath(folder.Path()));
    request.ProofOrPost = QStringLiteral("Post");
    if (GetParam().AfterCommit) {
        script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok)
            .TextContains(QStringLiteral("The export of the Pay Period which ended 1/13/2024 (3 sessions closed) was left pending"))
            .TextContains(QStringLiteral("It has been finished under its name:\r\n") + QDir::toNativeSeparators(target));
        // Found closed before anything is asked or printed.
        script.ExpectMsgBox(AlreadyClosedTitle, dialogs::Ok)
            .TextContains(QStringLiteral("The Pay Period which ended 1/13/2024 was closed by an earlier Final Report (3 sessions "
                                         "closed with it)"))
            .TextContains(QStringLiteral("To export it again, reopen it"));
        const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
        EXPECT_EQ(r.End, PayPeriodEnd::AlreadyClosed);
        EXPECT_EQ(r.RowsClosed, 0);
        EXPECT_EQ(r.StatusText, QStringLiteral("The PayPeriod which ended 1/13/2024 was already closed (3 sessions); nothing more "
                                               "was closed and no export file was written"));
        EXPECT_EQ(Bytes(target), lines);
    } else {
        script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok)
            .TextContains(QStringLiteral("The period is not closed, so the file has been thrown away:\r\n")
                          + QDir::toNativeSeparators(folder.FilePath(pending.first())));
        script.ExpectSaveFile(ExportDialogTitle, target).Existing(dialogs::ExistingFile::Pick);
        ExpectReplaceQuestion(target);
        script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Post.pdf")));
        const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
        EXPECT_EQ(r.End, PayPeriodEnd::Finished);
        EXPECT_EQ(r.RowsClosed, 3);
        EXPECT_EQ(Bytes(target), lines);
    }
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv.*")}, QDir::Files), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Points, KilledFinalReportTest,
                         ::testing::Values(KillCase{"BeforeTheCommit", false}, KillCase{"JustAfterTheCommit", true}),
                         [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.Name); });

// An export found under its pending name is finished under its chosen name only when its period is
// closed by the very close that wrote it, the close whose mark the name carries; thrown away when the
// period is not closed; kept under a name that says it is superseded when the period was closed
// otherwise since. An export left by a version before the close record carries the mark of the rows
// its close held: it is finished only while no recorded close has closed the period since, so a
// rerun over the same rows never finishes it beside its own export. A folder named twice is looked
// at once.
struct PendingCase {
    const char* Name;
    bool Closed;
    enum { ItsClose, RowsOfThePeriod, Another } Mark;
    // The period's close was made before the close record existed: the record holds none.
    bool Unrecorded;
    PendingExport::Done What;
    // The period closed by an older program, its PpEnds in the general date text.
    bool OlderText = false;
};

class PendingExportTest : public PayPeriodRunTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(PendingExportTest, IsFinishedThrownAwayOrKeptByWhichCloseItsPeriodHolds)
{
    const PendingCase& c = GetParam();
    if (c.Closed) {
        ASSERT_EQ(Run(QStringLiteral("Post")).RowsClosed, 3);
    }
    if (c.OlderText)
        Sql(QStringLiteral("UPDATE TimeClock SET PpEnds = '1/13/2024 11:59:59 PM' WHERE PpEnds = '2024-01-13 23:59:59'"));
    const QString itsClose = CloseMarkOf(QDate(2024, 1, 13));
    if (c.Unrecorded)
        Sql(QStringLiteral("DELETE FROM PpCloses"));
    const auto closed = ReadClosedPeriod(*p.VmAdoCn, QDate(2024, 1, 13));
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->Sessions, c.Closed ? 3 : 0);
    const QString mark = c.Mark == PendingCase::ItsClose ? itsClose
        : c.Mark == PendingCase::RowsOfThePeriod        ? closed->Mark
                                                        : QStringLiteral("0123456789abcdef");
    ASSERT_NE(closed->Mark, QStringLiteral("0123456789abcdef"));
    ASSERT_NE(itsClose, QStringLiteral("0123456789abcdef"));
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QString pending = PendingExportName(target, QDate(2024, 1, 13), mark);
    WriteFile(target, "last period's lines\r\n");
    WriteFile(pending, "the closed hours' lines\r\n");

    const auto found = SettlePendingExports(*p.VmAdoCn, {folder.Path(), folder.Path() + QStringLiteral("/./")});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].What, c.What) << PendingExportsText(found).toStdString();
    const QString superseded = SupersededExportName(pending);
    EXPECT_EQ(found[0].Path, c.What == PendingExport::Done::Superseded ? superseded : target);
    EXPECT_EQ(Bytes(target), c.What == PendingExport::Done::Finished ? QByteArray("the closed hours' lines\r\n")
                                                                      : QByteArray("last period's lines\r\n"));
    EXPECT_FALSE(QFileInfo::exists(pending));
    EXPECT_EQ(QFileInfo::exists(superseded), c.What == PendingExport::Done::Superseded);
    const QString text = PendingExportsText(found);
    const QString named = c.What == PendingExport::Done::Finished ? target
        : c.What == PendingExport::Done::Superseded              ? superseded
                                                                  : pending;
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(named))) << text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Periods, PendingExportTest,
    ::testing::Values(PendingCase{"ClosedByItsRun", true, PendingCase::ItsClose, false, PendingExport::Done::Finished},
                      PendingCase{"NotClosed", false, PendingCase::Another, false, PendingExport::Done::ThrownAway},
                      PendingCase{"ClosedOtherwise", true, PendingCase::Another, false, PendingExport::Done::Superseded},
                      // The close of the same rows again: their values match, the close does not.
                      PendingCase{"ClosedAgainOverTheSameRows", true, PendingCase::RowsOfThePeriod, false,
                                  PendingExport::Done::Superseded},
                      PendingCase{"ClosedBeforeTheRecordByItsRun", true, PendingCase::RowsOfThePeriod, true,
                                  PendingExport::Done::Finished},
                      PendingCase{"ClosedBeforeTheRecordOtherwise", true, PendingCase::Another, true, PendingExport::Done::Superseded},
                      PendingCase{"ClosedInTheOlderText", true, PendingCase::RowsOfThePeriod, true, PendingExport::Done::Finished, true}),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return std::string(info.param.Name); });

// "Has been closed" only when something was.
TEST_F(PayPeriodRunTest, FinalReportWithNothingToCloseDoesNotSayThePeriodWasClosed)
{
    Sql(QStringLiteral("UPDATE TimeClock SET Posted = -1, PpEnds = '2024-01-06 23:59:59'"));
    const PayPeriodOutcome r = Run(QStringLiteral("Post"));
    EXPECT_EQ(r.End, PayPeriodEnd::Finished);
    EXPECT_EQ(r.RowsClosed, 0);
    EXPECT_EQ(r.StatusText, QStringLiteral("No session has been closed: the PayPeriod holds no finished session to close"));
}

// Every employee whose hours could not be read is named where the period is said to be closed,
// and when no one's could, the period is not said to be closed.
TEST_F(PayPeriodRunTest, ClosingTextNamesEveryEmployeeLeftOut)
{
    const QString bad = QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) "
                                       "VALUES (?, 'HoursWorked', '2024-01-11 zz', '2024-01-11 16:00:00', 4, 0, '')");
    Sql(bad, {ann});
    Sql(bad, {bob});
    const PayPeriodOutcome r = Run(QStringLiteral("Post"));
    EXPECT_EQ(r.End, PayPeriodEnd::Finished);
    EXPECT_EQ(r.RowsClosed, 0);
    EXPECT_EQ(r.StatusText, QStringLiteral("No session has been closed: the PayPeriod holds no finished session to close; left "
                                           "out, their hours could not be read (not exported, not closed): Archer, Ann; Baker, Bob J."));
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = -1")), QStringList{QStringLiteral("0")});
}

// The period a pending file stands for closed as its run closed it: the mark that says so.
class PendingFileTest : public PayPeriodRunTest {
protected:
    // Closes the period ending 1/13 without an export and leaves its lines under the pending name,
    // recorded with the close, that a Final Report killed just after its close would have left, in `in`.
    QString ClosedWithPendingExport(const QString& in, const QByteArray& lines = "the 1/13 lines\r\n")
    {
        EXPECT_EQ(Run(QStringLiteral("Post"), QStringLiteral("closed.pdf")).RowsClosed, 3);
        const QString pending = PendingExportName(QDir(in).filePath(QStringLiteral("tlExport.csv")), QDate(2024, 1, 13),
                                                  CloseMarkOf(QDate(2024, 1, 13)));
        Sql(QStringLiteral("UPDATE PpCloses SET PendingExport = ? WHERE PpEnds = '2024-01-13 23:59:59'"), {pending});
        WriteFile(pending, lines);
        return pending;
    }

    static PendingExportSteps FailingFlush()
    {
        PendingExportSteps steps;
        steps.Disk.Flush = [](const QString&) {
            errno = EIO;
            return false;
        };
        return steps;
    }
};

// The next period's Final Report settles the pending export before it asks for its file, tells the
// clerk, and never puts its own export over the file it has just finished.
TEST_F(PendingFileTest, NextRunSettlesBeforeTheFileIsChosenAndNeverReplacesWhatItFinished)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ClosedWithPendingExport(folder.Path());
    hooks.LastExportFolder = folder.Path();
    Session(ann, "2024-01-16 08:00:00", "2024-01-16 18:00:00", 10);
    request.PpEndingText = QStringLiteral("1/20/2024");
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok)
        .TextContains(QStringLiteral("It has been finished under its name:\r\n") + QDir::toNativeSeparators(target));
    script.ExpectSaveFile(ExportDialogTitle, target);
    script.ExpectMsgBox(ExportJustFinishedTitle, dialogs::Ok)
        .TextContains(QDir::toNativeSeparators(target) + QStringLiteral("\r\nholds the export of the Pay Period which ended 1/13/2024"));
    const QString other = folder.FilePath(QStringLiteral("week3.csv"));
    script.ExpectSaveFile(ExportDialogTitle, other);
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Post.pdf")));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 1);
    EXPECT_EQ(Bytes(target), QByteArray("the 1/13 lines\r\n"));
    EXPECT_TRUE(Bytes(other).contains("Archer, Ann, , 123-45-6789, 10.00, 0.00, $125.00\r\n")) << Bytes(other).toStdString();
}

// A Final Report killed after its close in a folder the clock never looked in, then the period
// reopened and run again into another folder: the rerun throws the old pending file away before it
// asks for its file, so the hours stand in one named file only.
TEST_F(PendingFileTest, PendingFileOfAPeriodReopenedSinceIsThrownAwayByTheRerun)
{
    const QString first = folder.FilePath(QStringLiteral("first"));
    const QString second = folder.FilePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(first) && QDir().mkpath(second));
    const QString pending = ClosedWithPendingExport(first);
    ASSERT_TRUE(ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 13), {QDate(2024, 1, 13)}).Ok);

    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok)
        .TextContains(QStringLiteral("The period is not closed, so the file has been thrown away:\r\n") + QDir::toNativeSeparators(pending));
    script.ExpectSaveFile(ExportDialogTitle, QDir(second).filePath(QStringLiteral("tlExport.csv")));
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Post.pdf")));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 3);
    EXPECT_TRUE(SettlePendingExports(*p.VmAdoCn, {first, second}).empty());
    EXPECT_EQ(QDir(first).entryList(QDir::Files), QStringList());
    EXPECT_EQ(Waiting(), QStringList());
}

// A Final Report ending on a day inside a closed period closes nothing, and writes no export over
// the file the clerk agreed to replace.
TEST_F(PayPeriodRunTest, FinalReportThatClosesNothingWritesNoExport)
{
    ASSERT_EQ(Export(QStringLiteral("Post"), CsvExportEntry, folder.FilePath(QStringLiteral("tlExport.csv"))).RowsClosed, 3);
    const QString target = folder.FilePath(QStringLiteral("kept.csv"));
    const QByteArray closedLines("the lines the clerk keeps\r\n");
    WriteFile(target, closedLines);
    request.PpEndingText = QStringLiteral("1/12/2024");
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, target);
    EXPECT_EQ(r.End, PayPeriodEnd::Finished);
    EXPECT_EQ(r.RowsClosed, 0);
    EXPECT_EQ(r.StatusText, QStringLiteral("No session has been closed: the PayPeriod holds no finished session to close; no "
                                           "export file was written"));
    EXPECT_EQ(Bytes(target), closedLines);
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv.*"), QStringLiteral("kept.csv.*")}, QDir::Files), QStringList());
}

// A session typed into a closed period and the period's Final Report run again: the export holds
// only the added session, is suggested under a name of its own, and the box ending the run says to
// import it beside the earlier file.
TEST_F(PayPeriodRunTest, RerunOverAnAddedSessionExportsItBesideTheEarlierFile)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ASSERT_EQ(Export(QStringLiteral("Post"), CsvExportEntry, target).RowsClosed, 3);
    const QByteArray closedLines = Bytes(target);
    Session(ann, "2024-01-11 18:00:00", "2024-01-11 20:00:00", 2);
    const QString added = folder.FilePath(QStringLiteral("tlExport-added-2024-01-13.csv"));
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    const auto save = script.ExpectSaveFile(ExportDialogTitle, added);
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Added.pdf")));
    script.ExpectMsgBox(AddedSessionsTitle, dialogs::Ok)
        .TextContains(QStringLiteral("had been closed by an earlier Final Report (3 sessions closed with it). This Final Report "
                                     "closed only the 1 session added since"))
        .TextContains(QStringLiteral("holds only their lines"))
        .TextContains(QStringLiteral("Import it beside the export of the earlier Final Report"));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(save.Text(), QStringLiteral("tlExport-added-2024-01-13.csv"));
    EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 1);
    EXPECT_EQ(r.ClosedBefore, 3);
    EXPECT_EQ(Bytes(target), closedLines);
    // From the added session's day to the period's end.
    EXPECT_EQ(Bytes(added), QByteArray("Archer, Ann, , 123-45-6789, 2.00, 0.00, $25.00\r\n"
                                       "Archer, Ann, , 123-45-6789, 0.00, 0.00, $0.00\r\n"
                                       "Archer, Ann, , 123-45-6789, 0.00, 0.00, $0.00\r\n"
                                       "Baker, Bob, J, , 0.00, 0.00, $0.00\r\n"))
        << Bytes(added).toStdString();
}

// A Final Report of a closed period with nothing left to close is found out before anything is
// asked or printed, however the period's end is written and however few sessions it closed.
struct AlreadyClosedCase {
    const char* Name;
    bool OneSession;
    const char* PpEnds;
    const char* Closed; // as the box says it
};

class AlreadyClosedRunTest : public PayPeriodRunTest, public ::testing::WithParamInterface<AlreadyClosedCase> {};

TEST_P(AlreadyClosedRunTest, IsFoundBeforeAnythingIsPrintedAndLeavesTheFile)
{
    if (GetParam().OneSession)
        Sql(QStringLiteral("DELETE FROM TimeClock WHERE TimeIn <> '2024-01-08 08:00:00'"));
    Sql(QStringLiteral("UPDATE TimeClock SET Posted = -1, PpEnds = ?"), {QString::fromLatin1(GetParam().PpEnds)});
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    WriteFile(target, "the period's lines\r\n");
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectMsgBox(AlreadyClosedTitle, dialogs::Ok)
        .TextContains(QStringLiteral("The Pay Period which ended 1/13/2024 was closed by an earlier Final Report (%1 closed with it)")
                          .arg(QString::fromLatin1(GetParam().Closed)));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::AlreadyClosed);
    EXPECT_EQ(Bytes(target), QByteArray("the period's lines\r\n"));
    EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QStringLiteral("report.pdf"))));
    EXPECT_EQ(FolderEntries().filter(QStringLiteral("tlExport")), QStringList{QStringLiteral("tlExport.csv")});
}

INSTANTIATE_TEST_SUITE_P(Periods, AlreadyClosedRunTest,
                         ::testing::Values(AlreadyClosedCase{"OneSession", true, "2024-01-13 23:59:59", "1 session"},
                                           AlreadyClosedCase{"OlderText", false, "1/13/2024 11:59:59 PM", "3 sessions"}),
                         [](const ::testing::TestParamInfo<AlreadyClosedCase>& info) { return std::string(info.param.Name); });

// Pending files that stay unsettled, or are kept under another name, in the folder the run exports
// to, which is also the last export folder: the clerk hears of each once.
TEST_F(PendingFileTest, FileKeptOrFailingInTheRunsOwnFolderIsReportedOnce)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ASSERT_EQ(Run(QStringLiteral("Post"), QStringLiteral("closed.pdf")).RowsClosed, 3);
    const QString superseded = PendingExportName(target, QDate(2024, 1, 13), QStringLiteral("0123456789abcdef"));
    WriteFile(superseded, "an older close's lines\r\n");
    // Its chosen name is a folder: it cannot be finished.
    const QString blocked = folder.FilePath(QStringLiteral("blocked.csv"));
    ASSERT_TRUE(QDir().mkpath(blocked));
    const QString failing = PendingExportName(blocked, QDate(2024, 1, 13), CloseMarkOf(QDate(2024, 1, 13)));
    WriteFile(failing, "the 1/13 lines\r\n");
    hooks.LastExportFolder = folder.Path();
    Session(ann, "2024-01-16 08:00:00", "2024-01-16 18:00:00", 10);
    request.PpEndingText = QStringLiteral("1/20/2024");
    script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok)
        .TextContains(QStringLiteral("It is kept as\r\n") + QDir::toNativeSeparators(SupersededExportName(superseded)))
        .TextContains(QStringLiteral("could not be settled"));
    const PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, target);
    EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    ASSERT_EQ(r.PendingExports.size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(failing));
}

// A folder that cannot be flushed once the export took its pending name: the name may not survive
// a power cut, so nothing is closed and no pending file is left.
TEST_F(PayPeriodRunTest, FailedFolderFlushAfterThePendingNameClosesNothing)
{
    const QStringList before = Posting();
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    WriteFile(target, "last period's lines\r\n");
    hooks.ExportIo.Flush = [](const QString&) {
        errno = EIO;
        return false;
    };
    const PayPeriodOutcome r = ExportFailing(target, QStringLiteral("Input/output error"));
    EXPECT_EQ(r.End, PayPeriodEnd::ExportFailed);
    EXPECT_EQ(Posting(), before);
    EXPECT_EQ(Bytes(target), QByteArray("last period's lines\r\n"));
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport.csv.*")}, QDir::Files), QStringList());
    EXPECT_EQ(Waiting(), QStringList());
}

// A finished file whose folder could not be flushed is still finished, and the clerk is told the
// name might not survive a power cut and where to look.
TEST_F(PendingFileTest, FailedFolderFlushInTheSettlingIsSaid)
{
    const QString pending = ClosedWithPendingExport(folder.Path());
    const auto found = SettlePendingExports(*p.VmAdoCn, {folder.Path()}, FailingFlush());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].What, PendingExport::Done::Finished);
    EXPECT_EQ(found[0].Error, QStringLiteral("Input/output error"));
    const QString text = PendingExportsText(found);
    EXPECT_TRUE(text.contains(QStringLiteral("The folder could not be flushed to the disk (Input/output error)"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(pending))) << text.toStdString();
}

// The settling holds the write lock while it judges a file: a close another clock is committing
// is waited for rather than taken for one that never happened.
TEST_F(PendingFileTest, SettlingJudgesUnderTheWriteLock)
{
    ClosedWithPendingExport(folder.Path());
    PendingExportSteps steps;
    bool otherClockGotTheLock = true;
    steps.Judging = [&](const QString&) {
        ado::Connection other;
        ASSERT_TRUE(other.Open(path));
        other.SetConnectionTimeout(0);
        otherClockGotTheLock = other.Execute(QStringLiteral("BEGIN IMMEDIATE"));
        if (otherClockGotTheLock)
            other.Execute(QStringLiteral("ROLLBACK"));
    };
    const auto found = SettlePendingExports(*p.VmAdoCn, {folder.Path()}, steps);
    EXPECT_FALSE(otherClockGotTheLock);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].What, PendingExport::Done::Finished);
}

// Two clocks settling the same pending file: the one that comes second finds it settled and says
// nothing of it, rather than telling the clerk to rename a file that is gone.
TEST_F(PendingFileTest, SecondClockSettlingTheSameFileSaysNothingOfIt)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ClosedWithPendingExport(folder.Path());
    std::vector<PendingExport> first;
    PendingExportSteps steps;
    steps.Listed = [&](const QString&) {
        ado::Connection other;
        ASSERT_TRUE(other.Open(path));
        first = SettlePendingExports(other, {folder.Path()});
    };
    const auto second = SettlePendingExports(*p.VmAdoCn, {folder.Path()}, steps);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].What, PendingExport::Done::Finished);
    EXPECT_TRUE(second.empty()) << PendingExportsText(second).toStdString();
    EXPECT_EQ(Bytes(target), QByteArray("the 1/13 lines\r\n"));
}

// The same, for a pending file the run recorded in the settings: the second clock of the same user
// neither finds it in the folder nor takes the recorded name for a run that put its file in place
// and stopped before saying so. The clerk is told of the file once.
TEST_F(PendingFileTest, SecondClockSettlingARecordedFileSaysNothingOfIt)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ClosedWithPendingExport(folder.Path());
    std::vector<PendingExport> first;
    PendingExportSteps steps;
    steps.Listed = [&](const QString&) {
        ado::Connection other;
        ASSERT_TRUE(other.Open(path));
        first = SettlePendingExports(other, {});
    };
    const auto second = SettlePendingExports(*p.VmAdoCn, {}, steps);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].What, PendingExport::Done::Finished);
    EXPECT_TRUE(second.empty()) << PendingExportsText(second).toStdString();
    EXPECT_EQ(Bytes(target), QByteArray("the 1/13 lines\r\n"));
}

// Something other than a file left under a pending name (a link someone planted, with the name
// and mark a Final Report would give, a FIFO, a folder) is never finished, kept or thrown away
// through: the name the clerk imports never leads elsewhere, and what it points to stays as it was.
struct PlantedCase {
    const char* Name;
    bool PeriodOpen;
    std::function<bool(const QString& pending, const QString& elsewhere)> Plant;
    friend void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.Name; }
};

class PlantedPendingTest : public PendingFileTest, public ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedPendingTest, IsNeitherFollowedNorSettled)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QString pending = ClosedWithPendingExport(folder.Path());
    ASSERT_TRUE(QFile::remove(pending));
    if (GetParam().PeriodOpen)
        Sql(QStringLiteral("UPDATE TimeClock SET Posted = 0, PpEnds = ''"));
    QTemporaryDir other;
    const QString elsewhere = QDir(other.path()).filePath(QStringLiteral("payroll-of-another.csv"));
    WriteFile(elsewhere, "another's lines\r\n");
    ASSERT_TRUE(GetParam().Plant(pending, elsewhere));
    const auto found = SettlePendingExports(*p.VmAdoCn, {folder.Path()});
    EXPECT_TRUE(found.empty()) << PendingExportsText(found).toStdString();
    EXPECT_FALSE(QFileInfo(target).exists() || QFileInfo(target).isSymLink());
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("*.superseded-close-*")}, QDir::AllEntries | QDir::System),
              QStringList());
    EXPECT_TRUE(QFileInfo(pending).exists() || QFileInfo(pending).isSymLink());
    EXPECT_EQ(Bytes(elsewhere), QByteArray("another's lines\r\n"));
}

INSTANTIATE_TEST_SUITE_P(
    Planted, PlantedPendingTest,
    ::testing::Values(
        PlantedCase{"LinkToAFileOfTheClosedPeriod", false,
                    [](const QString& pending, const QString& elsewhere) { return QFile::link(elsewhere, pending); }},
        PlantedCase{"LinkWhosePeriodIsOpen", true,
                    [](const QString& pending, const QString& elsewhere) { return QFile::link(elsewhere, pending); }},
        PlantedCase{"DanglingLink", false,
                    [](const QString& pending, const QString& elsewhere) { return QFile::link(elsewhere + "-gone", pending); }},
        PlantedCase{"Fifo", false,
                    [](const QString& pending, const QString&) {
                        return ::mkfifo(QFile::encodeName(pending).constData(), 0600) == 0;
                    }},
        PlantedCase{"Folder", false, [](const QString& pending, const QString&) { return QDir().mkdir(pending); }}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.Name); });

// An export that could not be settled at a start (its folder refused the rename) is said to have
// failed, never to be finished, though a file stands under its chosen name; the close record keeps
// it, so the next start, whatever folders this user exported to, looks again and finishes it.
TEST_F(PendingFileTest, ExportThatCouldNotBeSettledIsNeitherCalledFinishedNorForgotten)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    WriteFile(target, "last period's lines\r\n");
    const QString pending = ClosedWithPendingExport(folder.Path());
    PendingExportSteps refused;
    refused.Disk.Rename = [](const QString&, const QString&) {
        errno = EACCES;
        return false;
    };
    const auto first = SettlePendingExports(*p.VmAdoCn, {}, refused);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].What, PendingExport::Done::Failed);
    ForgetSettledExports(*p.VmAdoCn, first);
    EXPECT_EQ(Waiting(), QStringList{pending});
    EXPECT_EQ(Bytes(target), QByteArray("last period's lines\r\n"));

    const auto second = SettlePendingExports(*p.VmAdoCn, {});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].What, PendingExport::Done::Finished);
    EXPECT_EQ(Bytes(target), QByteArray("the 1/13 lines\r\n"));
    ForgetSettledExports(*p.VmAdoCn, second);
    EXPECT_EQ(Waiting(), QStringList());
}

// A recorded export whose folder cannot be reached at a start (a network folder not mounted) is not
// forgotten: the clerk hears it could not be settled, and a start that reaches the folder finishes it.
TEST_F(PendingFileTest, ExportInAFolderOutOfReachIsKeptForAStartThatReachesIt)
{
    const QString share = folder.FilePath(QStringLiteral("share"));
    const QString away = folder.FilePath(QStringLiteral("share-unmounted"));
    ASSERT_TRUE(QDir().mkpath(share));
    const QString pending = ClosedWithPendingExport(share);
    ASSERT_TRUE(QDir().rename(share, away));
    const auto first = SettlePendingExports(*p.VmAdoCn, {});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].What, PendingExport::Done::Failed);
    EXPECT_TRUE(PendingExportsText(first).contains(QStringLiteral("could not be settled"))) << PendingExportsText(first).toStdString();
    ForgetSettledExports(*p.VmAdoCn, first);
    EXPECT_EQ(Waiting(), QStringList{pending});

    ASSERT_TRUE(QDir().rename(away, share));
    const auto second = SettlePendingExports(*p.VmAdoCn, {});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].What, PendingExport::Done::Finished);
    EXPECT_EQ(Bytes(QDir(share).filePath(QStringLiteral("tlExport.csv"))), QByteArray("the 1/13 lines\r\n"));
}

// A recorded export that could not be settled at this run's start (another user's file in a folder
// where this user may not rename it) is to be finished under its chosen name: the run never writes
// its own export there, where the finishing would replace it.
TEST_F(PendingFileTest, RunNeverWritesWhereARecordedExportIsToBeFinished)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    const QString pending = ClosedWithPendingExport(folder.Path());
    hooks.Settling.Disk.Rename = [](const QString&, const QString&) {
        errno = EPERM;
        return false;
    };
    Session(ann, "2024-01-16 08:00:00", "2024-01-16 18:00:00", 10);
    request.PpEndingText = QStringLiteral("1/20/2024");
    request.Export = true;
    request.ExportTo = CsvExportEntry;
    request.ProofOrPost = QStringLiteral("Post");
    script.ExpectMsgBox(PendingExportsTitle, dialogs::Ok).TextContains(QStringLiteral("could not be settled"));
    script.ExpectSaveFile(ExportDialogTitle, target);
    script.ExpectMsgBox(ExportJustFinishedTitle, dialogs::Ok)
        .TextContains(QDir::toNativeSeparators(target)
                      + QStringLiteral("\r\nis to hold the export of the Pay Period which ended 1/13/2024, which waits under its pending "
                                       "name to be finished there"));
    const QString other = folder.FilePath(QStringLiteral("week3.csv"));
    script.ExpectSaveFile(ExportDialogTitle, other);
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Post.pdf")));
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(pending));
    EXPECT_EQ(Waiting(), QStringList{pending});
}

// A recorded export no longer under its pending name, a file under its chosen name: reported as
// put in place by its run only while the close that wrote it still holds the period. Once the period
// was reopened and closed again, the file there is none of that close's, and nothing is said.
TEST_F(PendingFileTest, RecordedExportGoneIsCalledFinishedOnlyWhileItsCloseHoldsThePeriod)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    for (const bool closedAgain : {false, true}) {
        SCOPED_TRACE(closedAgain);
        Sql(QStringLiteral("UPDATE TimeClock SET Posted = 0, PpEnds = ''"));
        Sql(QStringLiteral("DELETE FROM PpCloses"));
        const QString pending = ClosedWithPendingExport(folder.Path());
        ASSERT_EQ(std::rename(QFile::encodeName(pending).constData(), QFile::encodeName(target).constData()), 0);
        if (closedAgain) {
            // Another clock reopened the period and closed it again, settling nothing on the way.
            ASSERT_TRUE(ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 13), {QDate(2024, 1, 13)}).Ok);
            Sql(QStringLiteral("UPDATE TimeClock SET Posted = -1, PpEnds = '2024-01-13 23:59:59'"));
            Sql(QStringLiteral("INSERT INTO PpCloses (PpEnds, CloseMark) VALUES ('2024-01-13 23:59:59', ?)"), {NewCloseMark()});
        }
        const auto found = SettlePendingExports(*p.VmAdoCn, {});
        if (closedAgain) {
            EXPECT_TRUE(found.empty()) << PendingExportsText(found).toStdString();
        } else {
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0].What, PendingExport::Done::Finished);
            EXPECT_EQ(found[0].Path, target);
        }
        ForgetSettledExports(*p.VmAdoCn, found);
        EXPECT_EQ(Waiting(), QStringList());
    }
}

// The rule at every step: a Final Report killed after each of its file-system calls in turn (one
// kill per run, until a run ends untouched: the export's writes, syncs, renames and flushes, the
// settings write that notes its folder, and the moments before and after the clerk reads how it
// ended), in a
// folder no run used before. Two users share the database, each with a settings store of their own;
// both start the clock again, in either order, importing each file the clock names; one of them may
// instead reopen the period first and print its Final Report again into another folder. Then the
// next period's Final Report under the suggested name. The files the clerk keeps (each export told
// of, until a reopen says to import its period's new one in its place) hold every closed hour once,
// and pay each week as the week's own computation does, under either overtime method.
struct InvariantCase {
    const char* Name;
    int Method;
    enum { RunnerStartsFirst, OtherStartsFirst, OtherReopensAndRunsAgain } Road;
};

class KilledRunInvariantTest : public PayPeriodRunTest, public ::testing::WithParamInterface<InvariantCase> {
protected:
    // A user's own settings store: where their last export went.
    struct User {
        QString Product;
        QString ExportFolder() const
        {
            return registry::GetSetting(Product, QStringLiteral("frmTimeClock"), QStringLiteral("ExportFolder"));
        }
        void NoteExportFolder(const QString& f) const
        {
            registry::SaveSetting(Product, QStringLiteral("frmTimeClock"), QStringLiteral("ExportFolder"), f);
        }
    };

    void Reset()
    {
        Sql(QStringLiteral("DELETE FROM TimeClock"));
        Sql(QStringLiteral("DELETE FROM PpCloses"));
        // Week of 1/7: 43 h for Ann, one 12-hour day; week of 1/14: 41 h.
        Session(ann, "2024-01-08 08:00:00", "2024-01-08 18:00:00", 10);
        Session(ann, "2024-01-09 08:00:00", "2024-01-09 17:00:00", 9);
        Session(ann, "2024-01-10 08:00:00", "2024-01-10 20:00:00", 12);
        Session(ann, "2024-01-11 08:00:00", "2024-01-11 20:00:00", 12);
        Session(bob, "2024-01-12 08:00:00", "2024-01-12 14:00:00", 6);
        Session(ann, "2024-01-15 08:00:00", "2024-01-15 19:00:00", 11);
        Session(ann, "2024-01-16 08:00:00", "2024-01-16 18:00:00", 10);
        Session(ann, "2024-01-17 08:00:00", "2024-01-17 18:00:00", 10);
        Session(ann, "2024-01-18 08:00:00", "2024-01-18 18:00:00", 10);
        Session(bob, "2024-01-19 08:00:00", "2024-01-19 17:00:00", 9);
        for (const User* u : {&runner, &other})
            registry::Remove(registry::Store::User, u->Product, QStringLiteral("frmTimeClock"));
        request.OvertimeMethod = GetParam().Method;
        request.IncludeDetail = false;
        kept.clear();
    }

    // A Final Report by `who` under the suggested name in folder `in`; false when it did not end closed.
    bool FinalReport(const User& who, const char* ending, const QString& in)
    {
        request.PpEndingText = QString::fromLatin1(ending);
        hooks.LastExportFolder = who.ExportFolder();
        hooks.SaveExportFolder = [&who](const QString& f) { who.NoteExportFolder(f); };
        const QString suggested = QDir(in).filePath(QStringLiteral("tlExport.csv"));
        if (Kept(suggested)) {
            // A file the clerk keeps for a closed period is never replaced: the clerk is told and
            // chooses another name.
            request.Export = true;
            request.ExportTo = CsvExportEntry;
            request.ProofOrPost = QStringLiteral("Post");
            script.ExpectSaveFile(ExportDialogTitle, suggested);
            script.ExpectMsgBox(ClosedExportTitle, dialogs::Ok);
            script.ExpectSaveFile(ExportDialogTitle, QDir(in).filePath(QStringLiteral("tlExport-%1.csv").arg(kept.size())));
            script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("Post.pdf")));
        } else {
            ExpectExport(QStringLiteral("Post"), CsvExportEntry, suggested);
        }
        const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
        EXPECT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
        if (r.End != PayPeriodEnd::Finished || r.RowsClosed == 0)
            return false;
        Keep(PayPeriodEndingDay(request.PpEndingText).value(), r.ExportFileName);
        return true;
    }

    // The clock started again by `who`: every file it names is imported.
    void Start(const User& who)
    {
        const auto found = SettlePendingExports(*p.VmAdoCn, {who.ExportFolder()});
        for (const PendingExport& e : found) {
            ASSERT_NE(e.What, PendingExport::Done::Failed) << PendingExportsText(found).toStdString();
            if (e.What == PendingExport::Done::Finished)
                Keep(e.LastDay, e.Path);
        }
        ForgetSettledExports(*p.VmAdoCn, found);
    }

    void Keep(const QDate& period, const QString& file) { kept[period][QFileInfo(file).absoluteFilePath()] = Bytes(file); }

    bool Kept(const QString& file) const
    {
        return std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.second.count(QFileInfo(file).absoluteFilePath()) > 0; });
    }

    QByteArray Kept() const
    {
        QByteArray all;
        for (const auto& [period, files] : kept)
            for (const auto& [file, bytes] : files)
                all += bytes;
        return all;
    }

    // The lines that pay something, sorted: a day without hours writes a line of zeros, which a
    // run starting on another day writes or not.
    static QStringList PaidLines(const QByteArray& files)
    {
        QStringList paid;
        for (const QString& line : QString::fromLatin1(files).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
            if (!line.endsWith(QStringLiteral(", 0.00, 0.00, $0.00")))
                paid << line;
        }
        paid.sort();
        return paid;
    }

    User runner{Program::Product()};
    User other{Program::Product() + QStringLiteral(" second user")};
    // The files the clerk keeps, by period and name, as they were when the clerk was told of them.
    std::map<QDate, std::map<QString, QByteArray>> kept;
};

TEST_P(KilledRunInvariantTest, FilesTheClerkKeepsHoldEveryClosedHourOnce)
{
    const QString base = folder.FilePath(QStringLiteral("base"));
    Reset();
    const QString base2 = folder.FilePath(QStringLiteral("base2"));
    ASSERT_TRUE(QDir().mkpath(base) && QDir().mkpath(base2));
    ASSERT_TRUE(FinalReport(runner, "1/13/2024", base));
    ASSERT_TRUE(FinalReport(runner, "1/20/2024", base2));
    const QStringList expected = PaidLines(Bytes(QDir(base).filePath(QStringLiteral("tlExport.csv")))
                                           + Bytes(QDir(base2).filePath(QStringLiteral("tlExport.csv"))));
    ASSERT_GE(expected.size(), 9);

    bool untouched = false;
    for (int kill = 1; !untouched && kill < 60; ++kill) {
        SCOPED_TRACE(kill);
        Reset();
        const QString used = folder.FilePath(QStringLiteral("round-%1").arg(kill));
        const QString again = folder.FilePath(QStringLiteral("again-%1").arg(kill));
        const QString toldMark = folder.FilePath(QStringLiteral("told-%1").arg(kill));
        ASSERT_TRUE(QDir().mkpath(used) && QDir().mkpath(again));
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            ado::Connection cn;
            if (!cn.Open(path))
                ::_exit(2);
            int calls = 0;
            const auto counted = [&] {
                if (++calls == kill)
                    ::kill(::getpid(), SIGKILL);
            };
            const ExportFileIo system = SystemFileIo();
            hooks.ExportIo.Write = [&](int fd, const void* data, std::size_t size) {
                const ssize_t done = system.Write(fd, data, size);
                counted();
                return done;
            };
            hooks.ExportIo.Sync = [&](int fd) {
                const int done = system.Sync(fd);
                counted();
                return done;
            };
            hooks.ExportIo.Rename = [&](const char* from, const char* to) {
                const int done = system.Rename(from, to);
                counted();
                return done;
            };
            hooks.ExportIo.Flush = [&](const QString& f) {
                const bool done = system.Flush(f);
                counted();
                return done;
            };
            hooks.SaveExportFolder = [&](const QString& f) {
                runner.NoteExportFolder(f);
                counted();
            };
            // The clerk reads how the run ended: from then on the file named is theirs. The run is
            // killed just before, and just after.
            hooks.Status = [&](const QString& text) {
                if (text == ProcessingText)
                    return;
                counted();
                QFile mark(toldMark);
                if (mark.open(QIODevice::WriteOnly))
                    mark.write(text.toUtf8());
                mark.close();
                counted();
            };
            request.PpEndingText = QStringLiteral("1/13/2024");
            hooks.LastExportFolder = runner.ExportFolder();
            ExpectExport(QStringLiteral("Post"), CsvExportEntry, QDir(used).filePath(QStringLiteral("tlExport.csv")));
            const PayPeriodOutcome r = RptProcessTimeCards(ctx, cn, request, hooks);
            ::_exit(r.End == PayPeriodEnd::Finished ? 3 : 4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 3);
            untouched = true;
        } else {
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        }
        hooks.Status = nullptr;
        if (QFileInfo::exists(toldMark) && Bytes(toldMark).startsWith("The PayPeriod has been closed"))
            Keep(QDate(2024, 1, 13), QDir(used).filePath(QStringLiteral("tlExport.csv")));

        switch (GetParam().Road) {
        case InvariantCase::RunnerStartsFirst:
            Start(runner);
            Start(other);
            break;
        case InvariantCase::OtherStartsFirst:
            Start(other);
            Start(runner);
            break;
        case InvariantCase::OtherReopensAndRunsAgain: {
            Start(other);
            // The period closed last reopens alone; its Final Report printed again replaces its export.
            const auto together = PeriodsReopenedTogether(*p.VmAdoCn, QDate(2024, 1, 13));
            ASSERT_TRUE(together);
            const bool closed = ReadClosedPeriod(*p.VmAdoCn, QDate(2024, 1, 13))->Sessions > 0;
            ASSERT_EQ(*together, std::vector<QDate>{QDate(2024, 1, 13)});
            if (closed) {
                ASSERT_TRUE(ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 13), *together).Ok);
                Start(other);
                kept.erase(QDate(2024, 1, 13));
            }
            ASSERT_TRUE(FinalReport(other, "1/13/2024", again));
            Start(runner);
            break;
        }
        }
        const std::size_t asked = script.Asked().size();
        ASSERT_TRUE(FinalReport(runner, "1/20/2024", used));
        const auto saved = std::find_if(script.Asked().begin() + static_cast<std::ptrdiff_t>(asked), script.Asked().end(),
                                        [](const auto& i) { return i.kind == DialogScript::Kind::SaveFile; });
        ASSERT_NE(saved, script.Asked().end());
        EXPECT_EQ(saved->text, QStringLiteral("tlExport.csv"));
        // Every file the clerk keeps is still as it was when the clerk was told of it.
        for (const auto& [period, files] : kept)
            for (const auto& [file, bytes] : files)
                EXPECT_EQ(Bytes(file), bytes) << file.toStdString();

        EXPECT_EQ(PaidLines(Kept()), expected) << Kept().toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM TimeClock WHERE Posted = 0")), QStringList{QStringLiteral("0")});
        EXPECT_EQ(QDir(used).entryList({QStringLiteral("*.pending-close-*")}, QDir::Files), QStringList());
        EXPECT_EQ(Waiting(), QStringList());
    }
    EXPECT_TRUE(untouched) << "the run never ended untouched";
}

INSTANTIATE_TEST_SUITE_P(
    Roads, KilledRunInvariantTest,
    ::testing::Values(InvariantCase{"Weekly_RunnerStartsFirst", OvertimeWeekly, InvariantCase::RunnerStartsFirst},
                      InvariantCase{"Weekly_OtherStartsFirst", OvertimeWeekly, InvariantCase::OtherStartsFirst},
                      InvariantCase{"Weekly_OtherReopensAndRunsAgain", OvertimeWeekly, InvariantCase::OtherReopensAndRunsAgain},
                      InvariantCase{"Daily_RunnerStartsFirst", OvertimeDaily, InvariantCase::RunnerStartsFirst},
                      InvariantCase{"Daily_OtherStartsFirst", OvertimeDaily, InvariantCase::OtherStartsFirst},
                      InvariantCase{"Daily_OtherReopensAndRunsAgain", OvertimeDaily, InvariantCase::OtherReopensAndRunsAgain}),
    [](const ::testing::TestParamInfo<InvariantCase>& info) { return std::string(info.param.Name); });

}

// The export of a closed period is never replaced by another period's Final Report: the clerk is
// told whose lines the file holds before anything is asked, printed or closed.
TEST_F(PayPeriodRunTest, NextPeriodNeverReplacesTheFileThatHoldsAClosedPeriod)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ASSERT_EQ(Export(QStringLiteral("Post"), CsvExportEntry, target).End, PayPeriodEnd::Finished);
    const QByteArray closedLines = Bytes(target);
    const qint64 added = Session(ann, "2024-01-16 08:00:00", "2024-01-16 18:00:00", 10);
    request.PpEndingText = QStringLiteral("1/20/2024");
    script.ExpectSaveFile(ExportDialogTitle, target).Existing(dialogs::ExistingFile::Pick);
    script.ExpectMsgBox(ClosedExportTitle, dialogs::Ok)
        .TextContains(QDir::toNativeSeparators(target) + QStringLiteral("\r\nholds the export of the Pay Period which ended 1/13/2024"))
        .TextContains(QStringLiteral("Choose another name"));
    script.ExpectSaveFile(ExportDialogTitle, std::nullopt);
    const PayPeriodOutcome r = RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks);
    EXPECT_EQ(r.End, PayPeriodEnd::ExportCancelled);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Posted FROM TimeClock WHERE TrxId = ?"), {added}), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Bytes(target), closedLines);
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tlExport*")}, QDir::Files), QStringList{QStringLiteral("tlExport.csv")});
}

// What does not hold a standing close's lines may be replaced, once the clerk agrees: the period's
// own earlier file when it was reopened and is run again, and another file put under the name
// after the closed period's file was moved away.
TEST_F(PayPeriodRunTest, RerunReplacesItsOwnFileAndAnotherFileAtTheNameIsNoClosedPeriods)
{
    const QString target = folder.FilePath(QStringLiteral("tlExport.csv"));
    ASSERT_EQ(Export(QStringLiteral("Post"), CsvExportEntry, target).End, PayPeriodEnd::Finished);
    const QByteArray earlier = Bytes(target);
    ASSERT_TRUE(ReopenPayPeriod(*p.VmAdoCn, QDate(2024, 1, 13), {QDate(2024, 1, 13)}).Ok);
    Session(ann, "2024-01-12 08:00:00", "2024-01-12 12:00:00", 4);
    PayPeriodOutcome r = Export(QStringLiteral("Post"), CsvExportEntry, target);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 4);
    EXPECT_NE(Bytes(target), earlier);
    EXPECT_TRUE(Bytes(target).contains(", 4.00, 0.00, $50.00\r\n")) << Bytes(target).toStdString();

    const QString moved = folder.FilePath(QStringLiteral("week2.csv"));
    ASSERT_TRUE(QFile::rename(target, moved));
    const QByteArray closedLines = Bytes(moved);
    WriteFile(target, "a file of another kind\r\n");
    Session(ann, "2024-01-16 08:00:00", "2024-01-16 18:00:00", 10);
    request.PpEndingText = QStringLiteral("1/20/2024");
    r = Export(QStringLiteral("Post"), CsvExportEntry, target);
    ASSERT_EQ(r.End, PayPeriodEnd::Finished) << r.StatusText.toStdString();
    EXPECT_EQ(r.RowsClosed, 1);
    EXPECT_TRUE(Bytes(target).contains("Archer, Ann, , 123-45-6789, 10.00, 0.00, $125.00\r\n")) << Bytes(target).toStdString();
    EXPECT_EQ(Bytes(moved), closedLines);
    const auto replaces = std::count_if(script.Asked().begin(), script.Asked().end(),
                                        [](const auto& i) { return i.title == ConfirmReplaceTitle; });
    EXPECT_EQ(replaces, 2);
}
