#include "ClockDbTest.h"

#include "platform/ado/DataControl.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/employees/EmployeeAdmin.h"

#include <QLocale>

namespace {

// Names as a business of many has them, stored in no order; the lists order them as a reader of
// the machine's language does.
class ReadingOrderTest : public ClockDbTest {
protected:
    ReadingOrderTest()
    {
        for (const auto& [last, first] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Żółkiewski", "Jan"}, {"Zimmer", "Anna"}, {"Østergaard", "Søren"}, {"Ó Súilleabháin", "Aoife"},
                 {"Owens", "Mary"}, {"Đorđević", "Milan"}, {"Dunn", "Pat"}, {"Baker", "Oluwaseun"}, {"Baker", "Ängelika"},
                 {"Àlvarez", "Rosa"}, {"adams", "carl"}, {"Adler", "Ruth"}}) {
            const qint64 id = AddEmployee(QString::fromUtf8(last), QString::fromUtf8(first));
            Sql(QStringLiteral("INSERT INTO TimeClock (EmployeeId, SessionType, TimeIn, Posted) VALUES (?, 'HoursWorked', '2024-03-13 07:00:00', 0)"),
                {id});
        }
    }

    ~ReadingOrderTest() override { QLocale::setDefault(QLocale::c()); }

    // Opens the database again as a machine set to `locale` does.
    void ReopenIn(const QLocale& locale)
    {
        QLocale::setDefault(locale);
        p.VmAdoCn->Close();
        ASSERT_TRUE(p.VmAdoCn->Open(path));
    }

    static QStringList Names(const std::optional<ListRows>& rows)
    {
        QStringList names;
        EXPECT_TRUE(rows.has_value());
        for (const ListRow& row : rows.value_or(ListRows{}))
            names << row[ListColName].trimmed();
        if (!names.isEmpty())
            names.removeLast(); // the toggle row
        return names;
    }

    QStringList EmployeeTableLastNames()
    {
        ado::DataControl table;
        table.SetConnection(p.VmAdoCn.get());
        table.SetRecordSource(EmployeeAdminSource);
        EXPECT_TRUE(table.Refresh());
        QStringList names;
        for (int row = 0; row < table.rowCount(); ++row)
            names << table.Value(row, QStringLiteral("LastName")).toString();
        return names;
    }

    // Each accent with its letter, case ignored: the order of a reader of English, and of a
    // machine that names no language.
    const QStringList Readers = {QStringLiteral("adams, carl"),          QStringLiteral("Adler, Ruth"),
                                 QStringLiteral("Àlvarez, Rosa"),        QStringLiteral("Baker, Ängelika"),
                                 QStringLiteral("Baker, Oluwaseun"),     QStringLiteral("Đorđević, Milan"),
                                 QStringLiteral("Dunn, Pat"),            QStringLiteral("Ó Súilleabháin, Aoife"),
                                 QStringLiteral("Østergaard, Søren"),    QStringLiteral("Owens, Mary"),
                                 QStringLiteral("Zimmer, Anna"),         QStringLiteral("Żółkiewski, Jan")};

    // Lists compared as one readable line each.
    static std::string Line(const QStringList& names) { return names.join(QStringLiteral("; ")).toStdString(); }

    static QStringList LastNames(const QStringList& names)
    {
        QStringList last;
        for (const QString& name : names)
            last << name.section(QStringLiteral(", "), 0, 0);
        return last;
    }
};

TEST_F(ReadingOrderTest, TheEmployeeListOrdersAccentedNamesWithTheirLetter)
{
    EXPECT_EQ(Line(Names(EmployeeListRows(*p.VmAdoCn))), Line(Readers));
}

TEST_F(ReadingOrderTest, ThePunchedInListOrdersAccentedNamesWithTheirLetter)
{
    EXPECT_EQ(Line(Names(PunchedInListRows(*p.VmAdoCn))), Line(Readers));
}

TEST_F(ReadingOrderTest, TheEmployeeTableOrdersAccentedNamesWithTheirLetter)
{
    EXPECT_EQ(Line(EmployeeTableLastNames()), Line(LastNames(Readers)));
}

TEST_F(ReadingOrderTest, AMachineInEnglishReadsTheSameOrder)
{
    ReopenIn(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(Line(Names(EmployeeListRows(*p.VmAdoCn))), Line(Readers));
}

TEST_F(ReadingOrderTest, AMachineInSwedishReadsItsOwnLettersAfterZ)
{
    ReopenIn(QLocale(QLocale::Swedish, QLocale::Sweden));
    const QStringList names = Names(EmployeeListRows(*p.VmAdoCn));
    // Å, Ä and Ö are letters of their own after Z to a Swedish reader; Ø is read as Ö.
    EXPECT_LT(names.indexOf(QStringLiteral("Baker, Oluwaseun")), names.indexOf(QStringLiteral("Baker, Ängelika")));
    EXPECT_LT(names.indexOf(QStringLiteral("Żółkiewski, Jan")), names.indexOf(QStringLiteral("Østergaard, Søren")));
    EXPECT_LT(names.indexOf(QStringLiteral("adams, carl")), names.indexOf(QStringLiteral("Àlvarez, Rosa")));
}

} // namespace
