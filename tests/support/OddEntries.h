#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// What someone who may write a shared folder can put under a name the programs use, in place of the
// plain file they expect there.
enum class OddKind { Fifo, Folder, Link, DanglingLink };

struct OddCase {
    OddKind Kind;
    // How the programs name it in their messages.
    const char* Word;
};

inline constexpr OddCase OddCases[] = {
    {OddKind::Fifo, "a FIFO"},
    {OddKind::Folder, "a folder"},
    {OddKind::Link, "a link"},
    {OddKind::DanglingLink, "a link"},
};

// Puts `kind` under `path`; a link leads to `target` (a dangling one to `target` + ".gone", which
// must not exist and must not come to exist).
bool PlantOdd(OddKind kind, const QString& path, const QString& target);
// The same, after writing `contents` into `target`: somebody's own file, which must stay as it is.
bool PlantOddOverFile(OddKind kind, const QString& path, const QString& target, const QByteArray& contents);
QString DanglingTarget(const QString& target);
const char* OddName(OddKind kind);

// Runs `work` in a child process that the system ends after `seconds`; what `work` returned, or
// nullopt when it had not finished by then (it waited for ever on something). For a test that must
// show a hang is gone without hanging the suite when it is not.
std::optional<QByteArray> WithinSeconds(int seconds, const std::function<QByteArray()>& work);
