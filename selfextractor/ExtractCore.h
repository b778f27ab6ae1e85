#pragma once

#include <QString>

// The extraction core is Info-ZIP's unzip, run as a separate program on the front end's own file.
namespace sfx {

// The core's exit code for "specified zipfiles were not found"; also given when unzip itself is missing.
inline constexpr int CodeZipfileNotFound = 9;

struct CoreResult {
    bool started = false;
    // unzip's own exit code; negative when it did not end normally.
    int exitCode = 0;
};

// Extracts every entry of the archive appended to `ownPath` below `targetFolder`, overwriting files that
// exist. `program` is the unzip to run (a name looked up on the PATH, or a path).
CoreResult RunCore(const QString& program, const QString& ownPath, const QString& targetFolder);

// The text of the result box for a run of the core.
QString ResultText(const CoreResult& result);

} // namespace sfx
