#include "MainWindowTest.h"

#include "platform/ado/Connection.h"
#include "platform/widgets/DataGrid.h"
#include "timeclock/clock/EmployeeList.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

// A compaction or restore of the Utility Panel puts another file under the database's name while the
// window shows data read from the one before. Once the clock has opened the file under the name (its
// next write does), the window shows what that file holds, and nothing typed is lost.

namespace {

const QString Fixture = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) VALUES (1, 'Doe', 'Jane', 'Q', 20), (2, 'Roe', 'Rick', '', 18);"
    "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 1, 'HoursWorked', '2026-03-02 08:00:00', '2026-03-02 16:00:00', 8, 0),"
    "(2, 2, 'HoursWorked', '2026-03-03 08:00:00', '2026-03-03 16:00:00', 8, 0);");

bool RunOn(const QString& file, const QString& sql)
{
    ado::Connection cn;
    if (!cn.Open(file))
        return false;
    for (const QString& statement : sql.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty() && !cn.Execute(statement))
            return false;
    }
    return true;
}

class ReopenedDatabaseWindowTest : public MainWindowTest {
protected:
    QString Db() const { return p.DbFilePath; }

    // What a compaction or a restore does to the name: a copy of the database as it is now, changed by
    // `sql`, renamed over it, the file before kept as tlDbOld.mdb.
    void ReplaceDatabase(const QString& sql)
    {
        const QString fresh = folder.FilePath(QStringLiteral("tlDbNew.mdb"));
        const QString old = folder.FilePath(QStringLiteral("tlDbOld.mdb"));
        QFile::remove(fresh);
        QFile::remove(old);
        ASSERT_TRUE(QFile::copy(Db(), fresh));
        ASSERT_TRUE(RunOn(fresh, sql));
        ASSERT_TRUE(QFile::rename(Db(), old));
        ASSERT_TRUE(QFile::rename(fresh, Db()));
    }

    void Choose(frmTimeClock& w, qint64 id)
    {
        DialogScript quiet;
        const int row = ListRowOf(w, id);
        ASSERT_GE(row, 0);
        w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(row, ListColName));
        w.grdEmployees_ButtonClick(row, ListColName);
        ASSERT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(id));
    }

    // A write of the clock's own: it meets the replaced file and opens the one under the name.
    void WriteSomething()
    {
        ASSERT_TRUE(p.VmAdoCn->Execute(QStringLiteral("UPDATE Employees SET Wage = Wage WHERE EmployeeId = 0")))
            << p.VmAdoCn->LastError().Description.toStdString();
        QCoreApplication::processEvents();
    }

    static int RowOfKey(frmTimeClock& w, qint64 TrxId)
    {
        for (int row = 0; row < w.Adodc1.rowCount(); ++row) {
            if (w.Adodc1.Key(row).toLongLong() == TrxId)
                return row;
        }
        return -1;
    }

    // Unlocks the card and types into the TimeOut cell of the row, leaving the cell open.
    void TypeTimeOut(frmTimeClock& w, qint64 TrxId, const QString& typed)
    {
        {
            DialogScript quiet;
            w.TimeCardUnLock();
        }
        ASSERT_FALSE(w.TimeCardLocked);
        const int row = RowOfKey(w, TrxId);
        ASSERT_GE(row, 0);
        const QModelIndex cell = w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("TimeOut")));
        QTableView* view = w.grdTimeCard->View();
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, typed);
    }

    // What the file under the name holds, read on a connection of its own (the clock's may still be on
    // the file renamed away).
    QString UnderTheName(const QString& sql)
    {
        ado::Connection cn;
        ado::ResultRows rows;
        EXPECT_TRUE(cn.Open(Db()) && cn.Run(sql, {}, 0, &rows)) << sql.toStdString();
        return rows.Rows.isEmpty() ? QString() : rows.Rows.first().value(0).toString();
    }

    static bool CardHolds(frmTimeClock& w, qint64 TrxId) { return RowOfKey(w, TrxId) >= 0; }

    static bool ListNames(frmTimeClock& w, const QString& text)
    {
        for (int row = 0; row < w.ListRs.RowCount(); ++row) {
            if (w.ListRs.Value(row, ListColName).contains(text))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(ReopenedDatabaseWindowTest, TheListAndTheChosenPersonsCardShowTheDatabaseNowUnderTheName)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 1);
    ASSERT_TRUE(CardHolds(w, 1));
    ReplaceDatabase(QStringLiteral("INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                   "VALUES (7, 1, 'HoursWorked', '2026-03-04 08:00:00', '2026-03-04 12:00:00', 4, 0);"
                                   "UPDATE Employees SET FirstName = 'Janet' WHERE EmployeeId = 2;"
                                   "INSERT INTO Employees (EmployeeId, LastName, FirstName, Wage) VALUES (3, 'Newcomer', 'Nia', 15);"));
    DialogScript script;
    WriteSomething();
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(1));
    EXPECT_TRUE(CardHolds(w, 1));
    EXPECT_TRUE(CardHolds(w, 7));
    EXPECT_TRUE(ListNames(w, QStringLiteral("Janet")));
    EXPECT_TRUE(ListNames(w, QStringLiteral("Newcomer")));
    EXPECT_TRUE(w.grdTimeCard->Caption().contains(QStringLiteral("Jane Q")));
    EXPECT_TRUE(w.cmdTimeClock[0]->isEnabled());
    EXPECT_TRUE(script.Asked().empty());
}

