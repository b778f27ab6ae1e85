/*
 * Calls the maintenance functions directly, without the main window: database properties, schema
 * listing and printout, typed SQL statements, the password grid, the time-outs and the emptying of
 * the time clock table. A test first calls Open(), which connects the Program to a database in a
 * temporary folder, then queues the dialog answers in the order in which the boxes come, and runs
 * the function. The results are read from the returned values, from the database and from the
 * texts of the boxes. For the schema one listing, ReadSchema passed through SchemaLines, is the
 * measure for the box, the PDF and the preview alike.
 */
#include "PrintRoutinesTest.h"

#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/DataControl.h"
#include "platform/ado/Recordset.h"
#include "support/DialogScript.h"
#include "support/TempProgramFolder.h"
#include "timeclock/window/MaintenanceTools.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/startup/Program.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>

namespace {

// Gives the first column of the first row as text. A statement that fails gives its error in angle
// brackets instead, so the reason shows up in the comparison that fails.
QString Scalar(ado::Connection& cn, const QString& sql)
{
    ado::Recordset rs;
    if (!rs.Open(sql, cn))
        return QStringLiteral("<failed: %1>").arg(rs.LastError().Description);
    return rs.Field(0).toString();
}

// Lines of a text with blanks runs squeezed to one blank and empty lines dropped, so a layout
// read back from a PDF compares with the lines that were printed.
QStringList Squeezed(const QString& text)
{
    // Form feeds split lines too, so a page break in the PDF text does not join two lines. A
    // column line loses its six leading blanks and the one after the colon, which is why expected
    // lines go through simplified() as well.
    QStringList lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\r\n\f]+")))) {
        const QString s = line.simplified();
        if (!s.isEmpty())
            lines << s;
    }
    return lines;
}

class MaintenanceTest : public ::testing::Test {
protected:
    void Open(const QString& extraSql = {})
    {
        // Without extra statements the plain base database is copied; otherwise they are run on
        // the copy that the test opens.
        const QString path = extraSql.isEmpty() ? folder.CopyBaseDatabase() : folder.DatabaseWithSql(extraSql);
        ASSERT_TRUE(p.VmAdoCn->Open(path));
        // The shared command has to be tied to the open connection before use; typed commands run
        // through it.
        p.vmAdoCmd->SetActiveConnection(p.VmAdoCn.get());
    }

