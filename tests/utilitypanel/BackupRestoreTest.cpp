#include "PanelTest.h"

#include "platform/registry/Registry.h"
#include "platform/widgets/StringTable.h"
#include "support/DialogScript.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/frmBackup.h"
#include "utilitypanel/frmRestore.h"
#include "utilitypanel/frmTcUtility.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <sys/stat.h>
#include <zip.h>

namespace {

struct ArchiveEntry {
    QString name;
    QByteArray data;
    bool link = false;
};

// An archive written the way another tool might write it, for entries no backup would hold.
void MakeArchive(const QString& path, const std::vector<ArchiveEntry>& entries)
{
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const ArchiveEntry& e : entries) {
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), static_cast<zip_uint64_t>(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.name.toStdString();
        const zip_uint32_t mode = e.link ? (S_IFLNK | 0777u) : (S_IFREG | 0644u);
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    ASSERT_EQ(zip_close(za), 0);
}

class BackupRestoreTest : public PanelTest {
protected:
    BackupRestoreTest()
    {
        p.DbFilePath = DatabaseWithPunches(5, 30);
        backups = folder.Path() + QStringLiteral("backups/");
        QDir().mkpath(backups);
        archive = backups + QStringLiteral("tl.zip");
    }

    // Clicks the panel's backup button and plays the person in the backup window.
    void InBackupWindow(const std::function<void(frmBackup&)>& person)
    {
        frmTcUtility panel(p);
        DialogScript script;
        script.ExpectModal(QStringLiteral("Tempolark Backup Utility"),
                           [&](QDialog& dlg) { person(static_cast<frmBackup&>(dlg)); });
        panel.cmdStarter_Click(3);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(p.DbLock.IsHeld());
    }
    void InRestoreWindow(const std::function<void(frmRestore&)>& person)
    {
        frmTcUtility panel(p);
        DialogScript script;
        script.ExpectModal(QStringLiteral("Tempolark Restore Utility"),
                           [&](QDialog& dlg) { person(static_cast<frmRestore&>(dlg)); });
        panel.cmdStarter_Click(4);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(p.DbLock.IsHeld());
    }
    void StoreLocation(const QString& path)
    {
        registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                        QStringLiteral("ZipArchive"), path);
    }
    void BackUp()
    {
        InBackupWindow([&](frmBackup& w) {
            w.txtZipArchive()->setText(archive);
            w.cmdBkUp_Click(1);
            EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
            w.cmdBkUp_Click(2);
        });
    }
    // Selects every entry and restores, inside the window.
    static void RestoreAll(frmRestore& w)
    {
        w.cmdBkUp_Click(3);
        w.cmdBkUp_Click(1);
    }
    void ExpectNothingLeftBeside() const
    {
        const QStringList names = QDir(folder.Path()).entryList({QStringLiteral("tl*.mdb")}, QDir::Files);
        EXPECT_EQ(names, QStringList{QStringLiteral("tl.mdb")});
    }

    QString backups;
    QString archive;
};

TEST_F(BackupRestoreTest, BackupThenRestoreGivesBackTheSameRows)
{
    const QString rows = Contents(p.DbFilePath);
    InBackupWindow([&](frmBackup& w) {
        EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Cancel"));
        w.txtZipArchive()->setText(archive);
        w.cmdBkUp_Click(1);
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
        EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Done"));
        w.cmdBkUp_Click(2);
        EXPECT_FALSE(w.isVisible());
    });
    for (const auto store : {registry::Store::Machine, registry::Store::User})
        EXPECT_EQ(registry::Read(store, QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("ZipArchive")),
                  archive);

    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 2")));
    const QString changed = Contents(p.DbFilePath);
    ASSERT_NE(changed, rows);

    InRestoreWindow([&](frmRestore& w) {
        w.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        ASSERT_EQ(w.FileCount(), 1);
        EXPECT_EQ(w.FileArray().Value(0, 0), QStringLiteral("tl.mdb"));
        RestoreAll(w);
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Finished"));
        EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Done"));
        EXPECT_TRUE(w.tdbFileList()->selectionModel()->selectedRows().isEmpty());
    });
    EXPECT_EQ(Contents(p.DbFilePath), rows);
    EXPECT_EQ(Contents(folder.FilePath(QStringLiteral("tl-20260304-050607.mdb"))), changed);
    EXPECT_FALSE(QFile::exists(folder.FilePath(QStringLiteral("tlDbRestore.mdb"))));
}

