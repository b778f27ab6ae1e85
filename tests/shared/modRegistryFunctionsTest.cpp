#include "shared/modRegistryFunctions.h"

#include "platform/process/PlainFile.h"
#include "platform/registry/Registry.h"

#include "support/DialogScript.h"
#include "support/OddEntries.h"
#include "support/SecondUser.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString Product = QStringLiteral("Tempolark");
const QString Section = QStringLiteral("Folders");
const char* kUnreadableVariable = "TL_SECOND_USER_UNREADABLE_LOCATION";

class LocationFileTest : public testing::Test {
protected:
    QByteArray FileBytes(const QString& name) const
    {
        QFile f(folder_.FilePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    void WriteFile(const QString& name, const QByteArray& bytes) const
    {
        QFile f(folder_.FilePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    TempProgramFolder folder_;
    DialogScript script_;
};

} // namespace

TEST_F(LocationFileTest, WrittenValueReadsBackExactly)
{
    const QString values[] = {QStringLiteral("/srv/tempolark/tl.mdb"), QStringLiteral(" padded "), QStringLiteral("Café"),
                              QStringLiteral("")};
    for (const QString& value : values) {
        EXPECT_EQ(SaveToLocalFolder(folder_.Path(), QStringLiteral("DbPath"), value), QStringLiteral("1"));
        EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), value.toLocal8Bit() + "\r\n");
        EXPECT_EQ(GetFromLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("Zip")), value);
    }
}

TEST_F(LocationFileTest, FolderWithoutClosingSeparatorFindsTheSameFile)
{
    SaveToLocalFolder(folder_.Path(), QStringLiteral("InstFldr"), QStringLiteral("/srv/install/"));
    QString folder = folder_.Path();
    folder.chop(1);
    EXPECT_EQ(GetFromLocalFolder(folder, QStringLiteral("InstFldr"), QStringLiteral("Zip")), QStringLiteral("/srv/install/"));
}

TEST_F(LocationFileTest, MissingFileGivesTheDefaultSilently)
{
    EXPECT_EQ(GetFromLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("Zip")), QStringLiteral("Zip"));
    EXPECT_TRUE(script_.Asked().empty());
}

TEST_F(LocationFileTest, OnlyTheClosingLineBreakIsDropped)
{
    const std::pair<QByteArray, QString> cases[] = {
        {"\r\n", QStringLiteral("")},
        {"", QStringLiteral("")},
        {"/a/tl.mdb\r\n", QStringLiteral("/a/tl.mdb")},
        {"/a/tl.mdb\n", QStringLiteral("/a/tl.mdb")},
        {"/a/tl.mdb", QStringLiteral("/a/tl.mdb")},
        {"/a/tl.mdb\r", QStringLiteral("/a/tl.mdb\r")},
        {"x", QStringLiteral("x")},
        {"/a\r\n\r\n", QStringLiteral("/a\r\n")},
    };
    for (const auto& [bytes, expected] : cases) {
        WriteFile(QStringLiteral("DbPath.txt"), bytes);
        EXPECT_EQ(GetFromLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("Zip")), expected)
            << "file " << bytes.toStdString();
    }
}

// A location file this user may not read, as a program folder shared with others can hold: the
// box gives the system's reason and the default is used.
TEST_F(LocationFileTest, UnreadableFileShowsTheErrorAndGivesTheDefault)
{
    if (IsSecondUserRun(kUnreadableVariable)) {
        script_.ExpectMsgBox(QStringLiteral("GetFromFolder Error:"), dialogs::Ok)
            .TextIs(QStringLiteral("Error: 70, ") + QString::fromLocal8Bit(std::strerror(EACCES)))
            .Style(dialogs::Information);
        EXPECT_EQ(GetFromLocalFolder(qEnvironmentVariable(kUnreadableVariable), QStringLiteral("DbPath"), QStringLiteral("Zip")),
                  QStringLiteral("Zip"));
        return;
    }
    WriteFile(QStringLiteral("DbPath.txt"), "/kept/tl.mdb\r\n");
    // Nobody but root may read it; the folder itself is open to the second user.
    ASSERT_TRUE(QFile::setPermissions(folder_.FilePath(QStringLiteral("DbPath.txt")), QFileDevice::Permissions()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder_.Path()).constData(), 0755), 0);
    RunThisTestAsSecondUser(kUnreadableVariable, folder_.Path());
}

