/*
 * Pins down how payroll export text is built and how it reaches the disk. The first tests call
 * plain functions: CSV quoting, Windows-1252 encoding, the search for characters that encoding
 * lacks, the QuickBooks note and the IIF lines. The rest drive ExportFile in a temporary folder:
 * Open and Write, then either Commit, or Sync, TakePendingName and PutInPlace, with Discard or
 * destruction as the way out. The chosen name must keep what it held until the last step succeeds,
 * so these tests check the folder listing as well as the bytes.
 */
#include "timeclock/payroll/ExportFiles.h"

#include "platform/format/Cp1252.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>
#include <vector>


#include <gtest/gtest.h>

namespace {

struct CsvFieldCase {
    const char* in;
    const char* out;
};

class CsvFieldTest : public ::testing::TestWithParam<CsvFieldCase> {};

// A comma, a double quote or a line feed puts the whole field in quotes, and a quote inside is
// doubled; a tab or an empty field passes unchanged. Amounts are affected too: $96.00 stays bare,
// while the thousands comma in $1,234.56 brings quotes.
TEST_P(CsvFieldTest, QuotesOnlyWhatWouldSplitTheLine)
{
    EXPECT_EQ(CsvField(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Fields, CsvFieldTest,
                         ::testing::Values(CsvFieldCase{"Archer", "Archer"}, CsvFieldCase{"", ""},
                                           CsvFieldCase{"$96.00", "$96.00"}, CsvFieldCase{"$1,234.56", "\"$1,234.56\""},
                                           CsvFieldCase{"Cole, Jr.", "\"Cole, Jr.\""},
                                           CsvFieldCase{"O\"Neil", "\"O\"\"Neil\""}, CsvFieldCase{"a\nb", "\"a\nb\""},
                                           CsvFieldCase{"Dan\tTab", "Dan\tTab"}));

TEST(ExportFilesTest, Windows1252KeepsItsOwnCharactersAndMarksTheRest)
{
    // The literal is split after \x80 because a hex escape takes every hex digit that follows, so
    // the 5 would otherwise become part of it.
    EXPECT_EQ(cp1252::Encode(QStringLiteral("Müller €5 – Ž")), QByteArray("M\xFCller \x80" "5 \x96 \x8E"));
    // The emoji is two UTF-16 units in a QString but must give a single question mark, so the
    // encoder has to work by code point.
    EXPECT_EQ(cp1252::Encode(QStringLiteral("Łukasz 😀")), QByteArray("?ukasz ?"));
    // A no-break space is a character of the code page, as names pasted from elsewhere carry it.
    EXPECT_EQ(cp1252::Encode(QStringLiteral("Ann\u00a0Lee \u00ff")), QByteArray("Ann\xA0Lee \xFF"));
}

struct CodePageCase {
    const char* name;
    ExportKind kind;
    ExportEmployee employee;
    // The expected characters in order of first appearance, separated by spaces; empty when the
    // file can hold everything. Upper and lower case count separately, as Đ and đ do.
    const char* missing;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter; without it
// the struct would be dumped as raw bytes.
void PrintTo(const CodePageCase& c, std::ostream* os)
{
    *os << c.name;
}

class CodePageTest : public ::testing::TestWithParam<CodePageCase> {};

// Only the fields the kind of file writes count, each character the code page lacks once.
TEST_P(CodePageTest, NamesTheCharactersTheFileWouldWriteAsQuestionMarks)
{
    EXPECT_EQ(CharactersTheFileCannotHold(GetParam().kind, GetParam().employee), QString::fromUtf8(GetParam().missing));
}

// The same surname is reported for CSV, ignored for IIF, which looks only at the QuickBooks name,
// and ignored when there is no export. In the IIF case ó is not listed, since the code page has
// it. A question mark typed in the name is an ordinary character, not a sign of loss.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodePageTest,
    ::testing::Values(
        CodePageCase{"CsvSerbian", ExportKind::Csv, {QStringLiteral("Đorđević"), QStringLiteral("Ana"), {}, {}, QStringLiteral("Ana")}, "Đ đ ć"},
        CodePageCase{"CsvPolishFirstName", ExportKind::Csv, {QStringLiteral("Nowak"), QStringLiteral("Łucja"), {}, {}, {}}, "Ł"},
        CodePageCase{"CsvWesternLettersFit", ExportKind::Csv,
                     {QStringLiteral("Müller-Ørsted"), QStringLiteral("José"), QStringLiteral("É"), QStringLiteral("123-45-6789"),
                      QStringLiteral("Žofie Šimková")},
                     ""},
        CodePageCase{"CsvQuestionMarkItself", ExportKind::Csv, {QStringLiteral("O'Neil?"), QStringLiteral("Ann"), {}, {}, {}}, ""},
        CodePageCase{"CsvCharacterOutsideTheBasicPlane", ExportKind::Csv, {QStringLiteral("Lee"), QStringLiteral("Ann 😀"), {}, {}, {}}, "😀"},
        CodePageCase{"IifQuickBooksNameOnly", ExportKind::Iif,
                     {QStringLiteral("Đorđević"), QStringLiteral("Ana"), {}, {}, QStringLiteral("Żółkiewski, Jan")}, "Ż ł"},
        CodePageCase{"IifWithoutQuickBooksName", ExportKind::Iif, {QStringLiteral("Đorđević"), {}, {}, {}, {}}, ""},
        CodePageCase{"NoExport", ExportKind::None, {QStringLiteral("Đorđević"), {}, {}, {}, {}}, ""}),
    [](const ::testing::TestParamInfo<CodePageCase>& info) { return std::string(info.param.name); });

TEST(ExportFilesTest, QuickBooksNoteListsTheItemsOfTheMethod)
{
    // Method 3 lists four items, none of them for overtime, while method 0 has five and methods 1
    // and 2 share one list that includes double overtime.
    EXPECT_EQ(QuickBooksNoteText(3), QStringLiteral("To successfully import Tempolark data\t \r\nQuickBooks must contain the following\r\n"
                                                    "payroll items:\r\n\r\n\tHourly Rate\r\n\tSick Hourly Rate\r\n"
                                                    "\tVacation Hourly Rate\r\n\tHoliday Hourly Rate\r\n"));
    EXPECT_EQ(PayrollItemsFor(0).size(), 5);
    EXPECT_TRUE(PayrollItemsFor(1).contains(QStringLiteral("Dbl Overtime Hourly Rate")));
    EXPECT_EQ(PayrollItemsFor(2), PayrollItemsFor(1));
}

TEST(ExportFilesTest, IifLinesNeedAQuickBooksNameAndHours)
{
    // Raw Currency units are ten-thousandths, so 5000 is the 0.50 overtime hours expected below.
    // The final 100 shows up in no IIF line.
    ExportDay day{QDate(2024, 1, 9), Currency::FromWhole(8), Currency::FromRaw(5000), Currency(), Currency(), Currency(),
                  Currency(), Currency::FromWhole(100)};
    EXPECT_TRUE(IifLines(ExportEmployee{QStringLiteral("A"), QStringLiteral("B"), {}, {}, {}}, day).isEmpty());
    // The carriage return and line feed are removed from the name because they would break the
    // line in two; the spaces around it are kept.
    EXPECT_EQ(IifLines(ExportEmployee{{}, {}, {}, {}, QStringLiteral(" Ann\r\n ")}, day),
              QStringLiteral("TIMEACT\t01/09/24\t\t Ann \t\tHourly Rate\t8.00\t\t\t0\r\n"
                             "TIMEACT\t01/09/24\t\t Ann \t\tOvertime Hourly Rate\t0.50\t\t\t0\r\n"));
    // Fourteen seconds of work are 0.0039 hours: written as "0.00", so no line.
    ExportDay seconds{QDate(2024, 1, 9), Currency::FromRaw(39), Currency::FromRaw(49), Currency(), Currency(), Currency(),
                      Currency::FromRaw(50), Currency()};
    // The line is dropped according to the rounded text, not the raw value: 49 units are 0.0049
    // and print as 0.00, while 50 are 0.0050, round up to 0.01 and get a line.
    EXPECT_EQ(IifLines(ExportEmployee{{}, {}, {}, {}, QStringLiteral("Ann")}, seconds),
              QStringLiteral("TIMEACT\t01/09/24\t\tAnn\t\tHoliday Hourly Rate\t0.01\t\t\t0\r\n"));
    // Negative hours suppress only their own item; the overtime of the same day is still written.
    day.Regular = -Currency::FromWhole(1);
    EXPECT_TRUE(IifLines(ExportEmployee{{}, {}, {}, {}, QStringLiteral("Ann")}, day).contains(QStringLiteral("Overtime")));
    // The leading tab matters: "Overtime Hourly Rate" also contains "Hourly Rate", and only the
    // tab ties the search to the regular item.
    EXPECT_FALSE(IifLines(ExportEmployee{{}, {}, {}, {}, QStringLiteral("Ann")}, day).contains(QStringLiteral("\tHourly Rate")));
}

TEST(ExportFilesTest, FileTakesItsNameOnlyWhenCommitted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tlExport.csv"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    {
        ExportFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write(QStringLiteral("new\r\n")));
        // Dropped without Commit: the old file stays and no temporary is left.
    }
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("old\r\n"));
    // Closed here because the same QFile is opened again after the commit, and opening an already
    // open QFile fails.
    kept.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);

    ExportFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write(QStringLiteral("new\r\n")));
    ASSERT_TRUE(file.Commit()) << file.Error().toStdString();
    // Read while the ExportFile is still alive, which shows that Commit itself puts the new
    // content in place, not the destructor.
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("new\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
}

