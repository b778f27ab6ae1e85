#include "SfxFiles.h"
#include "support/ProgramRun.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

using namespace sfxtest;

TEST(SampleSelfExtractor, CarriesTheSampleFolderWithAdjustedOffsets)
{
    QByteArray output;
    ASSERT_EQ(RunProgram(QStringLiteral("unzip"), {QStringLiteral("-t"), SampleFile()}, {}, &output), 0) << output.toStdString();
    // Without adjusted offsets unzip still copes, but warns and reports a non-zero code to the front end.
    EXPECT_FALSE(output.contains("off by")) << output.toStdString();
    QByteArray listing;
    ASSERT_EQ(RunProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), SampleFile()}, {}, &listing), 0);
    QStringList entries;
    for (const QByteArray& line : listing.split('\n')) {
        if (!line.isEmpty() && !line.endsWith('/'))
            entries << QString::fromUtf8(line);
    }
    entries.sort();
    EXPECT_EQ(entries, FilesBelow(SampleFolder()));
}

TEST(SampleSelfExtractor, StartsAndWaitsForThePersonDespiteTheAppendedArchive)
{
    QProcess sfx;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The folder it offers is made in this temporary folder, which goes with the test.
    QTemporaryDir temp;
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    sfx.setProcessEnvironment(env);
    sfx.start(SampleFile(), {});
    ASSERT_TRUE(sfx.waitForStarted(-1));
    // It shows its dialog and waits; a front end that cannot run with the archive behind it ends at once.
    EXPECT_FALSE(sfx.waitForFinished(3000)) << "ended with code " << sfx.exitCode() << ": " << sfx.readAll().toStdString();
    sfx.kill();
    sfx.waitForFinished(-1);
}

// The front end as a person starts it, under a file-size limit (`ulimit -f`): from its start it
// ignores the signal a write past the limit sends, as every program of the system does, so such a
// write fails with "File too large" instead of ending it; the unpacker it starts inherits that.
TEST(SampleSelfExtractor, IgnoresTheFileSizeSignalFromItsStart)
{
    QTemporaryDir folder;
    ProgramRun sfx(SampleFile(), folder.path());
    ASSERT_TRUE(sfx.Start(4096));
    EXPECT_TRUE(sfx.WaitFor([&] { return sfx.Ignores(SIGXFSZ); }, 10000)) << sfx.State().toStdString();
}