// A link, even to a file that would open, is refused as a link before anything is read.
TEST_F(LocationFileTest, LinkToAFileThatFailsOnReadingIsRefusedAsALink)
{
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), folder_.FilePath(QStringLiteral("DbPath.txt"))));
    script_.ExpectMsgBox(QStringLiteral("GetFromFolder Error:"), dialogs::Ok)
        .TextContains(QStringLiteral("Error: 75, "))
        .TextContains(QStringLiteral(" is a link, not a file"))
        .Style(dialogs::Information);
    EXPECT_EQ(GetFromLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("Zip")), QStringLiteral("Zip"));
}

TEST_F(LocationFileTest, ReadOnlyFileGivesThePermissionMessageAndIsKept)
{
    WriteFile(QStringLiteral("DbPath.txt"), "/old/tl.mdb\r\n");
    ASSERT_TRUE(QFile::setPermissions(folder_.FilePath(QStringLiteral("DbPath.txt")), QFile::ReadOwner | QFile::ReadGroup));
    QString folder = folder_.Path();
    folder.chop(1);
    const QString expected =
        QStringLiteral("Tempolark currently does not have premission to maniplulate files in ") + folder +
        QStringLiteral("\r\n\r\nFor Tempolark to function correctly you must: \r\n") +
        QStringLiteral("     make Tempolarks home directory (") + folder + QStringLiteral(") shared and writable.\r\n") +
        QStringLiteral("     with other users of this computer. You will need to be logged in with\r\n") +
        QStringLiteral("     Admin Privileges to make this folder (") + folder + QStringLiteral(") shared.");
    script_.ExpectMsgBox(QStringLiteral("Error Permission Problems:"), dialogs::Ok)
        .TextIs(expected)
        .Style(dialogs::Information | dialogs::OkOnly);

    EXPECT_EQ(SaveToLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("/new/tl.mdb")), QStringLiteral("0"));
    EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), QByteArray("/old/tl.mdb\r\n"));
}

TEST_F(LocationFileTest, FolderThatCannotTakeTheFileGivesZero)
{
    const QString missing = folder_.FilePath(QStringLiteral("no-such-folder/"));
    script_.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok)
        .TextContains(QStringLiteral("Error: "))
        .Style(dialogs::Information);
    EXPECT_EQ(SaveToLocalFolder(missing, QStringLiteral("DbPath"), QStringLiteral("/new/tl.mdb")), QStringLiteral("0"));
    EXPECT_FALSE(QFile::exists(missing + QStringLiteral("DbPath.txt")));
}

TEST_F(LocationFileTest, SavingReplacesTheWholeFile)
{
    WriteFile(QStringLiteral("InstFldr.txt"), "/a much longer old install folder path/\r\n");
    // The other users of a shared program folder keep the rights they had on the file.
    const auto rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther;
    ASSERT_TRUE(QFile::setPermissions(folder_.FilePath(QStringLiteral("InstFldr.txt")), rights));
    EXPECT_EQ(SaveToLocalFolder(folder_.Path(), QStringLiteral("InstFldr"), QStringLiteral("/b/")), QStringLiteral("1"));
    EXPECT_EQ(FileBytes(QStringLiteral("InstFldr.txt")), QByteArray("/b/\r\n"));
    EXPECT_EQ(QFile::permissions(folder_.FilePath(QStringLiteral("InstFldr.txt"))) & ~(QFile::ReadUser | QFile::WriteUser), rights);
}

