/*
 * Exercises the employee import from tab-separated list files, from raw bytes to stored rows. The
 * parse tests build small files in memory and check how ParseEmployeeList recognises the encoding,
 * accepts or refuses the header, finds columns by heading, cleans and cuts values, and counts the
 * lines it skips. The store tests pass the parsed employees on to StoreImportedEmployees, which
 * updates a known social security number or adds a new one, all or nothing. Line numbers run
 * through both stages, counted from 1 at the top of the file, so the helpers that build header
 * lines fix the numbers the tests expect.
 */
#include "ClockDbTest.h"

#include "platform/ado/Connection.h"
#include "platform/format/Cp1252.h"
#include "timeclock/employees/EmployeeImport.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Every line, the last one included, ends in CR LF, and the bytes are UTF-8 without a mark.
QByteArray Iif(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

const QString HdrHead = QStringLiteral("!HDR\tPROD\tVER\tREL\tIIFVER\tDATE\tTIME");
QString Hdr(const QString& prod, const QString& ver, const QString& rel, const QString& iif = QStringLiteral("1"))
{
    // The arg overload taking several strings fills all the places in one pass, so a percent sign
    // inside a value is not taken for another place.
    return QStringLiteral("HDR\t%1\t%2\t%3\t%4\t12/01/26\t1700000000").arg(prod, ver, rel, iif);
}
const QString Pro15R9 = Hdr(QStringLiteral("QuickBooks Pro"), QStringLiteral("Version 15.0D"), QStringLiteral("Release R9P"));
// Emp below fills these columns in exactly this order, with fixed text for those the tests don't
// vary. Change the two together, or values land under the wrong heading.
const QString EmpHead = QStringLiteral("!EMP\tNAME\tREFNUM\tTIMESTAMP\tINIT\tADDR1\tSSNO\tPHONE1\tFIRSTNAME\tMIDINIT\tLASTNAME");
QString Emp(const QString& name, const QString& ssn, const QString& phone, const QString& first, const QString& mi,
            const QString& last)
{
    return QStringLiteral("EMP\t%1\t7\t933\t\t1 Main St\t%2\t%3\t%4\t%5\t%6").arg(name, ssn, phone, first, mi, last);
}

struct HeaderCase {
    const char* label;
    QString prod, ver, rel, iif;
    bool refused;
};

// gtest prints a failing parameter through this operator; without it the message would show the
// struct's raw bytes.
std::ostream& operator<<(std::ostream& os, const HeaderCase& c) { return os << c.label; }

class ImportHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ImportHeaderTest, AcceptsOnlyTheKnownProductsVersionsAndReleases)
{
    const HeaderCase& c = GetParam();
    const ImportFile file = ParseEmployeeList(
        Iif({HdrHead, Hdr(c.prod, c.ver, c.rel, c.iif), EmpHead, Emp("Lee, Ann", "123-45-6789", "555-1234", "Ann", "Q", "Lee")}));
    EXPECT_EQ(file.Refused, c.refused);
    if (c.refused) {
        // The number is that of the HDR line holding the values, which comes second, after the
        // !HDR line with the headings.
        EXPECT_EQ(file.RefusedLine, 2);
        EXPECT_TRUE(file.Employees.empty());
    } else {
        ASSERT_EQ(file.Employees.size(), 1u);
    }
}