    int Count(const QString& table) { return Scalar(*p.VmAdoCn, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }
    // The version is asked from the library at run time, so the expected title holds with
    // whichever SQLite is installed.
    QString DbVersionTitle() { return QStringLiteral("DbVersion = ") + Scalar(*p.VmAdoCn, QStringLiteral("SELECT sqlite_version()")); }

    // The members are destroyed in reverse order: the script first, then the program with its
    // connection, and last the folder that holds the open database. The order of these lines
    // should stay as it is.
    TempProgramFolder folder;
    Program p;
    DialogScript script;
};

// Two of the three names begin with A; the update test counts on that.
const QString ThreeEmployees = QStringLiteral(
    "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Abel', 'Ann', 10), ('Avery', 'Bo', 11), ('Cole', 'Cy', 12);");
// One posted and one unposted punch, so that the reset tests cover both kinds.
const QString TwoPunches = QStringLiteral(
    "INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 'HoursWorked', '2026-03-02 08:00:00', '2026-03-02 16:00:00', 8, -1), "
    "(1, 'VacationHrs', '2026-03-03 00:00:00', '2026-03-03 00:00:00', 8, 0);");

TEST_F(MaintenanceTest, DatabasePropertiesListTheFileAndItsSettingsUnderTheLibraryVersion)
{
    Open();
    // A value other than the usual 60, so the box has to show the connection's present setting and
    // not a fixed text.
    p.VmAdoCn->SetCommandTimeout(25);
    // Read from the database rather than written down here, since the page size can differ with
    // the library's defaults.
    const QString pageSize = Scalar(*p.VmAdoCn, QStringLiteral("PRAGMA page_size"));
    auto box = script.ExpectMsgBox(DbVersionTitle(), dialogs::Ok).Style(dialogs::Information);
    ShowDbProperties(p);
    // The text can be checked only once the box has appeared, hence an assertion that ends the
    // test.
    ASSERT_TRUE(box.Happened());
    const QString text = box.Text();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Data Source = ") + p.VmAdoCn->ConnectionString() + QStringLiteral("\r\n")));
    for (const QString& line : {QStringLiteral("Connect Timeout = 60"), QStringLiteral("Command Timeout = 25"),
                                QStringLiteral("journal_mode = delete"), QStringLiteral("encoding = UTF-8"),
                                QStringLiteral("page_size = ") + pageSize}) {
        EXPECT_TRUE(text.contains(line + QStringLiteral("\r\n"))) << line.toStdString();
    }
    EXPECT_TRUE(text.endsWith(QStringLiteral("application_id = 0\r\n")));
}

TEST_F(MaintenanceTest, SchemaListsUserTablesByNameWithTheirColumnsInOrder)
{
    // The view has to stay out of the list. The table with the small first letter tests the order:
    // sorted without regard to case aNotes stands first, while by character codes it would come
    // last.
    Open(QStringLiteral("CREATE VIEW Punched AS SELECT * FROM TimeClock WHERE TimeOut IS NULL;"
                        "CREATE TABLE aNotes (Id INTEGER PRIMARY KEY, Note TEXT(200), Amount DECIMAL(10,2));"));
    const auto schema = ReadSchema(p);
    ASSERT_TRUE(schema);
    QStringList names;
    for (const SchemaTable& t : *schema)
        names << t.Name;
    EXPECT_EQ(names, (QStringList{QStringLiteral("aNotes"), QStringLiteral("DbVersion"), QStringLiteral("Employees"),
                                  QStringLiteral("Passwords"), QStringLiteral("PpCloses"), QStringLiteral("TimeClock")}));

    // In the sorted list, entry 0 is aNotes and entry 5 is TimeClock, so one table made here and
    // one from the base database are written out.
    const std::vector<QString> lines = SchemaLines({schema->at(0), schema->at(5)});
    // The length comes from the declared type of a text column: TEXT(200) gives 200 and
    // VARCHAR(12) gives 12. The two numbers of DECIMAL(10,2) are no length, so the place after the
    // colon stays empty, as it does for types without a number.
    const std::vector<QString> expected{
        QStringLiteral("aNotes"),
        QStringLiteral("      Id (INTEGER) Max Length: "),
        QStringLiteral("      Note (TEXT(200)) Max Length: 200"),
        QStringLiteral("      Amount (DECIMAL(10,2)) Max Length: "),
        QStringLiteral("TimeClock"),
        QStringLiteral("      TrxId (INTEGER) Max Length: "),
        QStringLiteral("      EmployeeId (INTEGER) Max Length: "),
        QStringLiteral("      SessionType (VARCHAR(12)) Max Length: 12"),
        QStringLiteral("      TimeIn (DATETIME) Max Length: "),
        QStringLiteral("      TimeOut (DATETIME) Max Length: "),
        QStringLiteral("      Hours (MONEY) Max Length: "),
        QStringLiteral("      Posted (INTEGER) Max Length: "),
        QStringLiteral("      PpEnds (VARCHAR(25)) Max Length: 25"),
    };
    EXPECT_EQ(lines, expected);
}

// Adds a print context with its own metrics and a fixed page size, so that positions do not depend
// on a real printer.
class SchemaPrintTest : public MaintenanceTest {
protected:
    SchemaPrintTest()
    {
        ctx.Metrics = &metrics;
        // Read at the moment of printing, not here, so a test may set previewTicked after the
        // fixture has been built.
        ctx.PrintToScreen = [this] { return previewTicked; };
        SetPrintablePage(ctx.Printer, 12220, 15000);
    }

    // The listing as the box shows it; the box's title carries the library version.
    DialogScript::Expect ExpectSchemaBox()
    {
        QString text;
        // Reads the open database, so Open() has to come before this helper. The check is an
        // EXPECT because ASSERT cannot be used in a function that returns a value.
        const auto schema = ReadSchema(p);
        EXPECT_TRUE(schema);
        for (const QString& line : SchemaLines(*schema))
            text += line + QStringLiteral("\r\n");
        return script.ExpectMsgBox(DbVersionTitle(), dialogs::Ok).Style(dialogs::Information).TextIs(text + QStringLiteral("\r\n\r\n"));
    }

