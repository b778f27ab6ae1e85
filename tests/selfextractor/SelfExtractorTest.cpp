/*
 * Calls sfx::RunSelfExtractor and follows a run from the dialog through the message box to the
 * exit code. Each run needs its expectations queued in a DialogScript beforehand: a callback that
 * acts on the dialog, then any folder choice or message box to come. Some tests extract for real
 * and compare the target with the sample folder. Others pass a shell script as the core, to see
 * which arguments it receives, whether it ran at all, or what becomes of its exit code.
 */
#include "SfxFiles.h"

#include "support/DialogScript.h"
#include "selfextractor/ExtractCore.h"
#include "selfextractor/ExtractDialog.h"
#include "selfextractor/SelfExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace sfxtest;

namespace {

const QString Success = QStringLiteral("Archive sucessfully extracted.  ");
const QString FailureText = QStringLiteral("Error occured while extracting archive:  \r\n");
// Success is reported with the information icon and a failed extraction with the critical one; a
// folder the dialog refuses gets the exclamation icon instead.
const int InfoBox = dialogs::OkOnly | dialogs::Information;
const int StopBox = dialogs::OkOnly | dialogs::Critical;

// The cast is to a reference, so a dialog of another type throws std::bad_cast instead of yielding
// a null pointer.
sfx::ExtractDialog& AsExtractDialog(QDialog& dlg)
{
    return dynamic_cast<sfx::ExtractDialog&>(dlg);
}

void Click(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Plays the person: optionally types a folder, then presses Unzip.
std::function<void(QDialog&)> UnzipInto(const QString& folder)
{
    // Captures the folder by value, because callers pass temporaries and the function runs later,
    // once the dialog is open.
    return [folder](QDialog& dlg) {
        auto& d = AsExtractDialog(dlg);
        d.FolderEdit()->setText(folder);
        Click(d.UnzipButton());
    };
}

// A stand-in core that records the arguments it was given, one a line, and ends with `code`.
QString RecordingCore(const QString& folder, int code)
{
    const QString path = folder + QStringLiteral("/fake-unzip");
    // "$@" in quotes keeps an argument with blanks or a star whole, on one line of the record.
    // arg() replaces only a % followed by a number, so the %s of printf survives, while %1 becomes
    // the folder and %2 the exit code.
    const QString script = QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1/args\"\nexit %2\n")
                               .arg(folder)
                               .arg(code);
    WriteAll(path, script.toUtf8());
    // The script is started as a program, which needs the execute permission; without it the run
    // would end as one whose unzip cannot start.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Compares the lists of names first, which shows missing and surplus files alike, and then the
// contents file by file.
void ExpectSampleIn(const QString& folder)
{
    EXPECT_EQ(FilesBelow(folder), FilesBelow(SampleFolder()));
    for (const QString& file : FilesBelow(SampleFolder()))
        EXPECT_EQ(ReadAll(folder + QLatin1Char('/') + file), ReadAll(SampleFolder() + QLatin1Char('/') + file)) << file.toStdString();
}

// Sets an environment variable for the length of a scope. On leaving, the old value comes back, or
// the variable is removed if there was none, so one test's TMPDIR does not reach the next.
class EnvVar {
public:
    // The old state is read in the initialiser list, before the body overwrites it.
    EnvVar(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~EnvVar()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed
    // here do.
    const char* name_;
    // Tells a variable that was unset from one that was set to an empty value, which old_ alone
    // would not show clearly.
    bool had_;
    QByteArray old_;
};

} // namespace

// The folder offered at first is a new one of this user's own inside their temporary folder: a link
// that somebody else planted in the shared temporary folder under a name the archive uses leads
// nowhere.
TEST(SelfExtractor, UnzipWithTheOfferedFolderExtractsIntoANewFolderOfTheUsersOwn)
{
    QTemporaryDir temp;
    QTemporaryDir victim;
    // If the archive were unpacked straight into the temporary folder, an entry such as
    // docs/notes.txt would pass through this link and land in the victim folder.
    ASSERT_TRUE(QFile::link(victim.path(), temp.filePath(QStringLiteral("docs"))));
    // Has to be in place before the run, because the dialog makes its offered folder below the
    // temporary folder.
    const EnvVar tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    QString offered;
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, [&](QDialog& dlg) {
        auto& d = AsExtractDialog(dlg);
        offered = d.OfferedFolder();
        // The box shows the folder with a closing slash, which OfferedFolder() leaves out.
        EXPECT_EQ(d.FolderEdit()->text(), offered + QLatin1Char('/'));
        EXPECT_EQ(QFileInfo(offered).absolutePath(), temp.path());
        struct stat st {};
        // lstat looks at the entry itself: a symbolic link in the folder's place would fail the
        // directory check, where stat would describe the link's target.
        EXPECT_EQ(::lstat(QFile::encodeName(offered).constData(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        // The mask takes in the set-id and sticky bits too, so the mode must be exactly 0700, with
        // nothing for group or others.
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        EXPECT_EQ(st.st_uid, ::geteuid());
        Click(d.UnzipButton());
    });
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok).TextIs(Success).Style(InfoBox);

    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile()), 0);
    // With an empty string the checks below would look for paths such as /readme.txt, so the test
    // stops if the callback never noted the folder.
    ASSERT_FALSE(offered.isEmpty());
    ExpectSampleIn(offered);
    EXPECT_TRUE(QDir(victim.path()).isEmpty()) << "written through the planted link";
}

TEST(SelfExtractor, EveryRunOffersAFolderOfItsOwnAndAnUnusedOneGoesAgain)
{
    QTemporaryDir temp;
    const EnvVar tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    QString first;
    {
        // Both dialogs are alive together, so the second must find a name while the first folder
        // still exists. Leaving the block destroys both, which is when unused folders have to go.
        sfx::ExtractDialog one;
        sfx::ExtractDialog two;
        first = one.OfferedFolder();
        EXPECT_TRUE(QFileInfo(first).isDir());
        EXPECT_NE(first, two.OfferedFolder());
    }
    EXPECT_FALSE(QFileInfo::exists(first)) << "an unused offered folder stays behind";
    // Another folder typed: it is used as typed, and the offered one goes.
    const QString typed = temp.filePath(QStringLiteral("mine"));
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, UnzipInto(typed));
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok).TextIs(Success);
    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile()), 0);
    ExpectSampleIn(typed);
    // The typed folder is the only entry left, which shows that this run's offered folder was
    // removed as well.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("mine")});
}

