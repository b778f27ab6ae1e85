/*
 * Runs a copied program in a folder of its own, with its settings and temporary files redirected
 * there. The constructor prepares the folder and environment, Start launches the program under a
 * file-size limit, and WaitFor then polls a condition while the program lives. State and Ignores
 * tell a test what became of it.
 */
#include "ProgramRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QThread>

#include <csignal>

ProgramRun::ProgramRun(const QString& executable, const QString& folder)
    : folder_(QDir(folder).absolutePath() + QLatin1Char('/')), process_(std::make_unique<QProcess>())
{
    const QString copy = folder_ + QFileInfo(executable).fileName();
    // QFile::copy refuses to overwrite, so a copy from an earlier run has to go first.
    QFile::remove(copy);
    QFile::copy(executable, copy);
    for (const char* sub : {"user-config", "machine-config", "run", "tmp", "home"})
        QDir(folder_).mkpath(QString::fromLatin1(sub));
    // The run-time folder must be open to its owner alone; Qt checks this for XDG_RUNTIME_DIR.
    QFile::setPermissions(folder_ + QStringLiteral("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder_ + QStringLiteral("user-config"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder_ + QStringLiteral("machine-config"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder_ + QStringLiteral("run"));
    env.insert(QStringLiteral("TMPDIR"), folder_ + QStringLiteral("tmp"));
    env.insert(QStringLiteral("HOME"), folder_ + QStringLiteral("home"));
    process_->setProcessEnvironment(env);
    process_->setWorkingDirectory(folder_);
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setProgram(copy);
}

ProgramRun::~ProgramRun()
{
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        // Waits for the killed program to be gone before the QProcess is destroyed.
        process_->waitForFinished(10000);
    }
}

bool ProgramRun::Start(rlim_t fileSizeLimit)
{
    // Only the program's process takes the limit; the test goes on writing freely. The program gets
    // the signals' default treatment, as from a person's shell, not what this test program set up
    // for itself (an ignored signal stays ignored across the start of another program).
    process_->setChildProcessModifier([fileSizeLimit] {
        ::signal(SIGXFSZ, SIG_DFL);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes. It must not exceed the hard limit, or setrlimit refuses it.
        limit.rlim_cur = fileSizeLimit;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    process_->start();
    return process_->waitForStarted(10000);
}

// The condition is tested before the program's state, but a program that has ended gives false
// even if the condition holds.
bool ProgramRun::WaitFor(const std::function<bool()>& condition, int milliseconds)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < milliseconds) {
        if (condition())
            return Running();
        if (!Running())
            return false;
        // Serves as the pause between polls: it returns early when the program ends and keeps the
        // process state current without an event loop.
        process_->waitForFinished(50);
    }
    return false;
}

bool ProgramRun::Running() const
{
    return process_->state() == QProcess::Running;
}

// Reading drains the output, so a second call shows only what was written since the first.
QString ProgramRun::State() const
{
    QString state;
    if (Running())
        state = QStringLiteral("still running");
    else if (process_->exitStatus() == QProcess::CrashExit)
        state = QStringLiteral("ended by a signal");
    else
        state = QStringLiteral("ended with code %1").arg(process_->exitCode());
    return state + QStringLiteral("; it wrote: ") + QString::fromLocal8Bit(process_->readAll());
}

bool ProgramRun::Ignores(int signal) const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(process_->processId()));
    if (!Running() || !status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigIgn:")) {
            bool ok = false;
            // The mask is hexadecimal with signal n at bit n - 1: for signal 13, a mask of 1000
            // shifted right by 12 leaves 1, so it is ignored.
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask >> (signal - 1)) & 1U;
        }
    }
    return false;
}
