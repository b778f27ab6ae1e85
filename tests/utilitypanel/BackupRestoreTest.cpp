/*
 * Drives the backup and restore of the time clock's database end to end against real files, and
 * checks both what the windows say and what is left on disk. Two helpers open a window through the
 * panel's own button and hand it to a lambda that plays the user, while DialogScript answers the
 * message boxes raised on the way. Other tests call BackupDatabase, RestoreDatabase, TestBackup or
 * CheckDatabase directly. The tests share a pattern: make an archive, change or harm something,
 * snapshot the live database, act, then compare rows or raw bytes. The archive must exist and its
 * path be stored in the registry before a restore window opens, because the window lists it on
 * opening.
 */
#include "PanelTest.h"

#include "platform/lockfile/DbLockFile.h"
#include "platform/registry/Registry.h"
#include "shared/ProgramFiles.h"
#include "support/RawZip.h"
#include "platform/widgets/StringTable.h"
#include "support/DialogScript.h"
#include "utilitypanel/BackupRestore.h"
#include "utilitypanel/DbMaintenance.h"
#include "utilitypanel/frmBackup.h"
#include "utilitypanel/frmRestore.h"
#include "utilitypanel/Launcher.h"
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
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// One entry for MakeArchive. When `link` is set, `data` is the path the link leads to and not file
// content, which is how zip stores Unix links.
struct ArchiveEntry {
    QString name;
    QByteArray data;
    bool link = false;
};

// An archive written the way another tool might write it, for entries no backup would hold.
void MakeArchive(const QString& path, const std::vector<ArchiveEntry>& entries)
{
    // The assertions in here end only this helper. A failure marks the test as failed, but the
    // caller goes on with whatever archive there is.
    int error = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(za, nullptr);
    for (const ArchiveEntry& e : entries) {
        // The last argument, 0, leaves ownership of the bytes with the caller. libzip reads them
        // only in zip_close, so `entries` must stay alive and unchanged until then; it does, as
        // the close happens before this function returns.
        zip_source_t* src = zip_source_buffer(za, e.data.constData(), static_cast<zip_uint64_t>(e.data.size()), 0);
        const zip_int64_t i = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(i, 0) << e.name.toStdString();
        // With the Unix system code, a zip entry keeps its file mode in the upper 16 bits of the
        // external attributes, hence the shift below. S_IFLNK in that mode is all that tells a
        // link from a regular file.
        const zip_uint32_t mode = e.link ? (S_IFLNK | 0777u) : (S_IFREG | 0644u);
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(i), 0, ZIP_OPSYS_UNIX, mode << 16);
    }
    // The archive reaches the disk only here. zip_open and zip_file_add merely queue the work, so
    // an unwritable path can first show up at this point.
    ASSERT_EQ(zip_close(za), 0);
}

// Gives each test a database of its own in a test folder, with a backups subfolder for the
// archive. The path in `archive` is only a name at first: a test has to create the file before it
// can restore from it.
class BackupRestoreTest : public PanelTest {
protected:
    BackupRestoreTest()
    {
        // Tests tell database states apart by deleting punches of some employees from this one, so
        // it must hold rows for the ids they name, 1 to 4 and above 2.
        p.DbFilePath = DatabaseWithPunches(5, 30);
        backups = folder.Path() + QStringLiteral("backups/");
        // The folder has to exist before a backup runs;
        // ABackupThatCannotBeWrittenSaysSoAndRemembersNothing shows that a backup into a missing
        // folder fails.
        QDir().mkpath(backups);
        archive = backups + QStringLiteral("tl.zip");
    }

    // Clicks the panel's backup button and plays the person in the backup window.
    void InBackupWindow(const std::function<void(frmBackup&)>& person)
    {
        frmTcUtility panel(p);
        DialogScript script;
        // The expectation is set before the click, because the click itself brings up the modal
        // window and does not return until that window is done. The cast relies on the title: the
        // dialog with this title is the backup window.
        script.ExpectModal(QStringLiteral("Tempolark Backup Utility"),
                           [&](QDialog& dlg) { person(static_cast<frmBackup&>(dlg)); });
        panel.cmdStarter_Click(3);
        // Zero pending means the window did open and `person` ran. Without this check, a button
        // that did nothing would let every expectation inside the lambda be skipped unnoticed.
        EXPECT_EQ(script.Pending(), 0);
        // The database lock must be given back once the window has closed, whichever way the run
        // inside it ended.
        EXPECT_FALSE(p.DbLock.IsHeld());
    }
    // The same as InBackupWindow for the panel's restore button. Whatever the window should list
    // has to be archived and stored beforehand.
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
    // Writes the registry value from which the restore window takes its archive. A successful
    // backup writes the same value, so tests that back up through the window can do without this
    // call.
    void StoreLocation(const QString& path)
    {
        registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                        QStringLiteral("ZipArchive"), path);
    }
    // A complete, successful backup through the window for tests that care only about the
    // resulting archive. Button 1 starts the run and button 2 closes the window.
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
        // Button 3 selects every row and button 1 starts the restore. The order matters: with
        // nothing selected, button 1 only asks which files to restore.
        w.cmdBkUp_Click(3);
        w.cmdBkUp_Click(1);
    }
    // The pattern matches the live tl.mdb, kept copies such as tl-20260304-050607.mdb and the
    // working file tlDbRestore.mdb. Finding tl.mdb alone therefore proves that a refused or
    // cancelled restore neither set the old database aside nor left its working file behind.
    void ExpectNothingLeftBeside() const
    {
        const QStringList names = QDir(folder.Path()).entryList({QStringLiteral("tl*.mdb")}, QDir::Files);
        EXPECT_EQ(names, QStringList{QStringLiteral("tl.mdb")});
    }

    QString backups;
    QString archive;
};