namespace {

using Reader = QString (*)(const QString&, const QString&, const QString&, const QString&);

struct StoreCase {
    const char* name;
    registry::Store store;
    Reader read;
};

// The group reader, asked for the key between two others, must give what the one-key reader gives.
QString ReadAmongOthers(const QString& product, const QString& section, const QString& key, const QString& dflt)
{
    const QStringList values = GetCurrentUserSettings(product, section, {QStringLiteral("Before"), key, QStringLiteral("After")},
                                                      {QStringLiteral("b"), dflt, QStringLiteral("a")});
    EXPECT_EQ(values.size(), 3);
    return values.value(1);
}

void PrintTo(const StoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class RegistryReaderTest : public testing::TestWithParam<StoreCase> {
protected:
    void Store(const QString& key, const QString& value)
    {
        ASSERT_TRUE(registry::Write(GetParam().store, Product, Section, key, value));
    }
    QString Read(const QString& key) { return GetParam().read(Product, Section, key, QStringLiteral("Zip")); }

    TempProgramFolder folder_;
    DialogScript script_;
};

} // namespace

TEST_P(RegistryReaderTest, ValueOf254CharactersIsReadWhole)
{
    const QString value(254, QLatin1Char('x'));
    Store(QStringLiteral("DbPath"), value);
    EXPECT_EQ(Read(QStringLiteral("DbPath")), value);
}

TEST_P(RegistryReaderTest, ValueOf255CharactersGivesTheDefault)
{
    Store(QStringLiteral("DbPath"), QString(255, QLatin1Char('x')));
    EXPECT_EQ(Read(QStringLiteral("DbPath")), QStringLiteral("Zip"));
}

TEST_P(RegistryReaderTest, EmptyOrMissingValueGivesTheDefault)
{
    Store(QStringLiteral("DbPath"), QString());
    EXPECT_EQ(Read(QStringLiteral("DbPath")), QStringLiteral("Zip"));
    EXPECT_EQ(Read(QStringLiteral("InstallFolder")), QStringLiteral("Zip"));
}

TEST_P(RegistryReaderTest, ValueNameIgnoresLetterCase)
{
    Store(QStringLiteral("DbPath"), QStringLiteral("/srv/tl.mdb"));
    EXPECT_EQ(Read(QStringLiteral("DBPATH")), QStringLiteral("/srv/tl.mdb"));
}

TEST_P(RegistryReaderTest, StoreThatCannotBeWrittenGivesTheDefault)
{
    Store(QStringLiteral("DbPath"), QStringLiteral("/srv/tl.mdb"));
    const QString file = registry::StoreFile(GetParam().store, Product);
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    EXPECT_EQ(Read(QStringLiteral("DbPath")), QStringLiteral("Zip"));
}

INSTANTIATE_TEST_SUITE_P(BothStores, RegistryReaderTest,
                         testing::Values(StoreCase{"CurrentUser", registry::Store::User, &GetCurrentUserSetting},
                                         StoreCase{"LocalMachine", registry::Store::Machine, &GetLocalMachineSetting},
                                         StoreCase{"CurrentUserGroup", registry::Store::User, &ReadAmongOthers}),
                         [](const testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

TEST(RegistryGroupReaderTest, EachValueComesBackInTheOrderAskedWithItsOwnDefault)
{
    TempProgramFolder folder;
    ASSERT_TRUE(registry::Write(registry::Store::User, Product, QStringLiteral("Fonts"), QStringLiteral("sGridFont"), QStringLiteral("Verdana")));
    ASSERT_TRUE(registry::Write(registry::Store::User, Product, QStringLiteral("Fonts"), QStringLiteral("sGridFontSize"), QStringLiteral("12")));
    ASSERT_TRUE(registry::Write(registry::Store::User, Product, QStringLiteral("Fonts"), QStringLiteral("sGridFontBold"), QString()));
    const QStringList values =
        GetCurrentUserSettings(Product, QStringLiteral("FONTS"),
                               {QStringLiteral("sGridFontSize"), QStringLiteral("sGridFontBold"), QStringLiteral("sgridfont"), QStringLiteral("sGridFontItalic")},
                               {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("Arial"), QStringLiteral("1")});
    EXPECT_EQ(values, QStringList({QStringLiteral("12"), QStringLiteral("0"), QStringLiteral("Verdana"), QStringLiteral("1")}));
}

// The program folder may be one that other users write: a location file that is a link would lead
// the program to a database (or write the program's value into a file) of the link maker's choosing,
// and a FIFO would keep it waiting. Neither is read nor written, and the box names it.
TEST_F(LocationFileTest, SomethingElseThanAFileUnderALocationFilesNameIsNeitherReadNorWritten)
{
    for (const OddCase& c : OddCases) {
        SCOPED_TRACE(OddName(c.Kind));
        TempProgramFolder folder;
        const QString location = folder.FilePath(QStringLiteral("DbPath.txt"));
        const QString target = folder.FilePath(QStringLiteral("chosen.txt"));
        ASSERT_TRUE(PlantOddOverFile(c.Kind, location, target, "/somebody/else/tl.mdb\r\n"));
        const QString named = QDir::toNativeSeparators(location) + QStringLiteral(" is ") + QLatin1String(c.Word);
        // The boxes are answered in the child; what they said comes back with the results.
        const auto said = WithinSeconds(20, [&] {
            DialogScript script;
            script.ExpectMsgBox(QStringLiteral("GetFromFolder Error:"), dialogs::Ok);
            script.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok);
            const QString read = GetFromLocalFolder(folder.Path(), QStringLiteral("DbPath"), QStringLiteral("Zip"));
            const QString saved = SaveToLocalFolder(folder.Path(), QStringLiteral("DbPath"), QStringLiteral("/mine/tl.mdb"));
            QByteArray asked;
            for (const DialogScript::Interaction& box : script.Asked())
                asked += box.title.toUtf8() + ": " + box.text.toUtf8() + '\n';
            return read.toUtf8() + '\n' + saved.toUtf8() + '\n' + asked;
        });
        ASSERT_TRUE(said.has_value()) << "the location file was waited on";
        const QList<QByteArray> lines = said->split('\n');
        ASSERT_GE(lines.size(), 4) << said->toStdString();
        EXPECT_EQ(lines[0], QByteArray("Zip"));
        EXPECT_EQ(lines[1], QByteArray("0"));
        EXPECT_TRUE(lines[2].startsWith("GetFromFolder Error:") && lines[2].contains(named.toUtf8())) << said->toStdString();
        EXPECT_TRUE(lines[3].startsWith("SaveToFolder Error:") && lines[3].contains(named.toUtf8())) << said->toStdString();
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("/somebody/else/tl.mdb\r\n"));
        EXPECT_FALSE(QFile::exists(DanglingTarget(target)));
    }
}

// Somebody who may write the program folder can put a link or a FIFO under the location file's name
// after the program looked at it and before the new value is in place. The new file then takes the
// name itself: what the link led to stays byte for byte, nothing is made where a dangling link
// pointed, and a FIFO is never waited on.
TEST_F(LocationFileTest, AnEntryPlantedAfterTheLookIsReplacedAndNeverWrittenThrough)
{
    const OddKind planted[] = {OddKind::Link, OddKind::DanglingLink, OddKind::Fifo};
    for (const OddKind kind : planted) {
        SCOPED_TRACE(OddName(kind));
        TempProgramFolder folder;
        const QString location = folder.FilePath(QStringLiteral("DbPath.txt"));
        const QString target = folder.FilePath(QStringLiteral("chosen.txt"));
        {
            QFile f(location);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("/old/tl.mdb\r\n");
        }
        QFile other(target);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        other.write("/somebody/else/tl.mdb\r\n");
        other.close();
        LocationFileSteps steps;
        steps.LookAt = [&](const QString& path) {
            const QString odd = process::OddEntryAt(path);
            if (!QFile::remove(path) || !PlantOdd(kind, path, target))
                ADD_FAILURE() << "nothing was planted";
            return odd;
        };
        const auto said = WithinSeconds(20, [&] {
            DialogScript script;
            const QString saved = SaveToLocalFolder(folder.Path(), QStringLiteral("DbPath"), QStringLiteral("/mine/tl.mdb"), steps);
            return saved.toUtf8() + '\n' + QByteArray::number(static_cast<int>(script.Asked().size()));
        });
        ASSERT_TRUE(said.has_value()) << "the location file was waited on";
        EXPECT_EQ(*said, QByteArray("1\n0"));
        EXPECT_EQ(process::OddEntryAt(location), QString());
        QFile written(location);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("/mine/tl.mdb\r\n"));
        ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        EXPECT_EQ(other.readAll(), QByteArray("/somebody/else/tl.mdb\r\n"));
        EXPECT_FALSE(QFile::exists(DanglingTarget(target)));
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                  QStringList({QStringLiteral("DbPath.txt"), QStringLiteral("chosen.txt")}));
    }
}