// The system takes part of a write, then refuses the rest (a file-size limit stands in for a full
// disk): the writer goes on from where the system stopped, learns why it cannot, names that
// reason, and the cut file never takes the chosen name.
TEST(ExportFilesTest, WriteCutShortNamesTheSystemsReasonAndNeverTakesTheName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tlExport.csv"));
    ExportFile file;
    ASSERT_TRUE(file.Open(path));
    ASSERT_TRUE(file.Write(QString(100, QLatin1Char('a'))));
    bool written = true;
    {
        // The limit is confined to this block and the result carried out in a variable, so that
        // the checks run after the limit has gone out of scope.
        FileSizeLimit limit;
        // The first write used 100 bytes, so a cap of 150 leaves room for 50 of the next 100
        // before the system refuses.
        ASSERT_TRUE(limit.Cap(150));
        written = file.Write(QString(100, QLatin1Char('b')));
    }

    EXPECT_FALSE(written);
    EXPECT_EQ(file.Error(), QStringLiteral("File too large"));
    // A failed write is remembered: Commit refuses even though the limit no longer applies.
    EXPECT_FALSE(file.Commit());
    EXPECT_FALSE(QFileInfo::exists(path));
    file.Discard();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

// The system takes a write in part and the rest at the next call, as a pipe or a network file
// system may: every byte reaches the file once and in order, and the write is reported whole.
TEST(ExportFilesTest, WriteTheSystemTakesInPartThenWholeGoesOnFromWhereItStopped)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tlExport.csv"));
    ExportFileIo io = SystemFileIo();
    // Copied before io.Write is replaced; calling io.Write from inside the lambda would call the
    // lambda itself.
    const auto system = io.Write;
    std::vector<std::size_t> asked;
    io.Write = [&](int fd, const void* data, std::size_t size) {
        asked.push_back(size);
        // Only the first call is cut, to 7 bytes at most; later calls pass through whole.
        return system(fd, data, asked.size() == 1 ? std::min<std::size_t>(size, 7) : size);
    };
    ExportFile file(io);
    ASSERT_TRUE(file.Open(path));
    const QString text = QStringLiteral("Archer, Ann, , 123-45-6789, 8.00, 0.00, $100.00\r\nBaker, Bob, J, , 0.00, 0.00, $0.00\r\n");
    EXPECT_TRUE(file.Write(text));
    ASSERT_TRUE(file.Commit()) << file.Error().toStdString();
    // The text is plain ASCII, so its length equals its byte count: 85 bytes are asked for first,
    // then the remaining 78. A third call, or a repeat of the full size, would fail here.
    EXPECT_EQ(asked, (std::vector<std::size_t>{static_cast<std::size_t>(text.size()), static_cast<std::size_t>(text.size() - 7)}));
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), text.toLatin1());
}

}