// Takes the full round trip: back up, change the rows, restore, and compare. The restored database
// must have the rows of the backup, and the kept copy the rows as they were just before the
// restore.
TEST_F(BackupRestoreTest, BackupThenRestoreGivesBackTheSameRows)
{
    const QString rows = Contents(p.DbFilePath);
    InBackupWindow([&](frmBackup& w) {
        // Button 2 carries two meanings, and its caption tells which one applies: it cancels until
        // a run has finished and afterwards just closes the window.
        EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Cancel"));
        w.txtZipArchive()->setText(archive);
        w.cmdBkUp_Click(1);
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
        EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Done"));
        w.cmdBkUp_Click(2);
        EXPECT_FALSE(w.isVisible());
    });
    // The location is remembered in both the machine's and the user's part of the registry. The
    // restore window opened further down finds the archive through it, as this test never calls
    // StoreLocation.
    for (const auto store : {registry::Store::Machine, registry::Store::User})
        EXPECT_EQ(registry::Read(store, QStringLiteral("Tempolark"), QStringLiteral("Folders"), QStringLiteral("ZipArchive")),
                  archive);

    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 2")));
    const QString changed = Contents(p.DbFilePath);
    // If the delete had touched no rows, the comparisons at the end would pass even if the restore
    // did nothing.
    ASSERT_NE(changed, rows);

    const QString kept = folder.FilePath(QStringLiteral("tl-20260304-050607.mdb"));
    InRestoreWindow([&](frmRestore& w) {
        // Fixes the clock the window uses to name the kept copy: 5:06:07 gives the ending -050607
        // expected in `kept`. It must be set before the restore starts.
        w.Now = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
        ASSERT_EQ(w.FileCount(), 1);
        EXPECT_EQ(w.FileArray().Value(0, 0), QStringLiteral("tl.mdb"));
        // A script of its own for the box raised while the outer script is still inside the
        // window. It is set up before RestoreAll, which does not return until the box has been
        // answered.
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok)
            .TextContains(QStringLiteral("The database it replaced is kept as\r\n") + QDir::toNativeSeparators(kept))
            .Style(dialogs::Information | dialogs::OkOnly);
        RestoreAll(w);
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Finished"));
        EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Done"));
        // The selection is cleared after success, so another click on the restore button asks
        // which files to restore and does not run the same restore again.
        EXPECT_TRUE(w.tdbFileList()->selectionModel()->selectedRows().isEmpty());
    });
    EXPECT_EQ(Contents(p.DbFilePath), rows);
    EXPECT_EQ(Contents(kept), changed);
    EXPECT_FALSE(QFile::exists(folder.FilePath(QStringLiteral("tlDbRestore.mdb"))));
}

// Both restores get the same `now`, so both want the name tl-20260304-050607.mdb for the database
// they replace. The second finds it taken and uses tl-20260304-050607-2.mdb; overwriting the first
// would lose the only copy of those rows.
TEST_F(BackupRestoreTest, TwoRestoresInOneSecondKeepBothEarlierDatabases)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 1")));
    const QString first = Contents(p.DbFilePath);
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, now).Restored);
    // What the second restore sets aside is the result of the first one, so this is what the copy
    // ending in -2 must hold.
    const QString second = Contents(p.DbFilePath);
    const RestoreOutcome again = RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, now);
    ASSERT_TRUE(again.Restored) << again.Why.toStdString();
    EXPECT_EQ(Contents(folder.FilePath(QStringLiteral("tl-20260304-050607.mdb"))), first);
    EXPECT_EQ(again.KeptAs, folder.FilePath(QStringLiteral("tl-20260304-050607-2.mdb")));
    EXPECT_EQ(Contents(again.KeptAs), second);
}

// The failure is shown in a box, the status never claims success, and the path is not stored. A
// remembered path to an archive that was never made would send the next restore window looking for
// it.
TEST_F(BackupRestoreTest, ABackupThatCannotBeWrittenSaysSoAndRemembersNothing)
{
    // The folder "missing" is never created, so no file can be written at this path.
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
    // The earlier archive is made from a different database, so its bytes would change if the
    // cancelled run replaced it even for a moment without putting it back.
    ASSERT_TRUE(BackupDatabase(folder.CopyBaseDatabase(QStringLiteral("other.mdb")), archive).Succeeded());
    const QByteArray earlier = Read(archive);
    InBackupWindow([&](frmBackup& w) {
        w.txtZipArchive()->setText(archive);
        // The click in the next line does not return until the run is over, so the cancel is
        // queued first. A single shot of 0 ms fires at the first moment the run lets events
        // through, which puts the cancel in the middle of the work.
        QTimer::singleShot(0, &w, [&w] { w.cmdBkUp_Click(2); });
        w.cmdBkUp_Click(1);
        EXPECT_TRUE(w.AbortRequested());
        EXPECT_FALSE(w.isVisible());
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
    });
    EXPECT_EQ(Read(archive), earlier);
    // Hidden files are listed too, so a partly written archive left under a dotted temporary name
    // would also be noticed.
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("tl.zip")});
}