    // The page's heading, the title and the database file beside the page number, then the listing.
    QStringList ExpectedPrintedPage()
    {
        // The path and the page number are drawn as separate texts but stand on one line of the
        // page, so they come back from the PDF as one line.
        QStringList printed{QStringLiteral("Database Schema"), p.VmAdoCn->ConnectionString() + QStringLiteral(" Page 1")};
        for (const QString& line : SchemaLines(*ReadSchema(p)))
            printed << line.simplified();
        return printed;
    }

    // Declared before ctx, which keeps a pointer to it, so that it is destroyed after ctx.
    FakeMetrics metrics;
    PrintContext ctx;
    bool previewTicked = false;
    QString pdf = folder.FilePath(QStringLiteral("schema.pdf"));
};

TEST_F(SchemaPrintTest, SchemaPrintsToPdfWithTheDatabasesTablesAndColumns)
{
    Open();
    // The print dialog is answered first and the schema box second, the order in which
    // ShowDbSchema brings them up.
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    ExpectSchemaBox();
    ShowDbSchema(p, ctx);
    EXPECT_FALSE(ctx.Printer.DocumentOpen());
    EXPECT_EQ(Squeezed(PdfText(pdf)), ExpectedPrintedPage());
}

TEST_F(SchemaPrintTest, TablesAndColumnsStandWhereTheLayoutPutsThem)
{
    Open();
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    ExpectSchemaBox();
    ShowDbSchema(p, ctx);
    const auto texts = Texts(ctx.Printer);
    // The checks below go as far as entry 4: title, path, page number, first table and its first
    // column, in the order in which they were drawn.
    ASSERT_GT(texts.size(), 4u);
    EXPECT_EQ(texts[1].text, p.VmAdoCn->ConnectionString());
    EXPECT_DOUBLE_EQ(texts[1].x, ctx.Xo);
    EXPECT_EQ(texts[2].text, QStringLiteral("Page 1"));
    // The page number is set against the right edge: its left end plus its width has to reach the
    // content's width, within half a unit.
    EXPECT_NEAR(texts[2].x + ctx.Printer.TextWidth(texts[2].font, texts[2].text), ctx.Xo + ContentWidth, 0.5);
    EXPECT_EQ(texts[3].text, QStringLiteral("DbVersion"));
    EXPECT_EQ(texts[3].font, ctx.ReportFont(4));
    EXPECT_DOUBLE_EQ(texts[3].x, ctx.Xo);
    EXPECT_EQ(texts[4].text, QStringLiteral("VersionNmbr (INTEGER) Max Length: "));
    EXPECT_EQ(texts[4].font, ctx.ReportFont(5));
    // Columns stand 480 units to the right of their table. The indent comes from the position, not
    // from leading blanks, which the column text above no longer has.
    EXPECT_DOUBLE_EQ(texts[4].x, ctx.Xo + 480);
    EXPECT_GT(texts[4].y, texts[3].y);
}

TEST_F(SchemaPrintTest, ATableNameStartingWithBlanksPrintsAsATable)
{
    // The name begins with the same six blanks that SchemaLines puts before a column. A printout
    // that told columns from tables by those blanks would set this table in the wrong font and
    // place.
    Open(QStringLiteral("CREATE TABLE \"      Aside\" (Note TEXT);"));
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    ExpectSchemaBox();
    ShowDbSchema(p, ctx);
    const auto texts = Texts(ctx.Printer);
    const auto table = std::find_if(texts.begin(), texts.end(),
                                    [](const print::Op& op) { return op.text == QLatin1String("      Aside"); });
    ASSERT_NE(table, texts.end());
    EXPECT_EQ(table->font, ctx.ReportFont(4));
    EXPECT_DOUBLE_EQ(table->x, ctx.Xo);
}

TEST_F(SchemaPrintTest, ALongSchemaGoesOnToFurtherPagesEachWithItsHeading)
{
    previewTicked = true;
    QString columns;
    // Sixty columns besides the Id are too many for one page. Both markers take the same number,
    // so the seventh column reads Field7 VARCHAR(7).
    for (int i = 1; i <= 60; ++i)
        columns += QStringLiteral(", Field%1 VARCHAR(%1)").arg(i);
    Open(QStringLiteral("CREATE TABLE Wide (Id INTEGER PRIMARY KEY%1);").arg(columns));
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    ExpectSchemaBox();
    ShowDbSchema(p, ctx);
    const QString text = PdfText(pdf);
    EXPECT_GE(text.count(QLatin1Char('\f')), 2);
    QStringList printed = Squeezed(text);
    EXPECT_TRUE(printed.contains(p.VmAdoCn->ConnectionString() + QStringLiteral(" Page 2")));
    // With the headings of the pages taken out, the rest has to equal the listing exactly; a line
    // lost or printed twice at a page break would show here.
    printed.removeIf([&](const QString& line) {
        return line == QLatin1String("Database Schema") || line.startsWith(p.VmAdoCn->ConnectionString());
    });
    QStringList listing;
    for (const QString& line : SchemaLines(*ReadSchema(p)))
        listing << line.simplified();
    EXPECT_EQ(printed, listing);
    // The lowest 720 units of a page stay free: with a scale height of 15000 no text may end below
    // 14280.
    const double limit = ctx.Printer.ScaleHeight() - 720;
    for (const print::Op& op : Texts(ctx.Printer))
        EXPECT_LE(op.y + ctx.Printer.TextHeight(op.font, op.text), limit) << op.text.toStdString();
    // The paper takes all the pages, while the preview is expected to hold the first one.
    ExpectFirstPageOnly(ctx.ScrnPrint());
}

TEST_F(SchemaPrintTest, CancellingThePrinterStillShowsTheSchema)
{
    Open();
    // A cancelled print dialog skips the printout only. The box with the listing still comes, and
    // no file is made.
    script.ExpectPrinter(QStringLiteral("Print"), std::nullopt);
    auto box = ExpectSchemaBox();
    ShowDbSchema(p, ctx);
    EXPECT_TRUE(box.Happened());
    EXPECT_TRUE(Texts(ctx.Printer).empty());
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(SchemaPrintTest, APrintoutThatFailsIsEndedAndSaidAndTheSchemaIsStillShown)
{
    Open();
    // The folder does not exist, so the PDF cannot be written and the printing fails.
    script.ExpectPrinter(QStringLiteral("Print"), folder.FilePath(QStringLiteral("no-such-folder/schema.pdf")));
    script.ExpectChoose(QStringLiteral("Error"), 1); // Next
    // The boxes come in this order: the error with its choice, the note that the report was not
    // finished, and then the schema as usual.
    script.ExpectMsgBox(QStringLiteral("Report Not Finished"), dialogs::Ok).TextContains(QStringLiteral("Database Schema"));
    auto box = ExpectSchemaBox();
    ShowDbSchema(p, ctx);
    EXPECT_TRUE(box.Happened());
    // A failed job has to be closed as well; an open document would be in the way of the next
    // report.
    EXPECT_FALSE(ctx.Printer.DocumentOpen());
}

TEST_F(SchemaPrintTest, ThePreviewShowsTheSameLinesAsThePaper)
{
    Open();
    previewTicked = true;
    script.ExpectPrinter(QStringLiteral("Print"), pdf);
    ExpectSchemaBox();
    ShowDbSchema(p, ctx);

    // Checked first, so that the texts below come from a preview that the printing itself brought
    // up.
    ASSERT_TRUE(ctx.ScrnPrintLoaded());
    QStringList paper;
    for (const print::Op& op : Texts(ctx.Printer))
        paper << op.text;
    QStringList screen;
    for (const print::Op& op : Texts(ctx.ScrnPrint()))
        screen << op.text;
    // The texts and their order are compared, not their places.
    EXPECT_EQ(screen, paper);

    QApplication::processEvents();
    const QString image = folder.FilePath(QStringLiteral("preview.png"));
    ASSERT_TRUE(ctx.ScrnPrint().Page()->grab().save(image));
    const QImage saved(image);
    ASSERT_FALSE(saved.isNull());
    // Comparing the recorded texts does not show that anything was painted; counting the dark
    // pixels of the saved picture does.
    EXPECT_GT(NonWhitePixels(saved), 1000);
}

TEST_F(MaintenanceTest, QueryRunsAsTheGridsSourceAndReportsTheRowsFound)
{
    Open(ThreeEmployees);
    ado::DataControl dc;
    int gridShown = 0;
    script.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok).Style(dialogs::Information).TextIs(QStringLiteral("3 Records Found"));
    // The blanks around the statement have to be gone from the record source below, while the case
    // of its words stays as typed. The callback counts how often the grid is asked to appear.
    const auto outcome = RunQueryBoxStatement(p, dc, QStringLiteral("   select * from Employees order by LastName  "),
                                              [&] { ++gridShown; });
    EXPECT_TRUE(outcome.IsQuery);
    EXPECT_TRUE(outcome.Ok);
    EXPECT_EQ(outcome.Count, 3);
    EXPECT_EQ(gridShown, 1);
    EXPECT_EQ(dc.RecordSource(), QStringLiteral("select * from Employees order by LastName"));
    ASSERT_TRUE(dc.IsOpen());
    EXPECT_EQ(dc.Value(0, QStringLiteral("LastName")).toString(), QStringLiteral("Abel"));
    EXPECT_TRUE(dc.IsUpdatable());
}

TEST_F(MaintenanceTest, QueryWithoutRowsReportsNoneAndLeavesTheEmptyResult)
{
    Open();
    ado::DataControl dc;
    script.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok).TextIs(QStringLiteral("0 Records Found"));
    const auto outcome = RunQueryBoxStatement(p, dc, QStringLiteral("SELECT * FROM TimeClock"));
    EXPECT_EQ(outcome.Count, 0);
    EXPECT_TRUE(dc.IsOpen());
    // An empty result still has its columns: the eight of TimeClock, from TrxId to PpEnds.
    EXPECT_EQ(dc.columnCount(), 8);
}