// A write that fails part way leaves the old value whole under its name, no work file behind, and
// the box gives the system's reason.
TEST_F(LocationFileTest, AWriteThatFailsKeepsTheOldValue)
{
    WriteFile(QStringLiteral("DbPath.txt"), "/old/tl.mdb\r\n");
    LocationFileSteps steps;
    steps.Write = [](int fd, const void* data, std::size_t size) -> ssize_t {
        if (size > 3)
            return ::write(fd, data, 3);
        errno = ENOSPC;
        return -1;
    };
    script_.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok)
        .TextContains(QStringLiteral("Error: 61, ") + QString::fromLocal8Bit(std::strerror(ENOSPC)))
        .Style(dialogs::Information);
    EXPECT_EQ(SaveToLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("/new/tl.mdb"), steps), QStringLiteral("0"));
    EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), QByteArray("/old/tl.mdb\r\n"));
    EXPECT_EQ(QDir(folder_.Path()).entryList({QStringLiteral(".DbPath*")}, QDir::Files | QDir::Hidden), QStringList());
}

namespace {

const char* kMemberVariable = "TL_SECOND_USER_LOCATION_MEMBER";

// A group of the program folder that the second user's own primary group is not.
std::optional<gid_t> FolderGroup()
{
    const struct group* g = ::getgrnam("staff");
    if (!g)
        g = ::getgrnam("users");
    return g ? std::optional<gid_t>(g->gr_gid) : std::nullopt;
}

// The program folder and its location file as the administrator set them up for a group of users:
// the file root's, given to the group; the folder root's, open to the group or only to root.
class GroupLocationFileTest : public LocationFileTest {
protected:
    // False (and the test skipped) where no other member can be played.
    bool SetUpShared(mode_t folderMode, bool folderInGroup, const char* fileName, const QByteArray* contents, mode_t fileMode)
    {
        if (::geteuid() != 0 || !FolderGroup()) {
            std::printf("skipped: needs root and a group besides the second user's own\n");
            return false;
        }
        group_ = *FolderGroup();
        const QByteArray folder = QFile::encodeName(folder_.Path());
        EXPECT_EQ(::chown(folder.constData(), 0, folderInGroup ? group_ : 0), 0);
        EXPECT_EQ(::chmod(folder.constData(), folderMode), 0);
        if (contents) {
            WriteFile(QString::fromLatin1(fileName), *contents);
            const QByteArray file = QFile::encodeName(folder_.FilePath(QString::fromLatin1(fileName)));
            EXPECT_EQ(::chown(file.constData(), 0, group_), 0);
            EXPECT_EQ(::chmod(file.constData(), fileMode), 0);
        }
        return true;
    }
    struct stat StatOf(const char* fileName) const
    {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(folder_.FilePath(QString::fromLatin1(fileName))).constData(), &st), 0);
        return st;
    }
    // The second user's run: DbPath.txt of the shared folder chosen anew.
    static QString MemberSavesDbPath() { return SaveToLocalFolder(qEnvironmentVariable(kMemberVariable), QStringLiteral("DbPath"), QStringLiteral("/new/tl.mdb")); }
    QStringList WorkFilesLeft() const
    {
        return QDir(folder_.Path()).entryList({QStringLiteral(".*.txt.*")}, QDir::Files | QDir::Hidden | QDir::System);
    }

    gid_t group_ = 0;
};

} // namespace