// Records each text the status line shows while a run works, with the kind of bar under it:
// measured (0 to 100), only moving, or none. It looks whenever the window lets its events run, so a step
// during which the window never did so is missing from the record.
class StepRecorder {
public:
    // The window must outlive the recorder, which keeps a reference to it. `meanwhile` is called
    // on every look, after the text has been recorded, and lets a test click buttons while a run
    // is at work.
    StepRecorder(ArchiveWindow& w, std::function<void()> meanwhile = {}) : w_(w), meanwhile_(std::move(meanwhile))
    {
        // An interval of 0 makes the timer fire on each pass of the event loop, so even a step
        // that lets events through only once is seen.
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    const QStringList& Steps() const { return steps_; }

private:
    // Qt draws a bar whose maximum is 0 as a moving one, so that is tested first. A value below
    // the minimum is the state after reset(), in which no progress is shown. With the range 0 to
    // 100, a value of -1 is thus no bar, while 0 is a measured bar at its start.
    void Look()
    {
        const QProgressBar* bar = w_.ProgressBar();
        const QString seen = w_.lblStatus()->text()
            + (bar->maximum() == 0                ? QStringLiteral(" [moving bar]")
                   : bar->value() < bar->minimum() ? QStringLiteral(" [no bar]")
                                                   : QStringLiteral(" [0-100]"));
        // Only changes are recorded. A step seen on fifty passes gives one entry, and a step that
        // comes back after another gives a second one, so the list shows the order as well as the
        // texts.
        if (steps_.isEmpty() || steps_.back() != seen)
            steps_ << seen;
        // Runs after the text has been recorded, so a click made here cannot alter what this look
        // has already noted.
        if (meanwhile_)
            meanwhile_();
    }

    ArchiveWindow& w_;
    std::function<void()> meanwhile_;
    QTimer timer_;
    QStringList steps_;
};

// Checks the exact sequence of steps, and that clicks arriving while a run is under way start
// nothing. A second run would show as repeated steps in the list, and Browse would bring up a
// dialog for which no answer is scripted.
TEST_F(BackupRestoreTest, TheBackupWindowShowsEachStepAndStartsNoSecondRunMeanwhile)
{
    int nestedClicks = 0;
    InBackupWindow([&](frmBackup& w) {
        w.txtZipArchive()->setText(archive);
        QStringList steps;
        {
            // Backup Now and Browse clicked again and again while the run works start nothing.
            StepRecorder recorder(w, [&] {
                ++nestedClicks;
                w.cmdBkUp_Click(1);
                w.cmdBkUp_Click(0);
            });
            w.cmdBkUp_Click(1);
            // Taken before the block ends and the recorder goes. Were its timer still alive
            // afterwards, it would click Backup Now again on a window whose run is over, and that
            // click would count.
            steps = recorder.Steps();
        }
        EXPECT_EQ(steps, (QStringList{QStringLiteral("Copying: tl.mdb [0-100]"), QStringLiteral("Compressing: tl.mdb [0-100]"),
                                      QStringLiteral("Verifying Zipfile Integrity [0-100]"),
                                      QStringLiteral("Verifying Integrity: tl.mdb [moving bar]")}));
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
        // No bar is left standing at 0%.
        EXPECT_EQ(w.ProgressBar()->maximum(), 100);
        EXPECT_TRUE(w.ProgressBar()->text().isEmpty());
        w.cmdBkUp_Click(2);
    });
    // Each of the four steps was recorded by a look of its own, and each look clicks once, so
    // fewer than four would mean that the clicks did not happen during the run.
    EXPECT_GE(nestedClicks, 4);
    EXPECT_TRUE(TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded());
}

// Closing at once would take the window away while the run still uses it. The cancel is therefore
// only noted, the archive test stops at its next chance, and the window closes after that.
TEST_F(BackupRestoreTest, ACancelDuringTheArchiveTestClosesTheWindowOnceTheTestHasStopped)
{
    InBackupWindow([&](frmBackup& w) {
        w.txtZipArchive()->setText(archive);
        bool visibleAfterCancel = false;
        StepRecorder recorder(w, [&] {
            // AbortRequested turns true with the first cancel, so the button is clicked only once
            // although the recorder looks many times. The status text picks the step in which the
            // cancel falls.
            if (w.lblStatus()->text() == QStringLiteral("Verifying Zipfile Integrity") && !w.AbortRequested()) {
                w.cmdBkUp_Click(2);
                visibleAfterCancel = w.isVisible();
            }
        });
        // The visibility checks mean something only if the window is showing when the run starts;
        // otherwise `visibleAfterCancel` would be false for the wrong reason.
        w.show();
        w.cmdBkUp_Click(1);
        EXPECT_TRUE(w.AbortRequested());
        EXPECT_TRUE(visibleAfterCancel) << "the window closed in the middle of the test";
        EXPECT_FALSE(w.isVisible());
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
    });
    // An archive that was not tested to its end is not remembered.
    EXPECT_FALSE(registry::Read(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                                QStringLiteral("ZipArchive")));
}

// The restore counterpart of the step test. Extraction is measured, while checking and replacing
// show only a moving bar.
TEST_F(BackupRestoreTest, TheRestoreWindowShowsEachStepAndEndsWithoutABar)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        QStringList steps;
        {
            DialogScript inner;
            // Declared before the recorder, so it is destroyed after it: the recorder's clicks
            // have ended before the script that answers the boxes goes away.
            inner.ExpectMsgBox(QStringLiteral("Finished"), dialogs::Ok);
            StepRecorder recorder(w, [&] { w.cmdBkUp_Click(1); });
            RestoreAll(w);
            // Read inside the block, for the recorder has to be gone before the window is left
            // alone with events again; it would click Restore once more.
            steps = recorder.Steps();
        }
        EXPECT_EQ(steps, (QStringList{QStringLiteral("tl.mdb [0-100]"), QStringLiteral("Checking: tl.mdb [moving bar]"),
                                      QStringLiteral("Replacing: tl.mdb [moving bar]"), QStringLiteral("Finished [no bar]")}));
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Finished"));
        EXPECT_EQ(w.ProgressBar()->maximum(), 100);
        EXPECT_TRUE(w.ProgressBar()->text().isEmpty());
    });
    // One restore, one kept copy: the nested clicks started no second run.
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("tl-*.mdb")}, QDir::Files).size(), 1);
}

// The database check is one long statement: while it runs the window's events still run, and a
// Cancel stops it without calling the file damaged.
TEST_F(BackupRestoreTest, TheDatabaseCheckLetsTheWindowRunAndStopsWhenAsked)
{
    // The callback is asked during the check whether to stop: false lets it go on, true ends it.
    // It must be called at least once even for a small database, or a Cancel could not take
    // effect.
    int calls = 0;
    QString why;
    EXPECT_TRUE(CheckDatabase(p.DbFilePath, &why, [&] {
        ++calls;
        return false;
    })) << why.toStdString();
    EXPECT_GE(calls, 1);

    // A stopped check returns false just as a failed one does. The empty `why` is what tells them
    // apart, so callers must look at it before calling a file damaged.
    EXPECT_FALSE(CheckDatabase(p.DbFilePath, &why, [] { return true; }));
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
}

// The archive passes first, so the later failure can only come from the bytes changed in between.
TEST_F(BackupRestoreTest, TheArchiveTestCatchesADamagedEntry)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    ASSERT_TRUE(TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded());
    QByteArray bytes = Read(archive);
    // Alters 64 bytes starting a third of the way into the file. XOR with a value other than zero
    // changes every byte it touches, so the damage is certain whatever the data was; the length
    // stays the same.
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    Write(archive, bytes);
    EXPECT_FALSE(TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded());
}

