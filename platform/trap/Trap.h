#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <type_traits>

// The error-trap kit: traces routines into a log and decides what a failed step does next.
// A routine opens a Guard; steps that can fail report through the guard in force, and the person
// chooses to run the step again (Retry), go on without it (Next) or end the program (Stop).
namespace trap {

enum class OnError {
    Kit,    // the kit's Retry / Next / Stop box
    Silent, // passed over: the step fails and the routine goes on
    OwnBox, // the routine's own information box, then on with the next step
};

enum class Action { Retry, Next, Stop };

struct Failure {
    int Number = 0;
    QString Description;
    // Whatever helps whoever reads the log: the statement that failed, the file.
    QString Detail;
};

// One argument of a traced routine, as text. A secret one is written as *** in the log, and while
// its routine runs, a failure goes to the log by its number only: its text or statement could
// carry the secret, and no search-and-replace can tell where.
struct Arg {
    Arg(const QString& value) : Value(value) {}
    Arg(const char* value) : Value(QString::fromUtf8(value)) {}
    template <class T, std::enable_if_t<std::is_arithmetic_v<T>, int> = 0>
    Arg(T value)
    {
        if constexpr (std::is_same_v<T, bool>)
            Value = value ? QStringLiteral("True") : QStringLiteral("False");
        else
            Value = QString::number(value);
    }

    QString Value;
    bool IsSecret = false;
};

Arg Secret(const QString& value);

// Program-wide settings of the kit, owned by the program object and installed with SetKit.
class Kit {
public:
    explicit Kit(QString logFile = {}, bool tracing = false);
    ~Kit();
    Kit(const Kit&) = delete;
    Kit& operator=(const Kit&) = delete;

    void SetLogFile(const QString& path);
    const QString& LogFile() const { return logFile_; }
    void SetTracing(bool on) { tracing_ = on; }
    bool Tracing() const { return tracing_; }
    // True when no log of an earlier run is left (the current one and the one it replaced). Only a
    // log this user made is removed; another user's, in a folder they share, is emptied where this
    // user may write it and otherwise left as it is, so it stays theirs and usable by all. A link,
    // a FIFO or a folder under a log's name is left alone. A log that cannot be removed is no
    // failure of the caller's.
    bool DeleteLog() const;
    // A log that would grow past this many bytes is kept as PreviousLogFile() and a new one begun,
    // so a long day of tracing never fills the program folder.
    void SetLogLimit(qint64 bytes) { logLimit_ = bytes; }
    qint64 LogLimit() const { return logLimit_; }
    static constexpr qint64 DefaultLogLimit = 4 * 1024 * 1024;
    // "fsErrorLog.txt" keeps its last full file as "fsErrorLog.previous.txt", beside it.
    QString PreviousLogFile() const;
    // Ends the program when the person chooses Stop. The default leaves the event loop (or the
    // process when no loop runs); a program that must close things first installs its own.
    void SetStopHandler(std::function<void()> handler) { stop_ = std::move(handler); }
    void Stop();
    // Once stopping, further failures answer Stop without asking again.
    bool Stopping() const { return stopping_; }
    // Appends one time-stamped line; nothing happens without a log file. The log is only ever the
    // plain file under its name, never reached through a link; a new one takes the group of its
    // folder, and that folder's group write, so every user who shares the folder may write it.
    // Where the log cannot be written the line is lost, and tracing goes on without it.
    void Write(const QString& line) const;
    // Told, once in the run, that the log cannot be written and why, so the program can say so in
    // its status line. A reason found before anybody listens is told to the first listener.
    void SetLogTrouble(std::function<void(const QString&)> tell);
    // Why the log could not be written the last time it was opened; empty while it could.
    const QString& LogTrouble() const { return trouble_; }

private:
    void CloseLog() const;
    bool OpenLog(const QByteArray& path) const;
    void Trouble(const QString& why) const;

    QString logFile_;
    // The log stays open between lines: each line is handed to the system at once, so it survives
    // a crash right after, and a tracing window does not open and close a file for every routine.
    mutable int logFd_ = -1;
    mutable quint64 logDevice_ = 0;
    mutable quint64 logInode_ = 0;
    qint64 logLimit_ = DefaultLogLimit;
    bool tracing_ = false;
    bool stopping_ = false;
    std::function<void()> stop_;
    mutable QString trouble_;
    mutable bool troubleTold_ = false;
    std::function<void(const QString&)> tellTrouble_;
};

// Installs the kit (nullptr: none; then nothing is logged) and returns the one it replaces.
Kit* SetKit(Kit* kit);
Kit* CurrentKit();

class Guard {
public:
    Guard(const QString& module, const QString& routine, std::initializer_list<Arg> args = {},
          OnError onError = OnError::Kit, const QString& ownBoxTitle = {});
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

    Action Report(const Failure& failure);
    Action Report(int number, const QString& description, const QString& detail = {})
    {
        return Report(Failure{number, description, detail});
    }

    QString Name() const { return module_ + QLatin1Char('.') + routine_; }
    static Guard* InForce();

    // True when this guard or one it runs inside holds a secret argument.
    bool HoldsSecret() const;

private:
    QString module_;
    QString routine_;
    OnError onError_;
    QString ownBoxTitle_;
    bool secret_ = false;
    Guard* outer_;
    int depth_;
};

// Reports through the innermost guard; with none in force, the kit's box is shown.
Action Report(const Failure& failure);
Action Report(int number, const QString& description, const QString& detail = {});

// Writes one line to the kit's log, whether tracing is on or not; for messages that change the
// course of the run, which whoever reads the log must find there.
void Log(const QString& line);

// Turns another layer's error value into a Failure; a layer specialises it beside its error type
// (see AdoFailure.h), so the kit itself depends on no such layer.
template <class E>
struct FailureFrom;

// Runs `op` (returning true on success); on failure reports `errorOf()` (a Failure, or an error
// value with a FailureFrom) through the guard in force and runs `op` again for as long as the
// answer is Retry. False on Next and Stop.
template <class Op, class ErrorOf>
bool Attempt(Op&& op, ErrorOf&& errorOf)
{
    for (;;) {
        if (op())
            return true;
        using E = std::decay_t<decltype(errorOf())>;
        Action action;
        if constexpr (std::is_convertible_v<E, Failure>)
            action = Report(Failure(errorOf()));
        else
            action = Report(FailureFrom<E>::Of(errorOf()));
        if (action != Action::Retry)
            return false;
    }
}

} // namespace trap