// Each refused row departs from the accepted combinations in one respect, and the last shows that
// the comparison is case-sensitive. The labels become part of the test names here, so they must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Headers, ImportHeaderTest,
    ::testing::Values(
        HeaderCase{"Pro15R9", "QuickBooks Pro", "Version 15.0D", "Release R9P", "1", false},
        HeaderCase{"Premier13R3", "QuickBooks Premier", "Version 13.0D", "Release R3P", "1", false},
        HeaderCase{"PremierOtherVersion", "QuickBooks Premier", "Version 16.0D", "Release R9P", "1", true},
        HeaderCase{"OtherProduct", "QuickBooks Online", "Version 15.0D", "Release R9P", "1", true},
        HeaderCase{"OtherRelease", "QuickBooks Pro", "Version 15.0D", "Release R1P", "1", true},
        HeaderCase{"OtherIifVersion", "QuickBooks Pro", "Version 15.0D", "Release R9P", "2", true},
        HeaderCase{"CaseMatters", "quickbooks pro", "Version 15.0D", "Release R9P", "1", true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EmployeeImportParse, FileWithoutHeaderIsRefusedAtItsFirstNamedEmployee)
{
    const ImportFile file = ParseEmployeeList(
        Iif({QStringLiteral("!EMP\tSSNO\tNAME"), QStringLiteral("EMP\t\t"), QStringLiteral("EMP\t111-11-1111\tAnn Lee")}));
    EXPECT_TRUE(file.Refused);
    EXPECT_EQ(file.RefusedLine, 2);
}

TEST(EmployeeImportParse, ColumnsAreFoundByTheirHeadingInAnyOrder)
{
    // Lines that don't start with EMP are passed over, including a heading line of another kind
    // after the employees. The number arrives with spaces around it and must come out trimmed.
    const ImportFile file = ParseEmployeeList(Iif({
        HdrHead, Pro15R9,
        QStringLiteral("!EMP\tLASTNAME\tPHONE1\tMIDINIT\tSSNO\tFIRSTNAME\tNAME"),
        QStringLiteral("EMP\tO'Hara\t555-0001\tJo\t 222-33-4444 \tKim\tKim O'Hara"),
        QStringLiteral("!OTHER\tX"),
        QStringLiteral("CUST\tnot an employee"),
    }));
    ASSERT_FALSE(file.Refused);
    ASSERT_EQ(file.Employees.size(), 1u);
    const ImportedEmployee& e = file.Employees.front();
    EXPECT_EQ(e.LastName, QStringLiteral("O'Hara"));
    EXPECT_EQ(e.FirstName, QStringLiteral("Kim"));
    // "Jo" is cut to its first letter.
    EXPECT_EQ(e.MI, QStringLiteral("J"));
    EXPECT_EQ(e.SocSecNum, QStringLiteral("222-33-4444"));
    EXPECT_EQ(e.Phone, QStringLiteral("555-0001"));
    EXPECT_EQ(e.QbName, QStringLiteral("Kim O'Hara"));
    EXPECT_EQ(e.Line, 4);
}

TEST(EmployeeImportParse, LinesWithoutASocialSecurityNumberAreSkippedAndCounted)
{
    // Four ways to have no number: an empty field, spaces only, text without a digit, and a line
    // that ends before the number's column is reached. The short line must not lead to a read past
    // its last field.
    const ImportFile file = ParseEmployeeList(Iif({
        HdrHead, Pro15R9, EmpHead,
        Emp("A", "", "1", "A", "", "A"),
        Emp("B", "  ", "1", "B", "", "B"),
        Emp("C", "n/a", "1", "C", "", "C"),
        QStringLiteral("EMP\tTooShort\t7"),
        Emp("D", "333224444", "1", "D", "", "D"),
    }));
    EXPECT_EQ(file.SkippedWithoutSsn, 4);
    ASSERT_EQ(file.Employees.size(), 1u);
    EXPECT_EQ(file.Employees.front().QbName, QStringLiteral("D"));
}

// field is the name as it stands in the file, stored what the parser must make of it for that
// release.
struct NameCase {
    const char* label;
    QString release;
    QString field;
    QString stored;
};

std::ostream& operator<<(std::ostream& os, const NameCase& c) { return os << c.label; }

class ImportNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ImportNameTest, ReleaseR7PLosesOnlyEnclosingQuotes)
{
    const NameCase& c = GetParam();
    const ImportFile file = ParseEmployeeList(Iif({HdrHead, Hdr(QStringLiteral("QuickBooks Pro"), QStringLiteral("Version 13.0D"), c.release),
                                                   EmpHead, Emp(c.field, "123456789", "", "", "", "")}));
    ASSERT_EQ(file.Employees.size(), 1u);
    EXPECT_EQ(file.Employees.front().QbName, c.stored);
}