// The same damage met by a restore. The reason must be shown and the live file left byte for byte
// as it was, with no copy set aside.
TEST_F(BackupRestoreTest, ADamagedArchiveLeavesTheLiveDatabaseUntouched)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    QByteArray bytes = Read(archive);
    for (qsizetype i = bytes.size() / 3; i < bytes.size() / 3 + 64; ++i)
        bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
    Write(archive, bytes);
    // Makes the live rows differ from the archived ones, so a restore that went through in spite
    // of the damage could not pass for an untouched database.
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

// Damage done to an archive written by the zip tool, at its central directory or at where an
// entry's data is said to begin.
struct ZipDamage {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores, as GoogleTest requires. The same goes for the labels of the other parameter
    // types below.
    const char* label;
    // Changes the archive's bytes; `directory` is where its central directory begins and `end` where
    // its end record does.
    void (*damage)(QByteArray& zip, qsizetype directory, qsizetype end);
    // Whether the entries can still be listed (the damage shows only when the entry is read).
    bool listed;
};

// GoogleTest finds this by the type of the argument and uses it in its messages; without it, a
// failure would show the raw bytes of the struct.
void PrintTo(const ZipDamage& d, std::ostream* os)
{
    *os << d.label;
}

// Overwrites four bytes with `v`, lowest byte first, as zip stores its numbers. 5000 is 0x1388 and
// becomes 88 13 00 00. The four bytes must already exist in the array, since nothing is inserted.
void PutLe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The two-byte form: 3 becomes 03 00.
void PutLe16(QByteArray& b, qsizetype at, quint16 v)
{
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// Adds a parameter to the fixture, so each kind of damage runs as a separate test with a fresh
// database and archive.
class DamagedZipArchives : public BackupRestoreTest, public ::testing::WithParamInterface<ZipDamage> {};

// A damaged archive is called damaged, never empty, and nothing is restored from it.
TEST_P(DamagedZipArchives, AreCalledDamagedAndLeaveTheLiveDatabaseUntouched)
{
    // The copy is zipped from inside its own folder, so that the entry is named plain tl.mdb with
    // no folder before it.
    QTemporaryDir work;
    ASSERT_TRUE(QFile::copy(p.DbFilePath, work.filePath(QStringLiteral("tl.mdb"))));
    QProcess zip;
    zip.setWorkingDirectory(work.path());
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), archive, QStringLiteral("tl.mdb")});
    ASSERT_TRUE(zip.waitForFinished(30000) && zip.exitCode() == 0) << "the zip tool is needed here";
    QByteArray bytes = Read(archive);
    // The end record closes a zip file, so its signature is searched for from the back, where
    // compressed data that happens to contain the same bytes cannot be mistaken for it.
    const qsizetype end = bytes.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    // The archive has a single entry, so the last directory header is also the first, and its
    // position is where the directory begins. With two entries this would find the second header.
    const qsizetype directory = bytes.lastIndexOf(QByteArrayLiteral("PK\x01\x02"));
    ASSERT_GT(end, directory);
    ASSERT_GT(directory, 0);
    GetParam().damage(bytes, directory, end);
    Write(archive, bytes);
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 3")));
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);

    // The panel is driven here directly, and not through InRestoreWindow, because an unreadable
    // archive raises its box from the opening window itself; the same script has to expect both
    // the window and that box.
    frmTcUtility panel(p);
    DialogScript script;
    // With a readable directory the window opens normally and the damage comes out when the entry
    // is extracted. Otherwise the list stays hidden and the box appears on opening.
    if (GetParam().listed) {
        script.ExpectModal(QStringLiteral("Tempolark Restore Utility"), [&](QDialog& dlg) {
            DialogScript inner;
            inner.ExpectMsgBox(QStringLiteral("Unable to Restore"), dialogs::Ok)
                .TextContains(QStringLiteral("The archive ") + archive + QStringLiteral(" is damaged"));
            RestoreAll(static_cast<frmRestore&>(dlg));
        });
    } else {
        script.ExpectModal(QStringLiteral("Tempolark Restore Utility"), [&](QDialog& dlg) {
            EXPECT_FALSE(static_cast<frmRestore&>(dlg).tdbFileList()->isVisible());
        });
        script.ExpectMsgBox(QStringLiteral("Archive Cannot Be Read"), dialogs::Ok)
            .TextContains(QStringLiteral("The archive ") + archive + QStringLiteral(" is damaged"))
            .Style(dialogs::Critical | dialogs::OkOnly);
    }
    panel.cmdStarter_Click(4);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Read(p.DbFilePath), live);
    ExpectNothingLeftBeside();
}

// Offsets follow the zip format. In the end record, 8 and 10 hold the two entry counts, set to 3
// for an archive of one, and 16 holds where the directory begins, moved 7 bytes too far. CutShort
// stops 20 bytes into the directory header, so the end record is gone altogether. In the directory
// header, 42 says where the entry's local header lies: the true value is 0, and 5000 leads into
// other bytes. Only that last one leaves the directory itself readable.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedZipArchives,
    ::testing::Values(
        ZipDamage{"DirectorySignature", [](QByteArray& b, qsizetype d, qsizetype) { b.replace(d, 4, "XXXX"); }, false},
        ZipDamage{"DirectoryOffset", [](QByteArray& b, qsizetype d, qsizetype e) { PutLe32(b, e + 16, static_cast<quint32>(d + 7)); }, false},
        ZipDamage{"EntryCount", [](QByteArray& b, qsizetype, qsizetype e) { PutLe16(b, e + 8, 3); PutLe16(b, e + 10, 3); }, false},
        ZipDamage{"CutShort", [](QByteArray& b, qsizetype d, qsizetype) { b.truncate(d + 20); }, false},
        ZipDamage{"LocalHeaderOffset", [](QByteArray& b, qsizetype d, qsizetype) { PutLe32(b, d + 42, 5000); }, true}),
    [](const auto& info) { return std::string(info.param.label); });

