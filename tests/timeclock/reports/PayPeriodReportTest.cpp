/*
 * Checks the pay period report at two levels. The parameterised test stores clock sessions, runs
 * RptProcessTimeCards and reads headings and figures from the PDF text, once for each overtime
 * method. The detail tests skip the database: they hand rows or a summary line to PayPeriodReport
 * and look at the recorded operations, telling columns apart by the right edge of their texts.
 * Begin has to succeed before anything else is printed, and EndDoc closes the document before the
 * recording is examined.
 */
#include "ClockDbTest.h"
#include "PrintRoutinesTest.h"

#include "support/DialogScript.h"
#include "timeclock/payroll/PayPeriodRun.h"
#include "timeclock/reports/PayPeriodReport.h"
#include "timeclock/reports/PrintRoutines.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The line of a PDF's text that holds `part`, blanks run together.
QString LineWith(const QString& text, const QString& part)
{
    // The first line that matches wins, so `part` has to be specific enough; with no match the
    // result is an empty string.
    const QStringList lines = text.split(QLatin1Char('\n'));
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(part); });
    return line == lines.end() ? QString() : line->simplified();
}

// A method number with the column headings and the employee line it has to produce, written with
// single blanks because LineWith runs them together.
struct MethodCase {
    int method;
    const char* heading;
    const char* ann;
};

class PayPeriodReportMethodTest : public ClockDbTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(PayPeriodReportMethodTest, ShowsTheColumnsOfTheOvertimeMethod)
{
    const qint64 ann = AddEmployee(QStringLiteral("Archer"), QStringLiteral("Ann"));
    // Two worked days of 8 and 9 hours, 17 in all, and 8 hours of vacation. The vacation row
    // starts and ends at the same moment, so its hours can come only from the Hours column.
    for (const auto& [in, out, hours, type] : {std::tuple{"2024-01-08 08:00:00", "2024-01-08 16:00:00", 8, "HoursWorked"},
                                               std::tuple{"2024-01-09 08:00:00", "2024-01-09 17:00:00", 9, "HoursWorked"},
                                               std::tuple{"2024-01-10 00:00:00", "2024-01-10 00:00:00", 8, "VacationHrs"}})
        Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted, PpEnds) VALUES (?, ?, ?, ?, ?, 0, '')"),
            {ann, QString::fromLatin1(type), QString::fromLatin1(in), QString::fromLatin1(out), hours});
    DialogScript script;
    PrintContext ctx;
    SetPrintablePage(ctx.Printer, 12220, 15000);
    const QString pdf = folder.FilePath(QStringLiteral("report.pdf"));
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    PayPeriodRequest request{QStringLiteral("Proof"), QStringLiteral("1/13/2024"), true, false, QString(), GetParam().method};
    PayPeriodHooks hooks;
    // A fixed clock makes the heading predictable: 15:05 on January 14 prints as 03:05 PM.
    hooks.Now = [] { return QDateTime(QDate(2024, 1, 14), QTime(15, 5)); };
    ASSERT_EQ(RptProcessTimeCards(ctx, *p.VmAdoCn, request, hooks).End, PayPeriodEnd::Finished);

    const QString text = PdfText(pdf);
    EXPECT_EQ(LineWith(text, QStringLiteral("Proof Report")),
              QStringLiteral("Proof Report for Pay Period Ending 1/13/2024 Sunday, January 14, 2024 03:05 PM"));
    EXPECT_EQ(LineWith(text, QStringLiteral("Employee")), QString::fromLatin1(GetParam().heading)) << text.toStdString();
    EXPECT_EQ(LineWith(text, QStringLiteral("Archer, Ann")), QString::fromLatin1(GetParam().ann));
    // Method 3 has no overtime column, and the note about paid hours goes with it.
    EXPECT_EQ(text.contains(QStringLiteral("Indicates paid hours")), GetParam().method != 3);
    EXPECT_EQ(LineWith(text, QStringLiteral("Page")), QStringLiteral("Page 1"));
}