TEST_F(MaintenanceTest, CommandRunsThroughTheProgramsCommandAndReportsTheRowsChanged)
{
    Open(ThreeEmployees);
    ado::DataControl dc;
    script.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok);
    // Fills the data control first, so that the command further down has an open result to close.
    RunQueryBoxStatement(p, dc, QStringLiteral("select * from Employees"));
    ASSERT_TRUE(dc.IsOpen());

    bool gridShown = false;
    script.ExpectMsgBox(QStringLiteral("Records Changed"), dialogs::Ok).Style(dialogs::Information).TextIs(QStringLiteral("2 Records Changed"));
    // A command does not call the grid's callback, closes the earlier result and reports the rows
    // it changed: Abel and Avery, but not Cole.
    const auto outcome = RunQueryBoxStatement(p, dc, QStringLiteral("update Employees set Wage = 20 where LastName like 'A%'"),
                                              [&] { gridShown = true; });
    EXPECT_FALSE(outcome.IsQuery);
    EXPECT_EQ(outcome.Count, 2);
    EXPECT_FALSE(gridShown);
    EXPECT_FALSE(dc.IsOpen());
    // Two wages raised to 20 and the untouched 12 make 52.
    EXPECT_EQ(Scalar(*p.VmAdoCn, QStringLiteral("SELECT SUM(Wage) FROM Employees")).toDouble(), 52.0);
    EXPECT_EQ(p.vmAdoCmd->CommandText(), QStringLiteral("update Employees set Wage = 20 where LastName like 'A%'"));
}