TEST_F(ReopenedDatabaseWindowTest, APersonTheDatabaseUnderTheNameNoLongerHoldsIsNoLongerChosen)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 2);
    ReplaceDatabase(QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 2; DELETE FROM Employees WHERE EmployeeId = 2;"));
    DialogScript script;
    WriteSomething();
    EXPECT_EQ(w.SelectedEmployeeId(), std::nullopt);
    EXPECT_FALSE(CardHolds(w, 2));
    EXPECT_FALSE(ListNames(w, QStringLiteral("Roe")));
    EXPECT_FALSE(w.cmdTimeClock[0]->isEnabled());
    EXPECT_TRUE(script.Asked().empty());
}

// The cell being typed into when the card's database was replaced: what was typed is saved into the
// database now under the name, and the card then shows that database's rows.
TEST_F(ReopenedDatabaseWindowTest, ATimeTypedIntoTheCardIsSavedIntoTheDatabaseNowUnderTheName)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 1);
    TypeTimeOut(w, 1, QStringLiteral("3-2-2026 2;00;00 pm"));

    ReplaceDatabase(QStringLiteral("INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                   "VALUES (7, 1, 'HoursWorked', '2026-03-04 08:00:00', '2026-03-04 12:00:00', 4, 0);"));
    DialogScript script;
    WriteSomething();
    EXPECT_EQ(Query(QStringLiteral("SELECT TimeOut FROM TimeClock WHERE TrxId = 1")).toString(), QStringLiteral("2026-03-02 14:00:00"));
    EXPECT_EQ(Query(QStringLiteral("SELECT Hours FROM TimeClock WHERE TrxId = 1")).toDouble(), 6.0);
    EXPECT_TRUE(CardHolds(w, 7));
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(1));
    EXPECT_FALSE(w.TimeCardLocked);
    EXPECT_TRUE(script.Asked().empty());
}

namespace {

// What a restore of an older copy put under the name where the card's row TrxId 1 stood, and what
// that database holds under the key afterwards (empty: no row).
struct RowUnderTheKey {
    const char* name;
    const char* replace;
    const char* rowAfter;
};

void PrintTo(const RowUnderTheKey& r, std::ostream* os)
{
    *os << r.name;
}

class TypedRowNoLongerOnTheCard : public ReopenedDatabaseWindowTest, public ::testing::WithParamInterface<RowUnderTheKey> { };

} // namespace

// The older copy never held the session, or gives its key to whatever is added next, another
// person's session included. The typed time is neither dropped as if saved nor written onto another
// person's row: a box says why, and it stays on the screen.
TEST_P(TypedRowNoLongerOnTheCard, IsNotSavedAndStaysOnTheScreen)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 1);
    const int row = RowOfKey(w, 1);
    TypeTimeOut(w, 1, QStringLiteral("3-2-2026 2;00;00 pm"));

    ReplaceDatabase(QString::fromLatin1(GetParam().replace));
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Row Not Saved"), dialogs::Ok).TextContains(QStringLiteral("no longer in the database"));
    script.ExpectMsgBox(QStringLiteral("Database replaced"), dialogs::Ok);
    WriteSomething();
    EXPECT_EQ(Query(QStringLiteral("SELECT EmployeeId || ' ' || TimeIn || ' ' || TimeOut || ' ' || Hours FROM TimeClock WHERE TrxId = 1"))
                  .toString()
                  .toStdString(),
              GetParam().rowAfter);
    EXPECT_EQ(Query(QStringLiteral("SELECT Count(*) FROM TimeClock WHERE EmployeeId = 1")).toInt(), 0);
    EXPECT_TRUE(w.Adodc1.IsRowDirty(row));
    EXPECT_EQ(w.Adodc1.Value(row, QStringLiteral("TimeOut")).toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(14, 0)));
}