// Quotes go only as a pair around the whole name, and only for R7P. The single quote character is
// the first and last character at once; it must not be taken for a pair, or the name would be cut
// to a negative length.
INSTANTIATE_TEST_SUITE_P(
    Names, ImportNameTest,
    ::testing::Values(NameCase{"R7PQuoted", "Release R7P", "\"Nash, Ed\"", "Nash, Ed"},
                      NameCase{"R7PUnquoted", "Release R7P", "Ed Nash", "Ed Nash"},
                      NameCase{"R7POneQuote", "Release R7P", "\"Ed Nash", "\"Ed Nash"},
                      NameCase{"R7PSingleCharacter", "Release R7P", "\"", "\""},
                      NameCase{"R8PKeepsQuotes", "Release R8P", "\"Nash, Ed\"", "\"Nash, Ed\""}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(EmployeeImportParse, ValuesLoseControlCharactersAndAreCutToTheirColumns)
{
    EmployeeColumnLengths lengths;
    lengths.LastName = 5;
    const ImportFile file = ParseEmployeeList(Iif({
                                                  HdrHead, Pro15R9, EmpHead,
                                                  Emp("Ann\rLee", "111-22-3333", "555\x01", "Ann", "'Q", "Lee"),
                                                  Emp("Bo", "111-22-4444", "", "Bo", "Xyz", "Bartholomew"),
                                              }),
                                              lengths);
    ASSERT_EQ(file.Employees.size(), 2u);
    const ImportedEmployee& ann = file.Employees[0];
    EXPECT_EQ(ann.QbName, QStringLiteral("AnnLee"));
    EXPECT_EQ(ann.Phone, QStringLiteral("555"));
    EXPECT_EQ(ann.MI, QStringLiteral("'"));
    // Cutting the middle name to one character is not reported as shortening; only Bo's last name,
    // cut from 11 characters to the 5 set above, raises the flag.
    EXPECT_FALSE(ann.Shortened);
    const ImportedEmployee& bo = file.Employees[1];
    EXPECT_EQ(bo.MI, QStringLiteral("X"));
    EXPECT_EQ(bo.LastName, QStringLiteral("Barth"));
    EXPECT_TRUE(bo.Shortened);
}

TEST(EmployeeImportParse, ReadsWindows1252AndUtf8WithOrWithoutByteOrderMark)
{
    const QString name = QStringLiteral("Ren\u00e9e \u20ac");
    const QByteArray head = Iif({HdrHead, Pro15R9, EmpHead});
    const QString line = Emp(name, "1", "", name, "", "") + QStringLiteral("\r\n");
    // In Windows-1252 the accented letter is the byte E9 followed by a plain "e", which is not
    // valid UTF-8, so the unmarked file can be told apart. The euro sign, byte 80 there, also
    // tells Windows-1252 from Latin-1.
    for (const QByteArray& bytes : {head + cp1252::Encode(line), head + line.toUtf8(), QByteArray("\xEF\xBB\xBF") + head + line.toUtf8()}) {
        const ImportFile file = ParseEmployeeList(bytes);
        ASSERT_EQ(file.Employees.size(), 1u);
        EXPECT_EQ(file.Employees.front().FirstName, name);
    }
}

TEST(EmployeeImportParse, ReadsUtf16WithItsByteOrderMarkAndLinesEndedByCarriageReturnAlone)
{
    const QString name = QStringLiteral("Ren\u00e9e");
    // There is no line end after the last employee, who must be read all the same.
    const QString text = QStringList{HdrHead, Pro15R9, EmpHead, Emp(name, "111-22-3333", "", name, "", "Lee")}.join(QStringLiteral("\r\n"));
    QByteArray le("\xFF\xFE");
    QByteArray be("\xFE\xFF");
    // Splitting each unit by shifts gives both byte orders whatever the order of the machine
    // running the test.
    for (const QChar ch : text) {
        const char lo = static_cast<char>(ch.unicode() & 0xFF);
        const char hi = static_cast<char>(ch.unicode() >> 8);
        le.append(lo).append(hi);
        be.append(hi).append(lo);
    }
    QString crOnly = text;
    crOnly.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    for (const QByteArray& bytes : {le, be, crOnly.toUtf8(), cp1252::Encode(crOnly)}) {
        const ImportFile file = ParseEmployeeList(bytes);
        EXPECT_FALSE(file.Refused);
        ASSERT_EQ(file.Employees.size(), 1u);
        EXPECT_EQ(file.Employees.front().FirstName, name);
        EXPECT_EQ(file.Employees.front().LastName, QStringLiteral("Lee"));
    }
}

TEST(EmployeeImportParse, Utf8WithADamagedByteIsNotReadAsWindows1252)
{
    const QByteArray head = Iif({HdrHead, Pro15R9, EmpHead});
    // The literal is broken before the "e" because a hex escape takes in every hex digit that
    // follows it. One valid sequence, C3 A9, marks the file as UTF-8, so the lone 92 on the same
    // line is damage and not a Windows-1252 apostrophe.
    const QByteArray line = "EMP\tRen\xC3\xA9" "e\t7\t933\t\t1 Main St\t111-22-3333\t\tRen\xC3\xA9" "e\t\tLee\x92\r\n";
    const ImportFile damaged = ParseEmployeeList(head + line);
    EXPECT_EQ(damaged.DamagedEncoding, QStringLiteral("UTF-8"));
    EXPECT_EQ(damaged.DamagedLine, 4);
    EXPECT_TRUE(damaged.Employees.empty());
    // A Windows-1252 file whose accented letters make no UTF-8 sequence is read as it is.
    const ImportFile plain = ParseEmployeeList(head + "EMP\tRen\xE9" "e\t7\t933\t\t1 Main St\t111-22-3333\t\tRen\xE9" "e\t\tLee\x92\r\n");
    EXPECT_EQ(plain.DamagedLine, 0);
    ASSERT_EQ(plain.Employees.size(), 1u);
    EXPECT_EQ(plain.Employees.front().LastName, QStringLiteral("Lee\u2019"));
}

// Writes each QChar as it is, so half of a surrogate pair reaches the parser unchanged; an encoder
// might replace it, and the damaged cases below need it.
QByteArray Utf16(const QString& text, bool littleEndian)
{
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar ch : text) {
        const char lo = static_cast<char>(ch.unicode() & 0xFF);
        const char hi = static_cast<char>(ch.unicode() >> 8);
        bytes.append(littleEndian ? lo : hi).append(littleEndian ? hi : lo);
    }
    return bytes;
}

// encoding is the name the parser must report, and line the first line that breaks it.
struct DamagedCase {
    const char* label;
    QByteArray bytes;
    const char* encoding;
    int line;
};

std::ostream& operator<<(std::ostream& os, const DamagedCase& c) { return os << c.label; }

class DamagedImportTest : public ::testing::TestWithParam<DamagedCase> {};

// A file whose mark says what it is, or whose characters show it, and that breaks that encoding
// on some line is refused, naming the line: no employee of it is read, none with a name garbled.
TEST_P(DamagedImportTest, IsRefusedNamingTheFirstDamagedLine)
{
    const DamagedCase& c = GetParam();
    const ImportFile file = ParseEmployeeList(c.bytes);
    EXPECT_EQ(file.DamagedEncoding, QString::fromLatin1(c.encoding));
    EXPECT_EQ(file.DamagedLine, c.line);
    // Whole employees before the damaged line are withheld too, so no part of a damaged file can
    // be stored.
    EXPECT_TRUE(file.Employees.empty());
}

const QString Head = QStringList{HdrHead, Pro15R9, EmpHead}.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
const QString Ann = Emp("Ann", "111-22-3333", "", "Ann", "", "Lee") + QStringLiteral("\r\n");
const QString Bo = Emp("Bo", "111-22-4444", "", "Bo", "", "Cole") + QStringLiteral("\r\n");
const QByteArray Mark = "\xEF\xBB\xBF";

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedImportTest,
    ::testing::Values(
        DamagedCase{"UTF-8 mark, a byte that is no UTF-8 on line 5",
                    Mark + (Head + Ann).toUtf8() + "EMP\tB\xFF\t7\t933\t\t1 Main St\t111-22-4444\t\tB\xFF\t\tCole\r\n", "UTF-8", 5},
        DamagedCase{"UTF-8 mark, a Windows-1252 letter on line 4",
                    Mark + Head.toUtf8() + "EMP\tRen\xE9" "e\t7\t933\t\t1 Main St\t111-22-3333\t\tRen\xE9" "e\t\tLee\r\n", "UTF-8", 4},
        DamagedCase{"UTF-8 mark, a sequence cut short on line 5", Mark + (Head + Ann).toUtf8() + "EMP\tB\xC3", "UTF-8", 5},
        DamagedCase{"UTF-16LE, half a character on line 5",
                    Utf16(Head + Ann + QStringLiteral("EMP\tB") + QChar(0xD800) + QStringLiteral("x\r\n"), true), "UTF-16", 5},
        DamagedCase{"UTF-16BE, the second half alone on line 4",
                    Utf16(Head + QStringLiteral("EMP\tB") + QChar(0xDC00) + QStringLiteral("\r\n") + Bo, false), "UTF-16", 4},
        DamagedCase{"UTF-16LE, a byte left alone after the last line", Utf16(Head + Ann + Bo, true) + "x", "UTF-16", 6}));

