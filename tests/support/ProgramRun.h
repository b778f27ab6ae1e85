#pragma once

#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

#include <sys/resource.h>

// One of the system's real programs, run as a person runs it: its executable copied into a program
// folder of its own (a program finds its files beside itself), its settings, run-time and temporary
// folders inside that folder, the offscreen platform, and a file-size limit (`ulimit -f`) on every
// file it writes. The program is ended when the run goes out of scope.
class ProgramRun {
public:
    // `executable` is copied into `folder`, which must exist.
    ProgramRun(const QString& executable, const QString& folder);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Start(rlim_t fileSizeLimit);
    // Waits until `condition` holds, while the program runs; false when it ended first or the time ran out.
    bool WaitFor(const std::function<bool()>& condition, int milliseconds = 20000);
    bool Running() const;
    // How the program ended ("ended by a signal", "ended with code 1") or "still running", with what it wrote.
    QString State() const;
    // The program's own set of ignored signals holds `signal` (read from the system's view of it).
    bool Ignores(int signal) const;

private:
    QString folder_;
    std::unique_ptr<QProcess> process_;
};