// The lock taken when the window opened is looked at again just before the database is replaced: a
// clock that started meanwhile on a lock file put in its place keeps the database as it was.
TEST_F(BackupRestoreTest, AClockStartedOnAReplacedLockFileKeepsTheRestoreFromReplacingTheDatabase)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId = 3")));
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);
    // Declared outside the window's lambda, so the clock's lock is still held throughout the
    // restore and until the window has closed.
    DbLockFile clock;
    InRestoreWindow([&](frmRestore& w) {
        // The window's own lock stays on the removed file. Acquire then makes a new file at the
        // same path and can lock it, as the two locks are on different files. Only a fresh look at
        // the path can reveal this.
        ASSERT_TRUE(QFile::remove(DbLockFile::PathFor(p.DbFilePath)));
        ASSERT_TRUE(clock.Acquire(p.DbFilePath, DbLockFile::Mode::Shared));
        DialogScript inner;
        // Two boxes in this order: first why the database is in use, then that nothing was
        // changed.
        inner.ExpectMsgBox(QStringLiteral("Tempolark cannot be Restored at this time!"), dialogs::Ok)
            .TextContains(QStringLiteral("while the Tempolark is open."));
        inner.ExpectMsgBox(QStringLiteral("Unable to Restore"), dialogs::Ok)
            .TextContains(QStringLiteral("The database was not restored; it is as it was."));
        RestoreAll(w);
        // Checked inside the window, so a missing second box is reported as such and not only
        // through the status text.
        EXPECT_EQ(inner.Pending(), 0);
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Nothing was restored."));
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    ExpectNothingLeftBeside();
}

// The archive itself is in order and the entry extracts without error; 4096 letters x are simply
// not a database. The refusal has to come from the check of the extracted file.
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
        // Queued after the rows are selected and before the restore starts, so it fires as soon as
        // the running restore lets events through. RestoreAll is not used here because it leaves
        // no room between those two clicks.
        QTimer::singleShot(0, &w, [&w] { w.cmdBkUp_Click(2); });
        w.cmdBkUp_Click(1);
        EXPECT_FALSE(w.isVisible());
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Finished"));
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    ExpectNothingLeftBeside();
}

// One archive with a single entry that must not be restored, together with what to look for on
// disk afterwards.
struct Hostile {
    const char* label;
    ArchiveEntry entry;
    const char* outside; // a path, relative to the program folder, that must not appear
    const char* said = ""; // what the refusal says of the entry beside its name
};

void PrintTo(const Hostile& h, std::ostream* os)
{
    *os << h.label;
}

class HostileArchives : public BackupRestoreTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileArchives, AreRefusedWithTheLiveDatabaseUntouched)
{
    ArchiveEntry entry = GetParam().entry;
    // The folder differs from run to run, so a parameter can only mark its place with "@";
    // "@abs-x" becomes a full path inside the test's folder.
    entry.name.replace(QStringLiteral("@"), folder.Path());
    MakeArchive(archive, {entry});
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        // The entry is still listed. Refusal comes only when a restore is asked for, so the user
        // can see what the archive holds.
        ASSERT_EQ(w.FileCount(), 1);
        DialogScript inner;
        // The name is taken from the window's own list, so the box must name the entry as the user
        // saw it. For the link the text has to contain "tl.mdb: a link, not a file".
        inner.ExpectMsgBox(QStringLiteral("Unable to Restore"), dialogs::Ok)
            .TextContains(w.FileArray().Value(0, 0) + QString::fromLatin1(GetParam().said));
        RestoreAll(w);
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Finished"));
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    // Looks both beside the archive and in the program folder. Unpacked relative to backups,
    // "../x" would land at x in the program folder, which the second check covers.
    EXPECT_FALSE(QFileInfo::exists(QDir(folder.Path() + QStringLiteral("backups")).filePath(QString::fromLatin1(GetParam().outside))));
    EXPECT_FALSE(QFileInfo::exists(folder.FilePath(QString::fromLatin1(GetParam().outside))));
    ExpectNothingLeftBeside();
}