// The same files whole are read.
TEST(EmployeeImportParse, MarkedFilesThatKeepToTheirEncodingAreRead)
{
    const QString bo = Emp("B\u00f6", "111-22-4444", "", "B\u00f6", "", "Cole") + QStringLiteral("\r\n");
    for (const QByteArray& bytes : {Mark + (Head + Ann + bo).toUtf8(), Utf16(Head + Ann + bo, true), Utf16(Head + Ann + bo, false)}) {
        const ImportFile file = ParseEmployeeList(bytes);
        // Zero stands for no damage, since real lines start at 1.
        EXPECT_EQ(file.DamagedLine, 0);
        ASSERT_EQ(file.Employees.size(), 2u);
        EXPECT_EQ(file.Employees[1].FirstName, QStringLiteral("B\u00f6"));
    }
}

TEST(EmployeeImportParse, NumberLongerThanItsColumnSkipsTheLineInsteadOfCuttingIt)
{
    // The column takes 11 characters. Cut to that, the numbers of B and C would both become "SSN
    // 987-65-" and two people would be stored as one, so such lines are skipped and counted apart
    // from those without a number.
    const ImportFile file = ParseEmployeeList(Iif({
        HdrHead, Pro15R9, EmpHead,
        Emp("A", "123-45-67890", "", "A", "", "A"),
        Emp("B", "SSN 987-65-4321", "", "B", "", "B"),
        Emp("C", "SSN 987-65-1111", "", "C", "", "C"),
        Emp("D", "987-65-1111", "", "D", "", "D"),
    }));
    EXPECT_EQ(file.SkippedSsnTooLong, 3);
    ASSERT_EQ(file.Employees.size(), 1u);
    EXPECT_EQ(file.Employees.front().SocSecNum, QStringLiteral("987-65-1111"));
}

