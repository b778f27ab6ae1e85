/*
 * Checks listing, testing and extracting zip archives against awkward input: false sizes, a
 * missing entry, a link at the target and a FIFO in place of the archive. Each test makes its
 * archive path in a temporary folder, calls the zipfile functions and looks at both the result and
 * what is left on disk. WriteRawZip can declare a size that differs from the data, which is how
 * the false sizes are made.
 */
#include "platform/zip/ZipArchive.h"
#include "support/OddEntries.h"
#include "support/RawZip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

class ZipExtractTest : public ::testing::Test {
protected:
    // Must stay the first member: the two paths below are initialised from it. Its destructor
    // removes the folder and what the test left there.
    QTemporaryDir dir;
    QString archive = dir.filePath(QStringLiteral("a.zip"));
    QString target = dir.filePath(QStringLiteral("out.bin"));
};

TEST_F(ZipExtractTest, AnEntryHoldingMoreThanItDeclaresIsStoppedAtItsSize)
{
    // The entry holds 100000 bytes but declares 10.
    WriteRawZip(archive, {{QStringLiteral("tl.mdb"), QByteArray(100000, 'x'), 10}});
    const zipfile::Result r = zipfile::Extract(archive, QStringLiteral("tl.mdb"), target);
    EXPECT_FALSE(r.Succeeded());
    // QFileInfo gives size 0 for a missing file, so this holds whether the partial output is kept
    // or removed.
    EXPECT_LE(QFileInfo(target).size(), 10);
    EXPECT_FALSE(zipfile::Test(archive).Succeeded());
}

TEST_F(ZipExtractTest, AnEntryDeclaringMoreThanTheFolderHasFreeIsRefusedBeforeAnythingIsWritten)
{
    // The cast comes before the shift because 1 << 52 would overflow an int. The declared size is
    // 4 PiB for 64 real bytes.
    WriteRawZip(archive, {{QStringLiteral("tl.mdb"), QByteArray(64, 'x'), quint64(1) << 52}});
    const zipfile::Result r = zipfile::Extract(archive, QStringLiteral("tl.mdb"), target);
    EXPECT_FALSE(r.Succeeded());
    EXPECT_TRUE(r.Text.contains(QDir::toNativeSeparators(dir.path()))) << r.Text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(ZipExtractTest, AWholeEntryIsWrittenOut)
{
    WriteRawZip(archive, {{QStringLiteral("tl.mdb"), QByteArray(300000, 'y'), std::nullopt}});
    const zipfile::Result r = zipfile::Extract(archive, QStringLiteral("tl.mdb"), target);
    ASSERT_TRUE(r.Succeeded()) << r.Text.toStdString();
    EXPECT_EQ(QFileInfo(target).size(), 300000);
}

// The target is a file made for the entry: a link someone put under its name is not followed.
TEST_F(ZipExtractTest, AnEntryIsNeverWrittenThroughWhatIsAlreadyUnderTheTargetsName)
{
    WriteRawZip(archive, {{QStringLiteral("tl.mdb"), QByteArray(1000, 'y'), std::nullopt}});
    const QString other = dir.filePath(QStringLiteral("other.bin"));
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("someone's file");
    f.close();
    ASSERT_TRUE(QFile::link(other, target));
    // Extraction must fail here, leaving both the linked file's content and the link itself as
    // they were.
    EXPECT_FALSE(zipfile::Extract(archive, QStringLiteral("tl.mdb"), target).Succeeded());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("someone's file"));
    EXPECT_TRUE(QFileInfo(target).isSymLink());
}

} // namespace

namespace {

TEST_F(ZipExtractTest, TheTestFailsWhenTheEntryToKeepIsMissing)
{
    WriteRawZip(archive, {{QStringLiteral("other.mdb"), QByteArray(100, 'z'), std::nullopt}});
    EXPECT_TRUE(zipfile::Test(archive).Succeeded());
    // The archive itself is sound, as the call above shows. Naming an entry adds the demand that
    // it be present.
    EXPECT_FALSE(zipfile::Test(archive, QStringLiteral("tl.mdb"), target).Succeeded());
}

// An archive chosen in a folder others write may be a FIFO (or a link to one): libzip would wait on
// it for ever. It is refused at once, named.
TEST_F(ZipExtractTest, AFifoUnderTheArchivesNameIsRefusedAtOnce)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(archive).constData(), 0644), 0);
    // The time limit turns a blocked open into a test failure instead of a hung run. The three
    // messages come back as one byte array, one to a line.
    const auto said = WithinSeconds(20, [&] {
        std::vector<zipfile::Entry> entries;
        const zipfile::Result listed = zipfile::List(archive, &entries);
        const zipfile::Result tested = zipfile::Test(archive);
        const zipfile::Result extracted = zipfile::Extract(archive, QStringLiteral("tl.mdb"), target);
        return (listed.Text + QLatin1Char('\n') + tested.Text + QLatin1Char('\n') + extracted.Text).toUtf8();
    });
    ASSERT_TRUE(said.has_value()) << "opening the archive waited on the FIFO";
    const QByteArray named = (QDir::toNativeSeparators(archive) + QStringLiteral(" is a FIFO, not a file")).toUtf8();
    const QList<QByteArray> texts = said->split('\n');
    // Split keeps empty parts, so a call that said nothing still counts as a line and then fails
    // the check below. A message with a line break of its own would upset the count.
    ASSERT_EQ(texts.size(), 3) << said->toStdString();
    for (const QByteArray& text : texts)
        EXPECT_TRUE(text.contains(named)) << said->toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
}

} // namespace
