#include "SfxFiles.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