// The wages work out at 12.50 an hour. Method 0 pays 17 + 8 = 25 hours, or 312.50. Method 1 moves
// the ninth hour of January 9 to overtime: 24 x 12.50 = 300.00 plus one hour at 18.75 gives
// 318.75. Method 2 has the same columns but expects zeros for these rows, and method 3 pays as
// method 0 does.
INSTANTIATE_TEST_SUITE_P(
    Methods, PayPeriodReportMethodTest,
    ::testing::Values(MethodCase{0, "Employee HdyHrs SckHrs VacHrs RegHrs OvtHrs Wages", "Archer, Ann 0.00 0.00 8.00 17.00 0.00 $312.50"},
                      MethodCase{1, "Employee HdyHrs SckHrs VacHrs RegHrs OvtHrs DblHrs Wages",
                                 "Archer, Ann 0.00 0.00 8.00 16.00 1.00 0.00 $318.75"},
                      MethodCase{2, "Employee HdyHrs SckHrs VacHrs RegHrs OvtHrs DblHrs Wages",
                                 "Archer, Ann 0.00 0.00 0.00 0.00 0.00 0.00 $0.00"},
                      MethodCase{3, "Employee HdyHrs SckHrs VacHrs RegHrs Wages", "Archer, Ann 0.00 0.00 8.00 17.00 $312.50"}));

class PayPeriodDetailTest : public ::testing::Test {
protected:
    PayPeriodDetailTest()
    {
        ctx.Metrics = &metrics;
        SetPrintablePage(ctx.Printer, 12220, 15000);
        ctx.Printer.Device().setOutputFormat(QPrinter::PdfFormat);
        ctx.Printer.Device().setOutputFileName(dir.filePath(QStringLiteral("detail.pdf")));
        DefineRptFonts(ctx);
    }

    // The end time uses the absolute hours, so a break of -0.5 still ends 1800 seconds after it
    // starts, while the row's hours keep their sign.
    static PayPeriodDetailRow Row(const QDateTime& in, double hours, const char* type = "HoursWorked", bool posted = false)
    {
        return PayPeriodDetailRow{in, in.addSecs(static_cast<qint64>(std::abs(hours) * 3600)), Currency::FromDouble(hours),
                                  QString::fromLatin1(type), posted};
    }

    // The body texts printed so that they end at `right`, in printing order; the page frame's
    // headings are left out.
    QStringList EndingAt(int right)
    {
        QStringList found;
        for (const print::Op& op : Texts(ctx.Printer)) {
            // Adding the measured width to x gives the right edge, which stays the same for a
            // column whatever the length of its figures. The half unit of tolerance absorbs
            // rounding.
            if (op.font != ctx.ReportFont(2) && std::abs(op.x + ctx.Printer.TextWidth(op.font, op.text) - (right + ctx.Xo)) < 0.5)
                found << op.text;
        }
        return found;
    }

    // PrintEmpDetail is skipped when Begin fails, but EndDoc runs either way. The recording stays
    // in ctx.Printer, so a second call in one test has to clear it first.
    bool Print(const std::vector<PayPeriodDetailRow>& rows, int method = 0)
    {
        PayPeriodReport report(ctx, PayPeriodReport::Settings{QStringLiteral("Proof"), true, QString(), method, {}, {}, {}});
        const bool ok = report.Begin() && report.PrintEmpDetail(rows);
        ctx.Printer.EndDoc();
        return ok;
    }

    static QDateTime At(int y, int m, int d, int h) { return QDateTime(QDate(y, m, d), QTime(h, 0)); }

    QTemporaryDir dir;
    // ctx keeps a pointer to metrics. Members are destroyed in reverse order, so metrics has to be
    // declared before ctx to outlive it.
    FakeMetrics metrics;
    PrintContext ctx;
};

// The summary line of a long name under the method with the most columns: the name ends, with an
// ellipsis, before the first figure of its line.
TEST_F(PayPeriodDetailTest, ALongNameEndsBeforeTheFirstFigure)
{
    PayPeriodReport report(ctx, PayPeriodReport::Settings{QStringLiteral("Proof"), false, QString(), 1, {}, {}, {}});
    PayPeriodSummary line;
    line.Name = QStringLiteral("Wolfeschlegel-Steinhausenbergerdorff-Featherstonehaugh-Cholmondeley, Maximilian-Alexander Q.");
    // Holiday is the leftmost figure, and a wide value there leaves the name the least room.
    line.Holiday = Currency::FromDouble(188.88);
    line.WagesText = QStringLiteral("$1,234.56");
    ASSERT_TRUE(report.Begin() && report.SummaryLine(line));
    ctx.Printer.EndDoc();
    std::optional<print::Op> name;
    double firstFigure = 1e9;
    for (const print::Op& op : Texts(ctx.Printer)) {
        // Font 4 picks out the summary line. Of its texts other than the name, the smallest x is
        // where the figures begin.
        if (op.font != ctx.ReportFont(4))
            continue;
        if (op.text.startsWith(QStringLiteral("Wolfeschlegel")))
            name = op;
        else
            firstFigure = std::min(firstFigure, op.x);
    }
    ASSERT_TRUE(name.has_value());
    EXPECT_TRUE(name->text.endsWith(QChar(0x2026))) << name->text.toStdString();
    EXPECT_LT(name->x + ctx.Printer.TextWidth(name->font, name->text), firstFigure);
}