struct QueryWordCase {
    const char* typed;
    bool query;
};

void PrintTo(const QueryWordCase& c, std::ostream* os)
{
    *os << '"' << c.typed << '"';
}

class QueryWordTest : public ::testing::TestWithParam<QueryWordCase> {};

TEST_P(QueryWordTest, OnlyATextBeginningWithSelectIsAQuery)
{
    // Leading blanks and tabs are skipped and capitals do not matter. A statement that begins with
    // "with" counts as a command even though it returns rows, and an unfinished "selec" does too.
    EXPECT_EQ(IsQueryText(QString::fromLatin1(GetParam().typed)), GetParam().query);
}

INSTANTIATE_TEST_SUITE_P(Texts, QueryWordTest,
                         ::testing::Values(QueryWordCase{"Select * from DbVersion", true}, QueryWordCase{"  sElEcT 1", true},
                                           QueryWordCase{"\tselect 1", true}, QueryWordCase{"delete from TimeClock", false},
                                           QueryWordCase{"with x as (select 1) select * from x", false},
                                           QueryWordCase{"selec", false}, QueryWordCase{"", false}));

TEST_F(MaintenanceTest, AFailingQueryShowsItsErrorAndThenTheCount)
{
    Open();
    ado::DataControl dc;
    // The error box comes first and the count after it, so a failed statement still reports 0
    // records. A missing table is expected as 3078, a badly formed statement in the next test as
    // 3075.
    script.ExpectMsgBox(QStringLiteral("Error: will Resume Next"), dialogs::Ok)
        .Style(dialogs::Information)
        .TextContains(QStringLiteral("Error: 3078 "));
    script.ExpectMsgBox(QStringLiteral("Records Found"), dialogs::Ok).TextIs(QStringLiteral("0 Records Found"));
    const auto outcome = RunQueryBoxStatement(p, dc, QStringLiteral("select * from Nowhere"));
    EXPECT_FALSE(outcome.Ok);
    EXPECT_FALSE(dc.IsOpen());
}

