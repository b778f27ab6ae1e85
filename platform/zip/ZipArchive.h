#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <vector>

// Standard ZIP archives over libzip, with the progress and cancel hooks a window needs to stay
// responsive. Codes are libzip's error numbers; 0 is success.
namespace zipfile {

inline constexpr int Ok = 0;

struct Result {
    int Code = Ok;
    QString Text;
    bool Succeeded() const { return Code == Ok; }
};

struct Entry {
    QString Name;
    qint64 Size = 0;
    qint64 CompressedSize = 0;
    quint32 Crc = 0;
    QDateTime Modified;
    // Stored as a symbolic link or a folder by the tool that wrote it.
    bool IsLink = false;
    bool IsFolder = false;
};

// Hooks called while a run works. Any may be empty.
struct Hooks {
    // A file begins to be written into the archive or out of it.
    std::function<void(const QString& name)> FileStarted;
    // Overall progress, 0 to 100.
    std::function<void(double totalPercent)> Statistics;
    // Called often; lets the window run its events and answers true to stop the run.
    std::function<bool()> ProcessMessages;
};

// Writes a new archive holding `sourceFile` as `entryName`. The archive is built under a temporary
// name and renamed into place only when whole, so a failed or cancelled run leaves any earlier
// archive of that name as it was and no partial file behind.
Result Compress(const QString& archive, const QString& sourceFile, const QString& entryName, int level,
                const Hooks& hooks = {});

// A failure names the archive, and says so when the archive is damaged (as Test and Extract do).
Result List(const QString& archive, std::vector<Entry>* entries);

// Reads every entry through to its end, so each one's CRC is checked. When `keepEntry` is given,
// that entry's contents are written to `keepAs` on the way, so it can be checked further without
// reading the archive twice.
// Statistics runs over all entries' bytes together.
Result Test(const QString& archive, const QString& keepEntry = {}, const QString& keepAs = {}, const Hooks& hooks = {});

// Writes the entry's contents to `targetFile`, a new file made for it (an entry already there, a link
// among them, is never written through), checking its CRC. An entry
// that declares more than the target's folder has free is refused before anything is written, and
// one that runs on past its declared size is stopped there.
Result Extract(const QString& archive, const QString& entryName, const QString& targetFile, const Hooks& hooks = {});

QString ErrorText(int code);

// The code of a run stopped by its ProcessMessages hook.
int CancelledCode();
// The code of a file that could not be written.
int WriteErrorCode();

} // namespace zipfile