TEST(Cp1252, EncodesWhatItHasAndQuestionMarksTheRest)
{
    // The two question marks stand for two characters: the last one is a surrogate pair of two
    // QChars but gives a single mark.
    EXPECT_EQ(cp1252::Encode(QStringLiteral("caf\u00e9 \u20ac\u2019 \u4e2d\U0001F600")), QByteArray("caf\xe9 \x80\x92 ??"));
    EXPECT_EQ(cp1252::Decode(QByteArray("caf\xe9 \x80\x92")), QStringLiteral("caf\u00e9 \u20ac\u2019"));
}

class EmployeeImportStoreTest : public ClockDbTest {
protected:
    ImportOutcome Import(const QStringList& empLines)
    {
        QStringList lines = {HdrHead, Pro15R9, EmpHead};
        lines += empLines;
        const ImportFile file = ParseEmployeeList(Iif(lines), ReadEmployeeColumnLengths(*p.VmAdoCn));
        EXPECT_FALSE(file.Refused);
        return StoreImportedEmployees(*p.VmAdoCn, file.Employees);
    }
    // Gives one string per employee, fields joined by a bar and nulls shown as <null>, in order of
    // id. Rows with an id of zero or less, or without a number, are left out so that they can't
    // upset the comparisons.
    QStringList Staff()
    {
        return Rows(QStringLiteral("SELECT FirstName, MI, LastName, Phone, SocSecNum, QbName, Wage, VacationHrsAvailable, "
                                   "SickHrsAvailable, HrsPerDay, EmpPwd FROM Employees WHERE EmployeeId > 0 "
                                   "AND SocSecNum IS NOT NULL ORDER BY EmployeeId"));
    }
};