namespace {

// Runs the self-extractor with `spoil` done to the offered folder before Unzip: the folder must be
// refused, the dialog stay open, and the core never run.
void ExpectTheSpoiledOfferedFolderRefused(const std::function<void(const QString& offered)>& spoil)
{
    QTemporaryDir temp;
    // The script and its record lie outside the temporary folder, apart from the offered folder
    // that gets spoiled.
    QTemporaryDir recorded;
    const EnvVar tmpdir("TMPDIR", QFile::encodeName(temp.path()));
    const QString core = RecordingCore(recorded.path(), 0);
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, [&](QDialog& dlg) {
        auto& d = AsExtractDialog(dlg);
        spoil(d.OfferedFolder());
        Click(d.UnzipButton());
        // The message box has been answered within the click above. An empty target means the
        // folder was not accepted.
        EXPECT_TRUE(d.TargetFolder().isEmpty());
        // The refusal leaves the dialog open, so the run can end only when it is cancelled; that
        // is also why the exit code is 0.
        Click(d.CancelButton());
    });
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok)
        .Style(dialogs::OkOnly | dialogs::Exclamation)
        .TextContains(QStringLiteral("no longer yours alone"));
    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile(), core), 0);
    // The script writes this file whenever it runs, so its absence proves that the core was not
    // started.
    EXPECT_FALSE(QFile::exists(recorded.filePath(QStringLiteral("args")))) << "the core ran";
}

} // namespace

TEST(SelfExtractor, AnOfferedFolderReplacedMeanwhileIsRefusedAndNothingIsWritten)
{
    // The link's target is itself a private folder of this user, so a check that followed the link
    // would find owner and mode in order.
    QTemporaryDir victim;
    // A failed ASSERT in this lambda leaves only the lambda; the click on Unzip in the helper
    // still follows.
    ExpectTheSpoiledOfferedFolderRefused([&](const QString& offered) {
        // A clean-up of the temporary folder took it, and somebody else's link took its name.
        ASSERT_TRUE(QDir(offered).removeRecursively());
        ASSERT_TRUE(QFile::link(victim.path(), offered));
    });
    EXPECT_TRUE(QDir(victim.path()).isEmpty()) << "written through the planted link";
}

// The offered folder is used only while it is closed to everybody else: once its mode lets another
// user in (to plant a link under a name the archive uses, or to read what is unpacked), it is refused.
TEST(SelfExtractor, AnOfferedFolderOpenedToOthersMeanwhileIsRefusedAndNothingIsWritten)
{
    // The modes open the folder in different ways: 0777 to everybody, 0730 lets the group write
    // and enter, 0705 lets others list and enter, 0740 lets the group only list. A check of the
    // write bits alone would miss the last two.
    for (const mode_t mode : {mode_t{0777}, mode_t{0730}, mode_t{0705}, mode_t{0740}}) {
        // The trace prints the mode in decimal, so 0730 appears as 472.
        SCOPED_TRACE(mode);
        ExpectTheSpoiledOfferedFolderRefused(
            [mode](const QString& offered) { ASSERT_EQ(::chmod(QFile::encodeName(offered).constData(), mode), 0); });
    }
}

