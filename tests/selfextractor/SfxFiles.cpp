/*
 * Runs helper programs to their end and reads, writes and lists files for the self-extractor
 * tests. The paths of the sample, the packing script and the front end are macros that the build
 * supplies.
 */
#include "SfxFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

namespace sfxtest {

QString SampleFile()
{
    return QStringLiteral(TL_SAMPLE_SFX);
}

QString SampleFolder()
{
    return QStringLiteral(TL_FIXTURES_DIR "/selfextractor/sample");
}

bool MakeSelfExtractor(const QString& source, const QString& output)
{
    return RunProgram(QStringLiteral(TL_MAKE_SFX), {source, output, QStringLiteral(TL_SFX_FRONT_END)}) == 0;
}

int RunProgram(const QString& program, const QStringList& args, const QString& workDir, QByteArray* output)
{
    QProcess p;
    // Error output joins standard output, so callers find warnings in the same text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    // Waits without a time limit. A program that crashes gives -1, just like one that cannot
    // start.
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit)
        return -1;
    if (output)
        *output = p.readAll();
    return p.exitCode();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so callers cannot tell it from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    // The iterator promises no order; sorting makes two lists comparable.
    files.sort();
    return files;
}

} // namespace sfxtest