TEST_F(BackupRestoreTest, TwoRestoresInOneSecondKeepBothEarlierDatabases)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 1")));
    const QString first = Contents(p.DbFilePath);
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, now).Restored);
    const QString second = Contents(p.DbFilePath);
    const RestoreOutcome again = RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, now);
    ASSERT_TRUE(again.Restored) << again.Why.toStdString();
    EXPECT_EQ(Contents(folder.FilePath(QStringLiteral("tl-20260304-050607.mdb"))), first);
    EXPECT_EQ(again.KeptAs, folder.FilePath(QStringLiteral("tl-20260304-050607-2.mdb")));
    EXPECT_EQ(Contents(again.KeptAs), second);
}

TEST_F(BackupRestoreTest, ABackupThatCannotBeWrittenSaysSoAndRemembersNothing)
{
    const QString nowhere = folder.Path() + QStringLiteral("missing/tl.zip");
    InBackupWindow([&](frmBackup& w) {
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("tlUtilityPanel"), dialogs::Ok)
            .TextContains(QStringLiteral("Files cannot be compressed."))
            .Style(dialogs::Critical | dialogs::OkOnly);
        w.txtZipArchive()->setText(nowhere);
        w.cmdBkUp_Click(1);
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
        w.cmdBkUp_Click(2);
    });
    EXPECT_FALSE(QFile::exists(nowhere));
    EXPECT_FALSE(registry::Read(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                                QStringLiteral("ZipArchive")));
}

TEST_F(BackupRestoreTest, ACancelledBackupLeavesTheEarlierArchiveAndNeverPasses)
{
    ASSERT_TRUE(BackupDatabase(folder.CopyBaseDatabase(QStringLiteral("other.mdb")), archive).Succeeded());
    const QByteArray earlier = Read(archive);
    InBackupWindow([&](frmBackup& w) {
        w.txtZipArchive()->setText(archive);
        QTimer::singleShot(0, &w, [&w] { w.cmdBkUp_Click(2); });
        w.cmdBkUp_Click(1);
        EXPECT_TRUE(w.AbortRequested());
        EXPECT_FALSE(w.isVisible());
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
    });
    EXPECT_EQ(Read(archive), earlier);
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tl.zip")});
}

TEST_F(BackupRestoreTest, TheArchiveTestCatchesADamagedEntry)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    ASSERT_TRUE(TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded());
    QByteArray bytes = Read(archive);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    Write(archive, bytes);
    EXPECT_FALSE(TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded());
}

TEST_F(BackupRestoreTest, ADamagedArchiveLeavesTheLiveDatabaseUntouched)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    QByteArray bytes = Read(archive);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    Write(archive, bytes);
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 3")));
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("Unable to Restore"), dialogs::Ok);
        RestoreAll(w);
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Finished"));
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    ExpectNothingLeftBeside();
}

TEST_F(BackupRestoreTest, AnArchivedFileThatIsNoDatabaseIsNotRestored)
{
    MakeArchive(archive, {{QStringLiteral("tl.mdb"), QByteArray(4096, 'x')}});
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("Unable to Restore"), dialogs::Ok).TextContains(QStringLiteral("damaged"));
        RestoreAll(w);
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    ExpectNothingLeftBeside();
}

TEST_F(BackupRestoreTest, ACancelledRestoreLeavesTheLiveDatabaseUntouched)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 4")));
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        w.cmdBkUp_Click(3);
        QTimer::singleShot(0, &w, [&w] { w.cmdBkUp_Click(2); });
        w.cmdBkUp_Click(1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Finished"));
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    ExpectNothingLeftBeside();
}

struct Hostile {
    const char* label;
    ArchiveEntry entry;
    const char* outside; // a path, relative to the program folder, that must not appear
};

void PrintTo(const Hostile& h, std::ostream* os)
{
    *os << h.label;
}

class HostileArchives : public BackupRestoreTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileArchives, AreRefusedWithTheLiveDatabaseUntouched)
{
    ArchiveEntry entry = GetParam().entry;
    entry.name.replace(QStringLiteral("@"), folder.Path());
    MakeArchive(archive, {entry});
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        ASSERT_EQ(w.FileCount(), 1);
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("Unable to Restore"), dialogs::Ok).TextContains(w.FileArray().Value(0, 0));
        RestoreAll(w);
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Finished"));
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.Path() + QStringLiteral("backups")).filePath(QString::fromLatin1(GetParam().outside))));
    EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QString::fromLatin1(GetParam().outside))));
    ExpectNothingLeftBeside();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, HostileArchives,
    ::testing::Values(Hostile{"ParentFolder", {QStringLiteral("../x"), "evil"}, "x"},
                      Hostile{"AbsolutePath", {QStringLiteral("@abs-x"), "evil"}, "abs-x"},
                      Hostile{"Link", {QStringLiteral("tl.mdb"), "/etc/passwd", true}, "tl.mdb-link"},
                      Hostile{"SubFolder", {QStringLiteral("sub/tl.mdb"), "evil"}, "sub"},
                      Hostile{"OtherName", {QStringLiteral("tl.mdb-journal"), "evil"}, "tl.mdb-journal"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BackupRestoreTest, EntriesAreListedByNameAndNothingSelectedAsksWhich)
{
    MakeArchive(archive, {{QStringLiteral("b.txt"), "b"}, {QStringLiteral("tl.mdb"), "t"}, {QStringLiteral("a.txt"), "a"}});
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        ASSERT_EQ(w.FileCount(), 3);
        EXPECT_EQ(w.FileArray().Value(0, 0), QStringLiteral("a.txt"));
        EXPECT_EQ(w.FileArray().Value(1, 0), QStringLiteral("b.txt"));
        EXPECT_EQ(w.FileArray().Value(2, 0), QStringLiteral("tl.mdb"));
        EXPECT_FALSE(w.FileArray().Value(0, 1).isEmpty());
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("Restore which files?"), dialogs::Ok)
            .TextIs(QStringLiteral("First you must select the files you wish to restore."));
        w.cmdBkUp_Click(1);
        w.cmdBkUp_Click(3);
        w.cmdBkUp_Click(4);
        EXPECT_TRUE(w.tdbFileList()->selectionModel()->selectedRows().isEmpty());
    });
}