TEST(SelfExtractor, BrowsedFolderReplacesTheTextAndReceivesTheFiles)
{
    QTemporaryDir chosen;
    DialogScript script;
    // The click on Browse returns once the folder request queued below has been answered, so the
    // box can be read right after it.
    script.ExpectModal(sfx::DialogCaption, [&](QDialog& dlg) {
        auto& d = AsExtractDialog(dlg);
        Click(d.BrowseButton());
        EXPECT_EQ(d.FolderEdit()->text(), chosen.path());
        Click(d.UnzipButton());
    });
    // The browse starts at its own default place, not at the folder in the box.
    script.ExpectFolder(sfx::BrowseTitle, chosen.path()).TextIs(QString());
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok).TextIs(Success);

    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile()), 0);
    ExpectSampleIn(chosen.path());
}

TEST(SelfExtractor, CancelledBrowseKeepsTheTypedFolder)
{
    QTemporaryDir typed;
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, [&](QDialog& dlg) {
        auto& d = AsExtractDialog(dlg);
        d.FolderEdit()->setText(typed.path());
        Click(d.BrowseButton());
        EXPECT_EQ(d.FolderEdit()->text(), typed.path());
        Click(d.UnzipButton());
    });
    // No value stands for a folder dialog that was left without a choice.
    script.ExpectFolder(sfx::BrowseTitle, std::nullopt);
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok).TextIs(Success);

    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile()), 0);
    ExpectSampleIn(typed.path());
}

TEST(SelfExtractor, ExistingFilesAreOverwrittenWithoutAQuestion)
{
    QTemporaryDir target;
    // WriteAll opens files but makes no folders, so docs has to exist before the old notes are
    // written.
    QDir(target.path()).mkpath(QStringLiteral("docs"));
    ASSERT_TRUE(WriteAll(target.filePath(QStringLiteral("readme.txt")), "old readme"));
    // The old text is the longer one on purpose: if the file were overwritten without being cut,
    // its tail would remain and the comparison would fail.
    ASSERT_TRUE(WriteAll(target.filePath(QStringLiteral("docs/notes.txt")), "old notes that are longer than the new ones"));
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, UnzipInto(target.path()));
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok).TextIs(Success);

    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile()), 0);
    ExpectSampleIn(target.path());
}

TEST(SelfExtractor, CancelOrClosingEndsWithZeroAndNoMessage)
{
    // Button, Escape key and closing the window reach the dialog by different routes, and all must
    // end the run alike.
    const std::function<void(QDialog&)> ways[] = {
        [](QDialog& dlg) { Click(AsExtractDialog(dlg).CancelButton()); },
        [](QDialog& dlg) { QTest::keyClick(&dlg, Qt::Key_Escape); },
        [](QDialog& dlg) { dlg.close(); },
    };
    for (const auto& way : ways) {
        QTemporaryDir temp;
        const EnvVar tmpdir("TMPDIR", QFile::encodeName(temp.path()));
        const QString core = RecordingCore(temp.path(), 0);
        {
            DialogScript script;
            script.ExpectModal(sfx::DialogCaption, way);
            EXPECT_EQ(sfx::RunSelfExtractor(SampleFile(), core), 0);
        }
        EXPECT_FALSE(QFile::exists(temp.filePath(QStringLiteral("args")))) << "the core ran";
    }
}

TEST(SelfExtractor, DamagedEntryReportsItsFailureTextAndExitCode)
{
    QTemporaryDir work;
    const QByteArray content(400, 'A');
    ASSERT_TRUE(WriteAll(work.filePath(QStringLiteral("payload.txt")), content));
    // With -0 the file is stored uncompressed, so its 400 letters stand in the archive byte for
    // byte and indexOf can find them.
    ASSERT_EQ(RunProgram(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-0"), QStringLiteral("damaged.zip"),
                                          QStringLiteral("payload.txt")}, work.path()), 0);
    QByteArray zip = ReadAll(work.filePath(QStringLiteral("damaged.zip")));
    const qsizetype at = zip.indexOf(content);
    ASSERT_GE(at, 0);
    // Changes one byte in the middle of the data, clear of the headers. The archive's structure
    // stays readable, but the entry no longer matches its stored CRC.
    zip[at + 200] = 'B';
    ASSERT_TRUE(WriteAll(work.filePath(QStringLiteral("damaged.zip")), zip));
    const QString sfxFile = work.filePath(QStringLiteral("damaged-sfx"));
    ASSERT_TRUE(MakeSelfExtractor(work.filePath(QStringLiteral("damaged.zip")), sfxFile));

    const QString target = work.filePath(QStringLiteral("target"));
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, UnzipInto(target));
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok)
        .TextIs(FailureText + QStringLiteral("a generic error in the zipfile format detected.  "))
        .Style(StopBox);

    // The 2 is unzip's own exit code, handed on unchanged and also used to pick the text above.
    EXPECT_EQ(sfx::RunSelfExtractor(sfxFile), 2);
}