INSTANTIATE_TEST_SUITE_P(
    Restored, TypedRowNoLongerOnTheCard,
    ::testing::Values(RowUnderTheKey{"Gone", "DELETE FROM TimeClock WHERE TrxId = 1;", ""},
                      RowUnderTheKey{"AnotherPersons",
                                     "DELETE FROM TimeClock WHERE TrxId = 1;"
                                     "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                                     "VALUES (1, 2, 'HoursWorked', '2026-03-02 07:00:00', '2026-03-02 15:00:00', 8, 0);",
                                     "2 2026-03-02 07:00:00 2026-03-02 15:00:00 8"}),
    [](const ::testing::TestParamInfo<RowUnderTheKey>& info) { return std::string(info.param.name); });

// Jane's row 1 deleted with the Delete key once a restore gave its number to Rick's session: the delete
// meets the replaced file, reopens the database under the name and is refused there, Rick's session
// kept; a box says why.
TEST_F(ReopenedDatabaseWindowTest, ACardRowDeletedAcrossTheReopenDeletesNoOtherPersonsSession)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 1);
    {
        DialogScript quiet;
        w.TimeCardUnLock();
    }
    const int row = RowOfKey(w, 1);
    ASSERT_GE(row, 0);
    ReplaceDatabase(QStringLiteral("UPDATE TimeClock SET EmployeeId = 2, TimeIn = '2026-03-02 07:00:00' WHERE TrxId = 1;"));
    const QString stored = QStringLiteral("SELECT EmployeeId || ' ' || TimeIn || ' ' || TimeOut || ' ' || Hours FROM TimeClock WHERE TrxId = 1");
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Caution, you are about to delete a row"), dialogs::Yes);
    script.ExpectMsgBox(QStringLiteral("Row Not Deleted"), dialogs::Ok).TextContains(QStringLiteral("another employee")).TextContains(QStringLiteral("Nothing was deleted"));
    w.grdTimeCard->View()->setCurrentIndex(w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("TimeIn"))));
    QTest::keyClick(w.grdTimeCard->View(), Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_EQ(UnderTheName(stored).toStdString(), "2 2026-03-02 07:00:00 2026-03-02 16:00:00 8");
    EXPECT_EQ(script.Pending(), 0);
}

// The punch button pressed while the clock still shows a person the database now under the name does
// not hold (hired after the copy a restore put back): the punch is not written for nobody and shown as
// made; a box says why.
TEST_F(ReopenedDatabaseWindowTest, APunchForAPersonTheDatabaseUnderTheNameNoLongerHoldsIsNotMade)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 2);
    ASSERT_TRUE(w.TimeCardLocked);
    ReplaceDatabase(QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 2; DELETE FROM Employees WHERE EmployeeId = 2;"));
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("employee 2 is not in the database"));
    w.cmdTimeClock_Click(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Query(QStringLiteral("SELECT Count(*) FROM TimeClock WHERE EmployeeId = 2")).toInt(), 0);
    EXPECT_EQ(w.SelectedEmployeeId(), std::nullopt);
}

namespace {

// What a restore put under employee 2's number (Roe, Rick on the screen): someone hired after the
// copy was made, or the same number under a name changed since. The clock cannot tell them apart.
struct NumberUnderAnotherName {
    const char* name;
    const char* replace;
};

void PrintTo(const NumberUnderAnotherName& r, std::ostream* os)
{
    *os << r.name;
}

class ChosenNumberUnderAnotherName : public ReopenedDatabaseWindowTest, public ::testing::WithParamInterface<NumberUnderAnotherName> { };

constexpr const char* Hired = "DELETE FROM TimeClock WHERE EmployeeId = 2; DELETE FROM Employees WHERE EmployeeId = 2;"
                              "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) VALUES (2, 'Poe', 'Pat', '', 16);"
                              "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) "
                              "VALUES (2, 2, 'HoursWorked', '2026-03-03 09:00:00', '2026-03-03 13:00:00', 4, 0);";

} // namespace

// The person on the screen is the number with the name shown beside it, which is what the person
// checked before pressing: once the database under the name holds the number under another name,
// nobody stays chosen, and the list shows who it holds.
TEST_P(ChosenNumberUnderAnotherName, IsNoLongerChosen)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 2);
    ReplaceDatabase(QString::fromLatin1(GetParam().replace));
    DialogScript script;
    WriteSomething();
    EXPECT_EQ(w.SelectedEmployeeId(), std::nullopt);
    EXPECT_FALSE(CardHolds(w, 2));
    EXPECT_FALSE(w.cmdTimeClock[0]->isEnabled());
    EXPECT_FALSE(ListNames(w, QStringLiteral("Roe, Rick ")));
    EXPECT_TRUE(script.Asked().empty());
}