TEST_F(MaintenanceTest, AFailingCommandShowsItsErrorAndChangesNothing)
{
    Open(TwoPunches);
    ado::DataControl dc;
    script.ExpectMsgBox(QStringLiteral("Error: will Resume Next"), dialogs::Ok).TextContains(QStringLiteral("Error: 3075 "));
    script.ExpectMsgBox(QStringLiteral("Records Changed"), dialogs::Ok).TextIs(QStringLiteral("0 Records Changed"));
    // Breaks off after "where". It has to fail as a whole, and both punches have to be there
    // afterwards.
    const auto outcome = RunQueryBoxStatement(p, dc, QStringLiteral("delete TimeClock where"));
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(Count(QStringLiteral("TimeClock")), 2);
}

TEST_F(MaintenanceTest, PasswordGridShowsThePasswordsTableEditable)
{
    Open();
    ado::DataControl dc;
    ASSERT_TRUE(BindPasswordGrid(p, dc));
    EXPECT_EQ(dc.RecordSource(), QStringLiteral("Select * from Passwords"));
    ASSERT_EQ(dc.RecordCount(), 1);
    EXPECT_EQ(dc.Value(0, QStringLiteral("UserName")).toString(), QStringLiteral("Admin"));
    EXPECT_EQ(dc.Value(0, QStringLiteral("PasWrd")).toString(), QStringLiteral("Dorad"));
    // The grid is there to change passwords, so a result that could only be read would not do.
    EXPECT_TRUE(dc.IsUpdatable());
}

// An empty seconds stands for an answer that is refused, which is not the same as 0, the value for
// no limit.
struct TimeOutCase {
    const char* answer;
    std::optional<int> seconds;
};

void PrintTo(const TimeOutCase& c, std::ostream* os)
{
    *os << '"' << c.answer << '"';
}

class TimeOutAnswerTest : public ::testing::TestWithParam<TimeOutCase> {};

TEST_P(TimeOutAnswerTest, TheLeadingNumberRoundedToWholeSeconds)
{
    // The number at the start counts and the rest is dropped: "12 seconds" gives 12 and "soon"
    // gives 0. Halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4. The sign is
    // judged after rounding: -0.2 becomes 0 and is taken, -5 is refused, and so is a number too
    // large for an int.
    EXPECT_EQ(TimeOutAnswer(QString::fromLatin1(GetParam().answer)), GetParam().seconds);
}

INSTANTIATE_TEST_SUITE_P(Answers, TimeOutAnswerTest,
                         ::testing::Values(TimeOutCase{"30", 30}, TimeOutCase{"  45 ", 45}, TimeOutCase{"12 seconds", 12},
                                           TimeOutCase{"", 0}, TimeOutCase{"soon", 0}, TimeOutCase{"0", 0},
                                           TimeOutCase{"2.5", 2}, TimeOutCase{"3.5", 4}, TimeOutCase{"1e2", 100},
                                           TimeOutCase{"-0.2", 0}, TimeOutCase{"-5", std::nullopt},
                                           TimeOutCase{"99999999999", std::nullopt}));

// Builds the text of the time-out box. The first two numbers belong to the connection, the third
// to the command that the program shares.
QString TimeOuts(int connection, int command, int shared)
{
    return QStringLiteral("VmAdoCn.ConnectionTimeout = %1\r\nVmAdoCn.CommandTimeout = %2\r\nvmAdoCmd.CommandTimeout = %3")
        .arg(connection)
        .arg(command)
        .arg(shared);
}