TEST_F(EmployeeImportStoreTest, KnownNumberIsUpdatedInAnyFormAndKeepsWageBalancesAndPassword)
{
    Sql(QStringLiteral("INSERT INTO Employees (FirstName, MI, LastName, Phone, SocSecNum, QbName, Wage, VacationHrsAvailable, "
                       "SickHrsAvailable, HrsPerDay, EmpPwd) VALUES ('Old', 'O', 'Name', '1', '123-45-6789', 'Old', 15.5, 40, 12, 7.5, 'pw')"));
    const ImportOutcome outcome = Import({Emp("Lee, Ann", "123456789", "555-9999", "Ann", "Q", "Lee")});
    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(outcome.Updated, 1);
    EXPECT_EQ(outcome.Added, 0);
    // The numbers are matched without regard to hyphens, and the stored form stays as it was.
    // Names and phone are replaced, while wage, balances, hours per day and password are not
    // touched.
    EXPECT_EQ(Staff(), QStringList({"Ann|Q|Lee|555-9999|123-45-6789|Lee, Ann|15.5|40|12|7.5|pw"}));
}

TEST_F(EmployeeImportStoreTest, NewNumberIsAddedWithWageZeroAndASecondLineOfItUpdatesIt)
{
    const ImportOutcome outcome = Import({Emp("Nash", "987-65-4321", "1", "Ed", "", "Nash"),
                                          Emp("Nash, Edward", "987 65 4321", "2", "Edward", "T", "Nash")});
    // The second line must find the row that the first added in the same run, although it writes
    // the number with spaces. Processed counts lines, not people: 2 = 1 added + 1 updated.
    ASSERT_TRUE(outcome.Ok) << outcome.Error.toStdString();
    EXPECT_EQ(outcome.Processed, 2);
    EXPECT_EQ(outcome.Added, 1);
    EXPECT_EQ(outcome.Updated, 1);
    EXPECT_EQ(Staff(), QStringList({"Edward|T|Nash|2|987-65-4321|Nash, Edward|0|<null>|<null>|<null>|<null>"}));
}

TEST_F(EmployeeImportStoreTest, NamesWithTabOrCarriageReturnOrApostropheAreStoredClean)
{
    ASSERT_TRUE(Import({QStringLiteral("EMP\tO'Neil\t7\t933\t\t\t111-11-1111\t\tSe\rán\t\tO'Neil")}).Ok);
    // The empty phone and middle name are stored as empty text, not as null, while columns the
    // import doesn't supply remain null.
    EXPECT_EQ(Staff(), QStringList({"Seán||O'Neil||111-11-1111|O'Neil|0|<null>|<null>|<null>|<null>"}));
}

TEST_F(EmployeeImportStoreTest, FailureOnAnyLineStoresNothingAndNamesTheLine)
{
    // The trigger refuses the second of three employees, after the first has already been
    // inserted.
    Sql(QStringLiteral("CREATE TRIGGER NoBoom BEFORE INSERT ON Employees WHEN NEW.LastName = 'Boom' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const ImportOutcome outcome = Import({Emp("A", "111-11-1111", "", "A", "", "Able"),
                                          Emp("B", "222-22-2222", "", "B", "", "Boom"),
                                          Emp("C", "333-33-3333", "", "C", "", "Cole")});
    EXPECT_FALSE(outcome.Ok);
    EXPECT_EQ(outcome.FailedLine, 5);
    EXPECT_EQ(outcome.Processed, 0);
    EXPECT_TRUE(Staff().isEmpty());
    EXPECT_FALSE(p.VmAdoCn->InTransaction());
}

TEST_F(EmployeeImportStoreTest, ColumnLengthsComeFromTheDatabase)
{
    const EmployeeColumnLengths lengths = ReadEmployeeColumnLengths(*p.VmAdoCn);
    EXPECT_EQ(lengths.LastName, 50);
    // The column has room for five characters, yet the parser keeps only one letter of a middle
    // name, so this length doesn't widen it.
    EXPECT_EQ(lengths.MI, 5);
    EXPECT_EQ(lengths.Phone, 25);
    EXPECT_EQ(lengths.SocSecNum, 11);
}

} // namespace