// Another member, whose own group is not the folder's, re-chooses the database: every other member
// must still read DbPath.txt afterwards, so it stays the group's, with its mode.
TEST_F(GroupLocationFileTest, ANewValueKeepsTheGroupAndModeOfTheFileItReplaces)
{
    if (IsSecondUserRun(kMemberVariable)) {
        EXPECT_EQ(MemberSavesDbPath(), QStringLiteral("1"));
        return;
    }
    const QByteArray old = "/old/tl.mdb\r\n";
    if (!SetUpShared(0775, true, "DbPath.txt", &old, 0660))
        GTEST_SKIP();
    RunThisTestAsSecondUser(kMemberVariable, folder_.Path(), group_);
    EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), QByteArray("/new/tl.mdb\r\n"));
    const struct stat now = StatOf("DbPath.txt");
    EXPECT_EQ(now.st_gid, group_);
    EXPECT_EQ(now.st_mode & 07777, 0660u);
    EXPECT_EQ(WorkFilesLeft(), QStringList());
}

// A user outside the file's group could only make a file of their own group, which the members
// could no longer read: the old file stays, and the box says why.
TEST_F(GroupLocationFileTest, WhereTheGroupCannotBeGivenTheOldFileStaysAndTheBoxSaysWhy)
{
    if (IsSecondUserRun(kMemberVariable)) {
        script_.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok)
            .TextContains(QDir::toNativeSeparators(qEnvironmentVariable(kMemberVariable) + QStringLiteral("DbPath.txt"))
                          + QStringLiteral(" cannot be given the group"));
        EXPECT_EQ(MemberSavesDbPath(), QStringLiteral("0"));
        return;
    }
    const QByteArray old = "/old/tl.mdb\r\n";
    if (!SetUpShared(0777, true, "DbPath.txt", &old, 0666))
        GTEST_SKIP();
    RunThisTestAsSecondUser(kMemberVariable, folder_.Path());
    EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), old);
    const struct stat now = StatOf("DbPath.txt");
    EXPECT_EQ(now.st_uid, 0u);
    EXPECT_EQ(now.st_gid, group_);
    EXPECT_EQ(WorkFilesLeft(), QStringList());
}

