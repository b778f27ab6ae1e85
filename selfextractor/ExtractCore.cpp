#include "selfextractor/ExtractCore.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

namespace sfx {
namespace {

const QString LineBreak = QStringLiteral("\r\n");

QString FailureText()
{
    return QStringLiteral("Error occured while extracting archive:  ") + LineBreak;
}

// The reason worded for a code the core documents; empty for the codes that get the generic text.
QString Reason(int code)
{
    switch (code) {
    case 1:
        return QStringLiteral("but processing completed successfully.  ");
    case 2:
        return QStringLiteral("a generic error in the zipfile format detected.  ");
    case 3:
        return QStringLiteral("a severe error in the zipfile format detected.  ");
    case 4:
    case 5:
    case 6:
    case 7:
        return QStringLiteral("unable to allocate memory.  ");
    case 9:
        return QStringLiteral("specified zipfiles were not found.  ");
    case 10:
        return QStringLiteral("invalid options specified on the command line.  ");
    case 11:
        return QStringLiteral("no matching files were found.  ");
    case 50:
        return QStringLiteral("disk full.  ");
    case 51:
        return QStringLiteral("the end of the ZIP archive encountered prematurely.  ");
    case 80:
        return QStringLiteral("the user aborted unzip.  ");
    case 81:
        return QStringLiteral("testing or extraction of one or more files failed  due to") + LineBreak
               + QStringLiteral("unsupported compression methods or unsupported decryption.  ");
    case 82:
        return QStringLiteral("no files were found due to bad decryption password(s)..") + LineBreak
               + QStringLiteral("Decryption not supported.  ");
    default:
        return {};
    }
}

} // namespace

CoreResult RunCore(const QString& program, const QString& ownPath, const QString& targetFolder)
{
    QProcess unzip;
    unzip.setProgram(program);
    // No shell: the paths go to unzip as they are. Leaving out "-:" keeps unzip's refusal of entries
    // that climb out of the target folder; its option variables are dropped so none can turn that off.
    unzip.setArguments({QStringLiteral("-o"), ownPath, QStringLiteral("-d"), targetFolder});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("UNZIP"));
    env.remove(QStringLiteral("UNZIPOPT"));
    unzip.setProcessEnvironment(env);
    // The program has no console: unzip's talk goes nowhere, and a password question reads end of input
    // instead of waiting for an answer nobody can give.
    unzip.setStandardInputFile(QProcess::nullDevice());
    unzip.setStandardOutputFile(QProcess::nullDevice());
    unzip.setStandardErrorFile(QProcess::nullDevice());
    unzip.start();
    if (!unzip.waitForStarted(-1))
        return {false, CodeZipfileNotFound};
    unzip.waitForFinished(-1);
    if (unzip.exitStatus() != QProcess::NormalExit)
        return {true, -1};
    return {true, unzip.exitCode()};
}

QString ResultText(const CoreResult& result)
{
    if (!result.started)
        return FailureText() + QStringLiteral("the extraction program unzip could not be started.  ");
    if (result.exitCode == 0)
        return QStringLiteral("Archive sucessfully extracted.  ");
    const QString reason = Reason(result.exitCode);
    if (reason.isEmpty())
        return QStringLiteral("Error occured while extracting archive.  ");
    return FailureText() + reason;
}

} // namespace sfx
