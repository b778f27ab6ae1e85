#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Self-extracting files and archives for the front end's tests, made with the project's own script.
namespace sfxtest {

// The sample self-extracting file the build makes from tests/fixtures/selfextractor/sample.
QString SampleFile();
QString SampleFolder();
// Packs `source` (a folder or a zip archive) behind the built front end into `output`; false on failure.
bool MakeSelfExtractor(const QString& source, const QString& output);
// Runs a program with arguments in `workDir`; its exit code, -1 when it could not run.
int RunProgram(const QString& program, const QStringList& args, const QString& workDir = {}, QByteArray* output = nullptr);
QByteArray ReadAll(const QString& path);
bool WriteAll(const QString& path, const QByteArray& data);
// Relative paths of every file below `folder`, sorted.
QStringList FilesBelow(const QString& folder);

} // namespace sfxtest