// A program folder only root may change, holding a DbPath.txt given to the group: a member may still
// choose the database, written into that file where it is; the file stays root's and the group's.
TEST_F(GroupLocationFileTest, AFolderClosedToTheMemberHasTheGroupsFileWrittenInPlace)
{
    if (IsSecondUserRun(kMemberVariable)) {
        EXPECT_EQ(MemberSavesDbPath(), QStringLiteral("1"));
        EXPECT_EQ(GetFromLocalFolder(qEnvironmentVariable(kMemberVariable), QStringLiteral("DbPath"), QStringLiteral("Zip")),
                  QStringLiteral("/new/tl.mdb"));
        return;
    }
    const QByteArray old = "/a/much/longer/old/path/than/the/new/one/tl.mdb\r\n";
    if (!SetUpShared(0755, false, "DbPath.txt", &old, 0660))
        GTEST_SKIP();
    const struct stat before = StatOf("DbPath.txt");
    RunThisTestAsSecondUser(kMemberVariable, folder_.Path(), group_);
    EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), QByteArray("/new/tl.mdb\r\n"));
    const struct stat now = StatOf("DbPath.txt");
    EXPECT_EQ(now.st_ino, before.st_ino);
    EXPECT_EQ(now.st_uid, 0u);
    EXPECT_EQ(now.st_gid, group_);
    EXPECT_EQ(now.st_mode & 07777, 0660u);
}

// A folder that refuses a new InstFldr.txt: the box names the file the person knows, not the work
// file the write would have made first.
TEST_F(GroupLocationFileTest, ARefusalNamesTheLocationFileNotItsWorkFile)
{
    if (IsSecondUserRun(kMemberVariable)) {
        const QString folder = qEnvironmentVariable(kMemberVariable);
        script_.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok)
            .TextContains(QStringLiteral("Error: 70, ") + QDir::toNativeSeparators(folder + QStringLiteral("InstFldr.txt"))
                          + QStringLiteral(" cannot be made: ") + QString::fromLocal8Bit(std::strerror(EACCES)));
        EXPECT_EQ(SaveToLocalFolder(folder, QStringLiteral("InstFldr"), QStringLiteral("/srv/install/")), QStringLiteral("0"));
        for (const DialogScript::Interaction& box : script_.Asked())
            EXPECT_FALSE(box.text.contains(QStringLiteral(".InstFldr.txt"))) << box.text.toStdString();
        return;
    }
    if (!SetUpShared(0755, false, "InstFldr.txt", nullptr, 0))
        GTEST_SKIP();
    RunThisTestAsSecondUser(kMemberVariable, folder_.Path(), group_);
    EXPECT_FALSE(QFile::exists(folder_.FilePath(QStringLiteral("InstFldr.txt"))));
}