TEST_F(MaintenanceTest, TestFunctionShowsTheTimeOutsAndSetsBothCommandTimeOuts)
{
    Open();
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok).Style(dialogs::Information).TextIs(TimeOuts(60, 60, 60));
    script.ExpectInput(QStringLiteral("TimeOut"), QStringLiteral("15")).TextContains(QStringLiteral("seconds"));
    // The second box shows the values after the change: both command time-outs have become 15,
    // while the connection's own stays at 60.
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok).TextIs(TimeOuts(60, 15, 15));
    TestFunction(p);
    EXPECT_EQ(p.VmAdoCn->CommandTimeout(), 15);
    EXPECT_EQ(p.vmAdoCmd->CommandTimeout(), 15);
    EXPECT_EQ(p.VmAdoCn->ConnectionTimeout(), 60);
}

TEST_F(MaintenanceTest, AnEmptyTimeOutAnswerMeansNoLimit)
{
    Open();
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok);
    // An empty answer that was confirmed, not a cancelled box; the cancelling test passes
    // std::nullopt instead.
    script.ExpectInput(QStringLiteral("TimeOut"), QString());
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok).TextIs(TimeOuts(60, 0, 0));
    TestFunction(p);
}

TEST_F(MaintenanceTest, CancellingTheTimeOutBoxChangesNothing)
{
    Open();
    // Only the connection is changed, so the two command time-outs differ. If a cancelled box
    // copied one to the other, the second text would no longer read 30 and 60.
    p.VmAdoCn->SetCommandTimeout(30);
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok).TextIs(TimeOuts(60, 30, 60));
    script.ExpectInput(QStringLiteral("TimeOut"), std::nullopt);
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok).TextIs(TimeOuts(60, 30, 60));
    TestFunction(p);
}

TEST_F(MaintenanceTest, ANegativeTimeOutIsRefusedAndChangesNothing)
{
    Open();
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok);
    script.ExpectInput(QStringLiteral("TimeOut"), QStringLiteral("-5"));
    // The refusal comes between the input and the second list, and it names the answer that was
    // typed.
    script.ExpectMsgBox(QStringLiteral("TimeOut"), dialogs::Ok).Style(dialogs::Exclamation).TextContains(QStringLiteral("-5"));
    script.ExpectMsgBox(QStringLiteral("Current TimeOuts:"), dialogs::Ok).TextIs(TimeOuts(60, 60, 60));
    TestFunction(p);
}

const QString ResetTitle = QStringLiteral("Caution, you are about to delete all time clock entries");

TEST_F(MaintenanceTest, ResetAnsweredYesDeletesEveryTimeClockRowAndKeepsTheEmployees)
{
    Open(ThreeEmployees + TwoPunches);
    // The second button, No, is the default, so a hasty press of the Enter key does not delete the
    // punches.
    script.ExpectMsgBox(ResetTitle, dialogs::Yes).Style(dialogs::YesNoCancel | dialogs::DefaultButton2);
    EXPECT_TRUE(ResetDataBase(p));
    EXPECT_EQ(Count(QStringLiteral("TimeClock")), 0);
    EXPECT_EQ(Count(QStringLiteral("Employees")), 3);
}

// The parameter is the button that is pressed; No and Cancel have to come to the same result.
class ResetRefusedTest : public MaintenanceTest, public ::testing::WithParamInterface<int> {};

TEST_P(ResetRefusedTest, NoOrCancelKeepsEveryRow)
{
    Open(ThreeEmployees + TwoPunches);
    script.ExpectMsgBox(ResetTitle, GetParam());
    EXPECT_FALSE(ResetDataBase(p));
    EXPECT_EQ(Count(QStringLiteral("TimeClock")), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResetRefusedTest, ::testing::Values(dialogs::No, dialogs::Cancel));

TEST_F(MaintenanceTest, ResetOfAnEmptyTableShowsNothingFurther)
{
    Open();
    script.ExpectMsgBox(ResetTitle, dialogs::Yes);
    // Deleting nothing counts as success, and the question remains the only box shown.
    EXPECT_TRUE(ResetDataBase(p));
    EXPECT_EQ(Count(QStringLiteral("TimeClock")), 0);
    EXPECT_EQ(script.Asked().size(), 1u);
}

} // namespace