TEST_F(PayPeriodDetailTest, WeekOverNewYearStaysOneWeek)
{
    // Monday, December 30 to Thursday, January 2 is one week, so there is a single total of 8 + 4
    // + 8 + 8 = 28. A week tied to the calendar year would split it into 12 and 16. The holiday
    // row is the one marked H.
    ASSERT_TRUE(Print({Row(At(2024, 12, 30, 8), 8), Row(At(2024, 12, 31, 8), 4), Row(At(2025, 1, 1, 0), 8, "HolidayHours"),
                       Row(At(2025, 1, 2, 8), 8)}));
    EXPECT_EQ(EndingAt(5550), (QStringList{QStringLiteral("8.00"), QStringLiteral("4.00"), QStringLiteral("8.00"), QStringLiteral("8.00")}));
    EXPECT_EQ(EndingAt(6200), QStringList{QStringLiteral("28.00")});
    EXPECT_EQ(EndingAt(450), QStringList{QStringLiteral("H")});
}

TEST_F(PayPeriodDetailTest, PostedRowsShowForOvertimeOnlyAndStayOutOfTheTotals)
{
    // Posted work and its break are listed with the marks ** and *B, but the posted vacation is
    // left out. January 8 therefore gets no day total, and the weeks of January 10 and January 15
    // total 4.00 and 2.00.
    const std::vector<PayPeriodDetailRow> rows{
        Row(At(2024, 1, 8, 8), 8, "HoursWorked", true), Row(At(2024, 1, 8, 12), -0.5, "Lunch/Break", true),
        Row(At(2024, 1, 9, 0), 8, "VacationHrs", true), Row(At(2024, 1, 10, 8), 4),
        Row(At(2024, 1, 15, 8), 2), // next week
    };
    ASSERT_TRUE(Print(rows));
    EXPECT_EQ(EndingAt(450), (QStringList{QStringLiteral("**"), QStringLiteral("*B")}));
    EXPECT_EQ(EndingAt(4900), (QStringList{QStringLiteral("8.00"), QStringLiteral("-0.50"), QStringLiteral("4.00"), QStringLiteral("2.00")}));
    EXPECT_EQ(EndingAt(5550), (QStringList{QStringLiteral("4.00"), QStringLiteral("2.00")}));
    EXPECT_EQ(EndingAt(6200), (QStringList{QStringLiteral("4.00"), QStringLiteral("2.00")}));
    const std::vector<print::Op> texts = Texts(ctx.Printer);
    const auto posted = std::find_if(texts.begin(), texts.end(), [](const print::Op& op) { return op.text == QStringLiteral("*B"); });
    ASSERT_NE(posted, texts.end());
    EXPECT_EQ(posted->font, ctx.ReportFont(6));

    // Without this the texts of the first run would be counted with the second. Under method 3,
    // which has no overtime, the posted rows disappear along with their marks.
    ctx.Printer.ClearRecording();
    ASSERT_TRUE(Print(rows, 3));
    EXPECT_TRUE(EndingAt(450).isEmpty());
    EXPECT_EQ(EndingAt(4900), (QStringList{QStringLiteral("4.00"), QStringLiteral("2.00")}));
}

TEST_F(PayPeriodDetailTest, LastDayOfOnlyPostedRowsEndsWithZeroTotals)
{
    // The last day has nothing that counts, yet its total is printed as 0.00, and the week still
    // closes with the 3.00 of the day before.
    ASSERT_TRUE(Print({Row(At(2024, 1, 8, 8), 3), Row(At(2024, 1, 9, 8), 8, "HoursWorked", true)}));
    EXPECT_EQ(EndingAt(5550), (QStringList{QStringLiteral("3.00"), QStringLiteral("0.00")}));
    EXPECT_EQ(EndingAt(6200), QStringList{QStringLiteral("3.00")});
}

}