TEST(SelfExtractor, EntryClimbingOutOfTheTargetWritesNothingOutsideIt)
{
    QTemporaryDir work;
    QDir(work.path()).mkpath(QStringLiteral("pack/inner"));
    ASSERT_TRUE(WriteAll(work.filePath(QStringLiteral("pack/evil")), "outside"));
    // Run from pack/inner, so ../evil names the file in pack and is stored with the climb in its
    // name.
    ASSERT_EQ(RunProgram(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("../evil.zip"), QStringLiteral("../evil")},
                  work.filePath(QStringLiteral("pack/inner"))),
              0);
    QByteArray listing;
    ASSERT_EQ(RunProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), work.filePath(QStringLiteral("pack/evil.zip"))}, {}, &listing), 0);
    // Makes sure the archive really holds the climbing name; had zip dropped the "../", the test
    // would pass without testing anything.
    ASSERT_EQ(listing.trimmed(), "../evil");
    const QString sfxFile = work.filePath(QStringLiteral("pack/evil-sfx"));
    ASSERT_TRUE(MakeSelfExtractor(work.filePath(QStringLiteral("pack/evil.zip")), sfxFile));

    // The target lies one level down, so a followed "../evil" would land in this folder, where the
    // checks below look.
    QTemporaryDir outside;
    const QString target = outside.filePath(QStringLiteral("target"));
    // An option variable asking unzip to keep "../" must not reach it.
    const EnvVar unzipOptions("UNZIP", "-:");
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, UnzipInto(target));
    auto box = script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok);

    const int code = sfx::RunSelfExtractor(sfxFile);
    // Which code unzip ends with is left open; the text shown only has to agree with the code
    // returned.
    EXPECT_EQ(box.Text(), sfx::ResultText({true, code}));
    EXPECT_FALSE(QFile::exists(outside.filePath(QStringLiteral("evil"))));
    for (const QString& file : FilesBelow(outside.path()))
        EXPECT_TRUE(file.startsWith(QStringLiteral("target/"))) << file.toStdString();
}

TEST(SelfExtractor, CoreGetsOwnPathOverwriteAndTheAbsoluteTargetWithoutAShell)
{
    QTemporaryDir work;
    const QString core = RecordingCore(work.path(), 0);
    const QString previous = QDir::currentPath();
    // The typed name is relative, so the current folder decides where it leads; the core must
    // still receive an absolute path.
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    // A shell would split this name at its blanks, expand the star and run touch, leaving a file
    // named pwned in the current folder.
    const QString typed = QStringLiteral("out dir $(touch pwned); *");
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, UnzipInto(typed));
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok).TextIs(Success);

    const int code = sfx::RunSelfExtractor(QStringLiteral("/programs/own file"), core);
    // Goes back before the checks and before the temporary folder is deleted, so later tests do
    // not start in a folder that is gone.
    QDir::setCurrent(previous);
    EXPECT_EQ(code, 0);
    const QString target = work.path() + QLatin1Char('/') + typed;
    EXPECT_TRUE(QFileInfo(target).isDir()) << "a missing target folder is made before the core runs";
    EXPECT_EQ(QString::fromUtf8(ReadAll(work.filePath(QStringLiteral("args")))),
              QStringLiteral("-o\n/programs/own file\n-d\n%1\n").arg(target));
    EXPECT_FALSE(QFile::exists(work.filePath(QStringLiteral("pwned"))));
}

TEST(SelfExtractor, UnlistedCodeGivesTheGenericTextAndIsTheExitCode)
{
    QTemporaryDir work;
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, UnzipInto(work.filePath(QStringLiteral("target"))));
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok)
        .TextIs(QStringLiteral("Error occured while extracting archive.  "))
        .Style(StopBox);

    // 8 has no text of its own, yet it must come back as it is and not be folded into a general
    // failure code.
    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile(), RecordingCore(work.path(), 8)), 8);
}

TEST(SelfExtractor, MissingUnzipIsReportedWithTheMissingFileCode)
{
    QTemporaryDir work;
    DialogScript script;
    script.ExpectModal(sfx::DialogCaption, UnzipInto(work.filePath(QStringLiteral("target"))));
    script.ExpectMsgBox(sfx::ResultTitle, dialogs::Ok)
        .TextIs(FailureText + QStringLiteral("the extraction program unzip could not be started.  "))
        .Style(StopBox);

    // No process ran to supply a code, so the 9 comes from the self-extractor itself. The folder
    // was accepted first; the failure shows only when the core is to start.
    EXPECT_EQ(sfx::RunSelfExtractor(SampleFile(), work.filePath(QStringLiteral("no-such-unzip"))), 9);
}