TEST_F(BackupRestoreTest, AMissingArchiveIsAnnouncedOnOpening)
{
    StoreLocation(backups + QStringLiteral("none.zip"));
    frmTcUtility panel(p);
    DialogScript script;
    script.ExpectModal(QStringLiteral("Tempolark Restore Utility"), [](QDialog& dlg) {
        EXPECT_FALSE(static_cast<frmRestore&>(dlg).tdbFileList()->isVisible());
    });
    script.ExpectMsgBox(QStringLiteral("Zip Archive Not Found"), dialogs::Ok)
        .TextIs(QStringLiteral("Make sure the correct disk is in the drive"));
    // The box comes from the window's first showing, which the script's modal run starts.
    panel.cmdStarter_Click(4);
}

TEST_F(BackupRestoreTest, WithoutADatabasePathTheRestoreWindowDoesNotOpen)
{
    p.DbFilePath.clear();
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Unable to Backup"), dialogs::Ok).TextIs(QStringLiteral("The path to the database is unknown"));
    frmRestore w(p);
    EXPECT_FALSE(w.Loaded());
}

} // namespace

namespace {

struct BrowseCase {
    const char* label;
    std::optional<QString> chosen;
    const char* expected;
};

void PrintTo(const BrowseCase& b, std::ostream* os)
{
    *os << b.label;
}

class BackupBrowse : public PanelTest, public ::testing::WithParamInterface<BrowseCase> {};

TEST_P(BackupBrowse, TheChosenNameEndsInZip)
{
    frmBackup w(p);
    w.txtZipArchive()->setText(QStringLiteral("/before.zip"));
    DialogScript script;
    script.ExpectSaveFile(QStringLiteral("Backup"), GetParam().chosen);
    w.cmdBkUp_Click(0);
    EXPECT_EQ(w.txtZipArchive()->text(), QString::fromLatin1(GetParam().expected));
    EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Done"));
}

INSTANTIATE_TEST_SUITE_P(Names, BackupBrowse,
                         ::testing::Values(BrowseCase{"Plain", QStringLiteral(" /b/x.zip "), "/b/x.zip"},
                                           BrowseCase{"NoExtension", QStringLiteral("/b/x"), "/b/x.zip"},
                                           BrowseCase{"UpperCase", QStringLiteral("/b/X.ZIP"), "/b/X.ZIP.zip"},
                                           BrowseCase{"Cancelled", std::nullopt, "/before.zip"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

void ExpectWholeInstruction(ArchiveWindow& w)
{
    w.show();
    QApplication::processEvents();
    auto* prompt = w.findChild<QLabel*>(QStringLiteral("Prompt"));
    ASSERT_NE(prompt, nullptr);
    EXPECT_GE(prompt->height(), prompt->heightForWidth(prompt->width()));
    EXPECT_LE(prompt->geometry().bottom(), w.txtZipArchive()->geometry().top());
    EXPECT_LE(w.ProgressBar()->geometry().bottom(), w.height());
    w.hide();
}

TEST_F(BackupRestoreTest, BothWindowsShowTheirWholeInstructionAndTheRestoreListItsHeadings)
{
    MakeArchive(archive, {{QStringLiteral("a.txt"), "a"}});
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        ASSERT_EQ(w.FileCount(), 1);
        EXPECT_EQ(w.tdbFileList()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File"));
        EXPECT_EQ(w.tdbFileList()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
        ExpectWholeInstruction(w);
    });
    InBackupWindow([&](frmBackup& w) { ExpectWholeInstruction(w); });
}

} // namespace