// Somebody who may write the folder moves the work file away while it is being written and puts
// another file under its name: that file is never renamed over the location file.
TEST_F(LocationFileTest, AWorkFileReplacedWhileWrittenIsNeverPutInPlace)
{
    WriteFile(QStringLiteral("DbPath.txt"), "/old/tl.mdb\r\n");
    LocationFileSteps steps;
    steps.Write = [this](int fd, const void* data, std::size_t size) -> ssize_t {
        const QStringList work = QDir(folder_.Path()).entryList({QStringLiteral(".DbPath.txt.*")}, QDir::Files | QDir::Hidden);
        if (work.size() == 1) {
            const QString name = folder_.FilePath(work.first());
            EXPECT_TRUE(QFile::rename(name, folder_.FilePath(QStringLiteral("moved-away"))));
            QFile planted(name);
            EXPECT_TRUE(planted.open(QIODevice::WriteOnly));
            planted.write("/planted/tl.mdb\r\n");
        }
        return ::write(fd, data, size);
    };
    script_.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok).TextContains(QStringLiteral("another file stood under its name"));
    EXPECT_EQ(SaveToLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("/new/tl.mdb"), steps), QStringLiteral("0"));
    EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), QByteArray("/old/tl.mdb\r\n"));
    const QStringList planted = QDir(folder_.Path()).entryList({QStringLiteral(".DbPath.txt.*")}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(planted.size(), 1);
    EXPECT_EQ(FileBytes(planted.first()), QByteArray("/planted/tl.mdb\r\n"));
}

// The same with a link planted in the work file's place, leading to a file of its maker: the one box
// names the link and the work file it stood in for, and says nothing of a missing file or of rights.
TEST_F(LocationFileTest, ALinkPlantedAtTheWorkFileIsNamedInOneBox)
{
    WriteFile(QStringLiteral("DbPath.txt"), "/old/tl.mdb\r\n");
    WriteFile(QStringLiteral("theirs.txt"), "/theirs/tl.mdb\r\n");
    LocationFileSteps steps;
    QString workFile;
    steps.Write = [&](int fd, const void* data, std::size_t size) -> ssize_t {
        const QStringList work = QDir(folder_.Path()).entryList({QStringLiteral(".DbPath.txt.*")}, QDir::Files | QDir::Hidden);
        if (work.size() == 1) {
            workFile = folder_.FilePath(work.first());
            EXPECT_TRUE(QFile::remove(workFile));
            EXPECT_TRUE(QFile::link(folder_.FilePath(QStringLiteral("theirs.txt")), workFile));
        }
        return ::write(fd, data, size);
    };
    script_.ExpectMsgBox(QStringLiteral("SaveToFolder Error:"), dialogs::Ok)
        .TextContains(QStringLiteral("Error: 75, ") + QDir::toNativeSeparators(folder_.FilePath(QStringLiteral("DbPath.txt")))
                      + QStringLiteral(" was not changed"))
        .TextContains(QStringLiteral("a link stood under its name"));
    EXPECT_EQ(SaveToLocalFolder(folder_.Path(), QStringLiteral("DbPath"), QStringLiteral("/new/tl.mdb"), steps), QStringLiteral("0"));
    ASSERT_FALSE(workFile.isEmpty());
    EXPECT_TRUE(script_.Asked().size() == 1 && script_.Asked().front().text.contains(QDir::toNativeSeparators(workFile)));
    for (const DialogScript::Interaction& box : script_.Asked())
        EXPECT_FALSE(box.text.contains(QString::fromLocal8Bit(std::strerror(ENOENT)))) << box.text.toStdString();
    EXPECT_EQ(FileBytes(QStringLiteral("DbPath.txt")), QByteArray("/old/tl.mdb\r\n"));
    EXPECT_EQ(FileBytes(QStringLiteral("theirs.txt")), QByteArray("/theirs/tl.mdb\r\n"));
}