// The punch button pressed while the card still shows Roe, Rick: the press meets the replaced file,
// reopens the database under the name and is refused there, nothing written for whoever holds the
// number now; a box says why, and nobody stays chosen.
TEST_P(ChosenNumberUnderAnotherName, GetsNoPunchPressedAcrossTheReopen)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 2);
    ASSERT_TRUE(w.TimeCardLocked);
    ReplaceDatabase(QString::fromLatin1(GetParam().replace));
    const QString all = QStringLiteral("SELECT group_concat(TrxId || ' ' || EmployeeId || ' ' || TimeIn || ' ' || Coalesce(TimeOut, '-')) FROM TimeClock");
    const QString before = UnderTheName(all);
    DialogScript script;
    script.ExpectChoose(QStringLiteral("Error"), 1).TextContains(QStringLiteral("is not Roe, Rick in the database now"));
    w.cmdTimeClock_Click(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(UnderTheName(all).toStdString(), before.toStdString());
    EXPECT_EQ(w.SelectedEmployeeId(), std::nullopt);
    EXPECT_FALSE(w.cmdTimeClock[0]->isEnabled());
}

// A time typed into Roe, Rick's row when a restore put the number and the row's key under another
// person: neither is theirs, so nothing is written; the box says why and the typed time stays.
TEST_P(ChosenNumberUnderAnotherName, GetsNoCardRowTypedAcrossTheReopen)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 2);
    const int row = RowOfKey(w, 2);
    TypeTimeOut(w, 2, QStringLiteral("3-3-2026 5;00;00 pm"));
    ReplaceDatabase(QString::fromLatin1(GetParam().replace));
    const QString stored = QStringLiteral("SELECT EmployeeId || ' ' || TimeIn || ' ' || TimeOut || ' ' || Hours FROM TimeClock WHERE TrxId = 2");
    const QString before = UnderTheName(stored);
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Row Not Saved"), dialogs::Ok).TextContains(QStringLiteral("no longer holds Roe, Rick"));
    script.ExpectMsgBox(QStringLiteral("Database replaced"), dialogs::Ok);
    WriteSomething();
    EXPECT_EQ(UnderTheName(stored).toStdString(), before.toStdString());
    EXPECT_TRUE(w.Adodc1.IsRowDirty(row));
    EXPECT_EQ(w.Adodc1.Value(row, QStringLiteral("TimeOut")).toDateTime(), QDateTime(QDate(2026, 3, 3), QTime(17, 0)));
}

INSTANTIATE_TEST_SUITE_P(Restored, ChosenNumberUnderAnotherName,
                         ::testing::Values(NumberUnderAnotherName{"HiredSince", Hired},
                                           NumberUnderAnotherName{"Renamed", "UPDATE Employees SET FirstName = 'Ricky' WHERE EmployeeId = 2;"}),
                         [](const ::testing::TestParamInfo<NumberUnderAnotherName>& info) { return std::string(info.param.name); });

namespace {

// Rick's phone typed into the employee table, the cell accepted and the row not yet saved, when a
// restore put in place a database that holds Rick's row as it was read, or under another name.
struct EditedEmployee {
    const char* name;
    const char* replace;
    bool saved;
};

void PrintTo(const EditedEmployee& e, std::ostream* os)
{
    *os << e.name;
}

class EmployeeRowTypedAcrossTheReopen : public ReopenedDatabaseWindowTest, public ::testing::WithParamInterface<EditedEmployee> { };

} // namespace