// The first four cases vary where an entry would land or what it is: a step up, a full path, a
// link, a subfolder. The last is a plain file in the right place, but named like the database's
// journal, which SQLite would look for beside tl.mdb.
INSTANTIATE_TEST_SUITE_P(
    Entries, HostileArchives,
    ::testing::Values(Hostile{"ParentFolder", {QStringLiteral("../x"), "evil"}, "x"},
                      Hostile{"AbsolutePath", {QStringLiteral("@abs-x"), "evil"}, "abs-x"},
                      Hostile{"Link", {QStringLiteral("tl.mdb"), "/etc/passwd", true}, "tl.mdb-link", ": a link, not a file"},
                      Hostile{"SubFolder", {QStringLiteral("sub/tl.mdb"), "evil"}, "sub"},
                      Hostile{"OtherName", {QStringLiteral("tl.mdb-journal"), "evil"}, "tl.mdb-journal"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(BackupRestoreTest, EntriesAreListedByNameAndNothingSelectedAsksWhich)
{
    // Added as b, tl, a, which is neither the sorted order nor its reverse, so the order checked
    // below cannot come from the archive by chance.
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
        // With nothing selected, button 1 raises the box and restores nothing. Button 3 then
        // selects all rows and button 4 clears them, which leaves the selection empty again.
        w.cmdBkUp_Click(1);
        w.cmdBkUp_Click(3);
        w.cmdBkUp_Click(4);
        EXPECT_TRUE(w.tdbFileList()->selectionModel()->selectedRows().isEmpty());
    });
}

TEST_F(BackupRestoreTest, AMissingArchiveIsAnnouncedOnOpening)
{
    // The folder exists and only the file is missing. The value is stored, so this is not the same
    // as having no remembered archive.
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

TEST_F(BackupRestoreTest, ABackupOfADatabaseLeftMidWriteByACrashedClockHoldsItsSettledRows)
{
    // Read before the simulated crash, so these are the last settled rows; whatever the broken
    // write had changed must appear neither in the archive nor in the live file.
    const QString rows = Contents(p.DbFilePath);
    CrashMidWrite(p.DbFilePath);
    BackUp();
    const QString copy = folder.FilePath(QStringLiteral("copy.mdb"));
    // Unpacks the archive directly, without RestoreDatabase, so the comparison shows what the
    // backup stored and not what a restore might have put right.
    ASSERT_TRUE(zipfile::Extract(archive, QStringLiteral("tl.mdb"), copy).Succeeded());
    EXPECT_EQ(Contents(copy), rows);
    EXPECT_EQ(Contents(p.DbFilePath), rows);
}

struct LinkKind {
    const char* label;
    // What the panel is given for data/tl.mdb ("@" is the test's folder; tl-link.mdb there leads to
    // data/tl.mdb), and the link made for it, leading to `target`.
    const char* path;
    const char* link;
    const char* target;
};

void PrintTo(const LinkKind& k, std::ostream* os)
{
    *os << k.label;
}

class LinkedCrashedBackups : public BackupRestoreTest, public ::testing::WithParamInterface<LinkKind> {};

// The clock crashed writing through a link, so its journal lies beside the file itself: the backup
// through the link plays that journal back and archives the settled rows, whatever the link.
TEST_P(LinkedCrashedBackups, HoldTheSettledRowsOfTheFileItself)
{
    QDir().mkpath(folder.Path() + QStringLiteral("data"));
    QDir().mkpath(folder.Path() + QStringLiteral("sub"));
    const QString real = folder.Path() + QStringLiteral("data/tl.mdb");
    // Moves the database away first, which frees its old name for the link that some of the cases
    // put there.
    ASSERT_TRUE(QFile::rename(p.DbFilePath, real));
    ASSERT_TRUE(QFile::link(real, folder.Path() + QStringLiteral("tl-link.mdb")));
    const auto at = [this](const char* text) { return QString::fromUtf8(text).replace(QStringLiteral("@"), folder.Path()); };
    // The link stores its target exactly as written. "../data/tl.mdb" is therefore followed from
    // the folder that holds the link, sub, and not from the working directory.
    ASSERT_EQ(::symlink(QFile::encodeName(at(GetParam().target)).constData(), QFile::encodeName(at(GetParam().link)).constData()), 0);
    p.DbFilePath = at(GetParam().path);
    // Read from the real file before the crash, so the expected rows do not depend on the link
    // under test.
    const QString rows = Contents(real);
    CrashMidWrite(p.DbFilePath);
    // Makes sure the situation is the intended one: the journal lies beside the real file,
    // although the crash happened through the link.
    ASSERT_TRUE(QFile::exists(real + QStringLiteral("-journal")));
    InBackupWindow([&](frmBackup& w) {
        w.txtZipArchive()->setText(archive);
        w.cmdBkUp_Click(1);
        EXPECT_EQ(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
        w.cmdBkUp_Click(2);
    });
    const QString copy = folder.FilePath(QStringLiteral("copy.mdb"));
    ASSERT_TRUE(zipfile::Extract(archive, QStringLiteral("tl.mdb"), copy).Succeeded());
    EXPECT_EQ(Contents(copy), rows);
    EXPECT_EQ(Contents(real), rows);
    // The journal is gone once it has been played back. Left in place, it would still be waiting
    // to be applied to the real file.
    EXPECT_FALSE(QFile::exists(real + QStringLiteral("-journal")));
}

// In FolderLink the folder is the link and the file name in the path is real, so `link` and `path`
// differ. LinkToALink takes two hops: sub/tl.mdb leads to tl-link.mdb, which leads to data/tl.mdb.
INSTANTIATE_TEST_SUITE_P(Links, LinkedCrashedBackups,
                         ::testing::Values(LinkKind{"FileLink", "@tl.mdb", "@tl.mdb", "@data/tl.mdb"},
                                           LinkKind{"RelativeLink", "@sub/tl.mdb", "@sub/tl.mdb", "../data/tl.mdb"},
                                           LinkKind{"FolderLink", "@linked/tl.mdb", "@linked", "@data"},
                                           LinkKind{"LinkToALink", "@sub/tl.mdb", "@sub/tl.mdb", "@tl-link.mdb"}),
                         [](const auto& info) { return std::string(info.param.label); });

// Played into the restored file, the crashed clock's journal would put back its own pages: the
// archive's employees would be gone while the file still passed its integrity check.
TEST_F(BackupRestoreTest, ARestoreSettlesTheJournalOfACrashedClockBeforeTheKeep)
{
    // Three states have to stay apart: the archived rows, the rows after the delete, and the write
    // broken off by the crash. The first must end up live and the second in the kept copy, while
    // the third must survive nowhere.
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    const QString archived = Contents(p.DbFilePath);
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock WHERE EmployeeId > 2")));
    const QString before = Contents(p.DbFilePath);
    CrashMidWrite(p.DbFilePath);
    const RestoreOutcome r = RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {},
                                             QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    EXPECT_EQ(Contents(p.DbFilePath), archived);
    EXPECT_EQ(Contents(r.KeptAs), before);
    // A journal still lying under the live name would be taken by SQLite for that of the restored
    // file and applied to it on the next opening.
    EXPECT_FALSE(QFile::exists(p.DbFilePath + QStringLiteral("-journal")));
}

struct NotADatabase {
    const char* label;
    const char* sql; // run on a copy of the base database, or alone when `alone`
    bool alone = false;
};

void PrintTo(const NotADatabase& c, std::ostream* os)
{
    *os << c.label;
}

class RestoredFileChecks : public BackupRestoreTest, public ::testing::WithParamInterface<NotADatabase> {};

// A restored file is checked as the clock checks a database at start, before anything is replaced.
TEST_P(RestoredFileChecks, AFileTheClockWouldRefuseNeverReplacesTheDatabase)
{
    const QString sql = QString::fromLatin1(GetParam().sql);
    const QString bad = GetParam().alone ? folder.DatabaseFromSql(sql, QStringLiteral("bad.mdb"))
                                         : folder.DatabaseWithSql(sql, QStringLiteral("bad.mdb"));
    // The bad file is stored under the database's name, since that is the entry the restore asks
    // for. Compress packs it as it is, so the archive is in order and only its content is wrong.
    ASSERT_TRUE(zipfile::Compress(archive, bad, QStringLiteral("tl.mdb"), BackupCompressionLevel).Succeeded());
    QFile::remove(bad);
    const QByteArray live = Read(p.DbFilePath);
    const RestoreOutcome r = RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {}, QDateTime::currentDateTime());
    EXPECT_FALSE(r.Restored);
    EXPECT_TRUE(r.Why.contains(QStringLiteral("damaged"))) << r.Why.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), live);
    // The archive test must reject the same files, or a backup could be reported as passed and
    // then be refused on the day it is needed.
    EXPECT_FALSE(TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded());
    ExpectNothingLeftBeside();
    // The scratch files of both checks must be gone as well. Hidden ones and folders are included,
    // which ExpectNothingLeftBeside does not cover.
    EXPECT_EQ(QDir(folder.Path()).entryList({QStringLiteral("*tlscratch*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// The first case is built from its SQL alone and has a version but none of the other tables; the
// rest start from the base database and spoil one thing. In DamagedIndex the index stores Ames and
// Byrd, while its declaration afterwards calls for Zoe and Yan. writable_schema lets the UPDATE
// change the declaration without rebuilding the index.
INSTANTIATE_TEST_SUITE_P(
    Files, RestoredFileChecks,
    ::testing::Values(
        NotADatabase{"OnlyTheVersionTable", "CREATE TABLE DbVersion (VersionNmbr INTEGER); INSERT INTO DbVersion VALUES (12);", true},
        NotADatabase{"EmptyVersionTable", "DELETE FROM DbVersion;"},
        NotADatabase{"NoPasswordsTable", "DROP TABLE Passwords;"},
        // The index is built on the last names and then declared on the first names: every
        // entry of it is wrong while the tables read fine.
        NotADatabase{"DamagedIndex",
                     "INSERT INTO Employees (LastName, FirstName, Wage) VALUES ('Ames', 'Zoe', 10), ('Byrd', 'Yan', 11);"
                     "CREATE INDEX ixNames ON Employees (LastName);"
                     "PRAGMA writable_schema = ON;"
                     "UPDATE sqlite_schema SET sql = 'CREATE INDEX ixNames ON Employees (FirstName)' WHERE name = 'ixNames';"}),
    [](const auto& info) { return std::string(info.param.label); });

// An archive can be intact and still be useless. The same file fails when asked for tl.mdb and
// passes when asked for other.mdb, so the name is what decides.
TEST_F(BackupRestoreTest, TheArchiveTestFailsWithoutTheDatabaseEntry)
{
    ASSERT_TRUE(zipfile::Compress(archive, p.DbFilePath, QStringLiteral("other.mdb"), BackupCompressionLevel).Succeeded());
    EXPECT_FALSE(TestBackup(archive, QStringLiteral("tl.mdb")).Succeeded());
    EXPECT_TRUE(TestBackup(archive, QStringLiteral("other.mdb")).Succeeded());
}

TEST_F(BackupRestoreTest, AnArchiveWithTwoDatabaseEntriesIsRefusedSayingWhy)
{
    const QString other = folder.DatabaseWithSql(QStringLiteral("DELETE FROM TimeClock;"), QStringLiteral("other.mdb"));
    // Written byte by byte because libzip's zip_file_add refuses a name that is already present,
    // so MakeArchive could not build this. The first entry has no punches and the second has all
    // of them, so choosing by position would decide which rows come back.
    WriteRawZip(archive, {{QStringLiteral("tl.mdb"), Read(other), std::nullopt},
                          {QStringLiteral("tl.mdb"), Read(p.DbFilePath), std::nullopt}});
    QFile::remove(other);
    const QByteArray live = Read(p.DbFilePath);
    StoreLocation(archive);
    InRestoreWindow([&](frmRestore& w) {
        ASSERT_EQ(w.FileCount(), 2);
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("Unable to Restore"), dialogs::Ok)
            .TextContains(QStringLiteral("The archive holds 2 entries named tl.mdb"));
        RestoreAll(w);
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Finished"));
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    ExpectNothingLeftBeside();
}

// The restore must follow the link: the new database and the kept copy both go into data, beside
// the real file. Replacing the link itself would leave the old database in data and a second,
// separate one in the program folder.
TEST_F(BackupRestoreTest, ADatabaseReachedThroughALinkIsRestoredWhereItLivesAndTheLinkStays)
{
    ASSERT_TRUE(BackupDatabase(p.DbFilePath, archive).Succeeded());
    const QString archived = Contents(p.DbFilePath);
    const QString data = folder.Path() + QStringLiteral("data/");
    QDir().mkpath(data);
    ASSERT_TRUE(QFile::rename(p.DbFilePath, data + QStringLiteral("tl.mdb")));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("tl.mdb"), p.DbFilePath));
    ASSERT_TRUE(RunSqlOnFile(p.DbFilePath, QStringLiteral("DELETE FROM TimeClock")));
    const RestoreOutcome r = RestoreDatabase(archive, QStringLiteral("tl.mdb"), p.DbFilePath, {}, {},
                                             QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    ASSERT_TRUE(r.Restored) << r.Why.toStdString();
    // Had the restored file been moved onto the link's name, this would now be a regular file.
    EXPECT_TRUE(QFileInfo(p.DbFilePath).isSymLink());
    EXPECT_EQ(Contents(data + QStringLiteral("tl.mdb")), archived);
    EXPECT_EQ(r.KeptAs, data + QStringLiteral("tl-20260304-050607.mdb"));
}

struct GuardedTarget {
    const char* label;
    // The archive path typed; "@" is the program folder.
    const char* path;
};

void PrintTo(const GuardedTarget& c, std::ostream* os)
{
    *os << c.label;
}

class GuardedArchivePaths : public BackupRestoreTest, public ::testing::WithParamInterface<GuardedTarget> {};

TEST_P(GuardedArchivePaths, AreRefusedBeforeAnythingIsWritten)
{
    // Gives the clock's file name known content in the test folder, so the check at the end can
    // tell whether the backup wrote over it.
    Write(folder.FilePath(TimeClockFileName()), "the clock's program");
    // These two links give a second path to the program folder and a harmless-looking .zip name
    // for the database. Comparing paths as text would miss both.
    QFile::link(folder.Path(), folder.Path() + QStringLiteral("linked"));
    QFile::link(p.DbFilePath, backups + QStringLiteral("db.zip"));
    QString path = QString::fromLatin1(GetParam().path);
    path.replace(QStringLiteral("@"), folder.Path());
    path.replace(QStringLiteral("%clock"), TimeClockFileName());
    const QByteArray live = Read(p.DbFilePath);
    const QByteArray program = Read(folder.FilePath(TimeClockFileName()));
    // Called without a window, so the refusal is shown to lie in BackupDatabase itself and holds
    // for any caller that passes it the list of program files.
    const zipfile::Result r = BackupDatabase(p.DbFilePath, path, {}, ProgramFiles(p.ThisDir));
    EXPECT_FALSE(r.Succeeded());
    EXPECT_TRUE(r.Text.contains(QStringLiteral("never writes over"))) << r.Text.toStdString();
    EXPECT_EQ(Read(p.DbFilePath), live);
    EXPECT_EQ(Read(folder.FilePath(TimeClockFileName())), program);
    // Neither a journal nor a lock file exists, so for the cases that name one of these, the
    // refusal came before the file could be created.
    EXPECT_FALSE(QFile::exists(p.DbFilePath + QStringLiteral("-journal")));
    EXPECT_FALSE(QFile::exists(DbLockFile::PathFor(p.DbFilePath)));
}

// The first six cases are different spellings of, or links to, the live database. The folder's
// path already ends in a slash, so "@/tl.mdb" has two in a row. The journal and the lock file are
// refused even though they do not exist at that moment.
INSTANTIATE_TEST_SUITE_P(Paths, GuardedArchivePaths,
                         ::testing::Values(GuardedTarget{"TheDatabase", "@tl.mdb"}, GuardedTarget{"DotSlash", "@./tl.mdb"},
                                           GuardedTarget{"DoubleSlash", "@/tl.mdb"},
                                           GuardedTarget{"DotDot", "@backups/../tl.mdb"},
                                           GuardedTarget{"LinkedFolder", "@linked/tl.mdb"},
                                           GuardedTarget{"LinkToTheDatabase", "@backups/db.zip"},
                                           GuardedTarget{"Journal", "@tl.mdb-journal"}, GuardedTarget{"LockFile", "@tl.ldb"},
                                           GuardedTarget{"TheClocksProgram", "@%clock"}),
                         [](const auto& info) { return std::string(info.param.label); });

// The same refusal as seen in the window: it reaches the user as a box, the status does not claim
// success, and the database's path is not remembered as an archive location.
TEST_F(BackupRestoreTest, TypingTheDatabaseAsTheArchiveSaysSoAndKeepsTheDatabase)
{
    const QByteArray live = Read(p.DbFilePath);
    InBackupWindow([&](frmBackup& w) {
        DialogScript inner;
        inner.ExpectMsgBox(QStringLiteral("tlUtilityPanel"), dialogs::Ok).TextContains(QStringLiteral("never writes over"));
        w.txtZipArchive()->setText(p.DbFilePath);
        w.cmdBkUp_Click(1);
        EXPECT_NE(w.lblStatus()->text(), QStringLiteral("Integrity Test Passed; Backup Completed"));
        w.cmdBkUp_Click(2);
    });
    EXPECT_EQ(Read(p.DbFilePath), live);
    EXPECT_FALSE(registry::Read(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Folders"),
                                QStringLiteral("ZipArchive")));
}

TEST_F(BackupRestoreTest, WithoutADatabasePathTheRestoreWindowDoesNotOpen)
{
    p.DbFilePath.clear();
    DialogScript script;
    script.ExpectMsgBox(QStringLiteral("Unable to Backup"), dialogs::Ok).TextIs(QStringLiteral("The path to the database is unknown"));
    // The box is raised by the constructor, so the script has to be ready before this line. A
    // window that reports Loaded() as false is not to be shown.
    frmRestore w(p);
    EXPECT_FALSE(w.Loaded());
}

} // namespace

namespace {

// What the file dialog returns and what must then stand in the text box. No value in `chosen`
// means that the dialog was cancelled, which is different from an empty name.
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
    // A known text to start from, so that a cancelled dialog can be seen to leave it alone.
    w.txtZipArchive()->setText(QStringLiteral("/before.zip"));
    DialogScript script;
    script.ExpectSaveFile(QStringLiteral("Backup"), GetParam().chosen).Existing(dialogs::ExistingFile::AskToReplace);
    w.cmdBkUp_Click(0);
    EXPECT_EQ(w.txtZipArchive()->text(), QString::fromLatin1(GetParam().expected));
    // Holds for the cancelled case too: once Browse has been used, button 2 reads Done whatever
    // the dialog returned.
    EXPECT_EQ(w.cmdBkUp(2)->text(), QStringLiteral("Done"));
}

// Blanks around the name are trimmed before the ending is looked at. The ending is compared with
// regard to case, so "/b/X.ZIP" gets another .zip added, while "/b/x.zip" stays as it is.
INSTANTIATE_TEST_SUITE_P(Names, BackupBrowse,
                         ::testing::Values(BrowseCase{"Plain", QStringLiteral(" /b/x.zip "), "/b/x.zip"},
                                           BrowseCase{"NoExtension", QStringLiteral("/b/x"), "/b/x.zip"},
                                           BrowseCase{"UpperCase", QStringLiteral("/b/X.ZIP"), "/b/X.ZIP.zip"},
                                           BrowseCase{"Cancelled", std::nullopt, "/before.zip"}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace

namespace {

// Checks that the instruction text is not cut off and that the controls below it neither cover it
// nor leave the window.
void ExpectWholeInstruction(ArchiveWindow& w)
{
    w.show();
    // The layout is settled only when the show events have been handled; before that, the sizes
    // read below would be provisional.
    QApplication::processEvents();
    auto* prompt = w.findChild<QLabel*>(QStringLiteral("Prompt"));
    ASSERT_NE(prompt, nullptr);
    // For a label that wraps its text, heightForWidth gives the height the whole text needs at the
    // present width. A smaller label would hide its last lines.
    EXPECT_GE(prompt->height(), prompt->heightForWidth(prompt->width()));
    // These positions are relative to each widget's parent, so the comparison holds only while the
    // label and the text box lie in the same one.
    EXPECT_LE(prompt->geometry().bottom(), w.txtZipArchive()->geometry().top());
    EXPECT_LE(w.ProgressBar()->geometry().bottom(), w.height());
    w.hide();
}

TEST_F(BackupRestoreTest, BothWindowsShowTheirWholeInstructionAndTheRestoreListItsHeadings)
{
    // One entry is enough to have the restore window list something; with a missing or unreadable
    // archive the list is hidden.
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