namespace {

// Before the close commits the whole file takes its pending name, which says what it stands for; a
// run that then closes nothing removes it, and one that closes puts it in place under the chosen name.
TEST(ExportFilesTest, PendingNameHoldsTheWholeFileUntilPutInPlaceOrDiscarded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tlExport.csv"));
    const QString pending = PendingExportName(path, QDate(2024, 1, 13), QStringLiteral("00112233445566ff"));
    EXPECT_EQ(QFileInfo(pending).fileName(), QStringLiteral("tlExport.csv.pending-close-2024-01-13-00112233445566ff"));
    const auto parts = ParsePendingExportName(pending);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->Path, path);
    EXPECT_EQ(parts->LastDay, QDate(2024, 1, 13));
    EXPECT_EQ(parts->Mark, QStringLiteral("00112233445566ff"));
    // Each name breaks the pattern in one way: no suffix, a date that does not exist (February
    // 30), a mark of four characters where the accepted one has sixteen, and an unrelated suffix.
    for (const char* other : {"tlExport.csv", "tlExport.csv.pending-close-2024-02-30-00112233445566ff",
                              "tlExport.csv.pending-close-2024-01-13-0011", "tlExport.csv.Ab12Cd"})
        EXPECT_FALSE(ParsePendingExportName(dir.filePath(QString::fromLatin1(other)))) << other;

    // The discarded round has to run first, since it leaves the folder empty; a finished
    // tlExport.csv left by the other round would break the listing check below.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed" : "nothing closed");
        ExportFile file;
        ASSERT_TRUE(file.Open(path));
        ASSERT_TRUE(file.Write(QStringLiteral("line\r\n")));
        // Sync comes before the pending name is taken, so the lines have been sent to the disk
        // before a name vouches for them.
        ASSERT_TRUE(file.Sync()) << file.Error().toStdString();
        ASSERT_TRUE(file.TakePendingName(pending)) << file.Error().toStdString();
        // One entry means the temporary was renamed, not copied, and that the chosen name does not
        // exist yet.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QFileInfo(pending).fileName()});
        QFile taken(pending);
        ASSERT_TRUE(taken.open(QIODevice::ReadOnly));
        EXPECT_EQ(taken.readAll(), QByteArray("line\r\n"));
        if (closed) {
            ASSERT_TRUE(file.PutInPlace()) << file.Error().toStdString();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("tlExport.csv")});
        } else {
            // Discard still owns the file after the rename and removes it under its pending name.
            file.Discard();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
        }
    }
}

}