// What was typed goes to the database now under the name when that database holds the row as it was
// read; otherwise the save is refused with its box, the next box says the database was replaced, and
// the typed phone number stays in the table to be corrected or typed again.
TEST_P(EmployeeRowTypedAcrossTheReopen, IsSavedThereOrKeptWithItsBoxes)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    {
        DialogScript quiet;
        w.mnuAdminEmployee->trigger();
    }
    ASSERT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
    QTableView* view = w.grdTimeCard->View();
    const auto rowOfRick = [&w] {
        for (int r = 0; r < w.Adodc1.rowCount(); ++r) {
            if (w.Adodc1.Key(r).isValid() && w.Adodc1.Value(r, QStringLiteral("EmployeeId")).toLongLong() == 2)
                return r;
        }
        return -1;
    };
    const int row = rowOfRick();
    ASSERT_GE(row, 0);
    const QModelIndex cell = w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("Phone")));
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("555-0199"));
    QTest::keyClick(editor, Qt::Key_Tab);
    ASSERT_TRUE(w.Adodc1.IsRowDirty(row));

    ReplaceDatabase(QString::fromLatin1(GetParam().replace));
    DialogScript script;
    if (!GetParam().saved) {
        script.ExpectMsgBox(QStringLiteral("Row Not Saved"), dialogs::Ok);
        script.ExpectMsgBox(QStringLiteral("Database replaced"), dialogs::Ok).TextContains(QStringLiteral("it is still on the screen"));
    }
    WriteSomething();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(w.ScreenMode, QStringLiteral("AdminEmployees"));
    const QString phone = UnderTheName(QStringLiteral("SELECT Coalesce(Phone, '') FROM Employees WHERE EmployeeId = 2"));
    if (GetParam().saved) {
        EXPECT_EQ(phone, QStringLiteral("555-0199"));
        return;
    }
    EXPECT_EQ(phone, QString());
    const int shown = rowOfRick();
    ASSERT_GE(shown, 0);
    EXPECT_TRUE(w.Adodc1.IsRowDirty(shown));
    EXPECT_EQ(w.Adodc1.Value(shown, QStringLiteral("Phone")).toString(), QStringLiteral("555-0199"));
}

INSTANTIATE_TEST_SUITE_P(Restored, EmployeeRowTypedAcrossTheReopen,
                         ::testing::Values(EditedEmployee{"AsRead", "UPDATE Employees SET Wage = 18 WHERE EmployeeId = 2;", true},
                                           EditedEmployee{"UnderAnotherName", "UPDATE Employees SET FirstName = 'Ricky' WHERE EmployeeId = 2;", false},
                                           EditedEmployee{"Gone", "DELETE FROM TimeClock WHERE EmployeeId = 2; DELETE FROM Employees WHERE EmployeeId = 2;", false}),
                         [](const ::testing::TestParamInfo<EditedEmployee>& info) { return std::string(info.param.name); });

// The card was unlocked for a correction when a restore gave the chosen number to someone else: nobody
// is chosen any more, and the card is locked again, so the next person chosen gets no card open to
// edits (and is asked their password) without the administrator unlocking it again.
TEST_P(ChosenNumberUnderAnotherName, LeavesNoCardUnlocked)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture + QStringLiteral("UPDATE Employees SET EmpPwd = 'jq' WHERE EmployeeId = 1;"));
    Choose(w, 2);
    {
        DialogScript quiet;
        w.TimeCardUnLock();
    }
    ASSERT_FALSE(w.TimeCardLocked);
    ReplaceDatabase(QString::fromLatin1(GetParam().replace));
    {
        DialogScript script;
        WriteSomething();
        EXPECT_TRUE(script.Asked().empty());
    }
    EXPECT_EQ(w.SelectedEmployeeId(), std::nullopt);
    EXPECT_TRUE(w.TimeCardLocked);

    DialogScript script;
    script.ExpectModal(QStringLiteral("Login"), [](QDialog& dlg) { dlg.reject(); });
    const int row = ListRowOf(w, 1);
    ASSERT_GE(row, 0);
    w.grdEmployees->View()->setCurrentIndex(w.ListRs.index(row, ListColName));
    w.grdEmployees_ButtonClick(row, ListColName);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_NE(w.SelectedEmployeeId(), std::optional<qint64>(1));
}

// The database now under the name holds Roe, Rick as ROE, Rick, or in another Unicode form: the same
// name to the database, so Rick stays chosen, under the name as it is stored now, and punches.
TEST_F(ReopenedDatabaseWindowTest, ANameStoredInAnotherCaseOrFormKeepsThePersonChosen)
{
    frmTimeClock& w = Start(NoAdminPassword + Fixture);
    Choose(w, 2);
    ReplaceDatabase(QStringLiteral("UPDATE Employees SET LastName = 'ROE', FirstName = 'Rick' WHERE EmployeeId = 2;"));
    DialogScript script;
    WriteSomething();
    EXPECT_EQ(w.SelectedEmployeeId(), std::optional<qint64>(2));
    EXPECT_TRUE(CardHolds(w, 2));
    EXPECT_TRUE(w.cmdTimeClock[0]->isEnabled());
    w.cmdTimeClock_Click(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(UnderTheName(QStringLiteral("SELECT Count(*) FROM TimeClock WHERE EmployeeId = 2 AND TimeOut IS NULL")), QStringLiteral("1"));
    EXPECT_TRUE(script.Asked().empty());
}
