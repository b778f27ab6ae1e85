#pragma once

#include <QString>

namespace sfx {

// One run of the front end: asks for the target folder, extracts the archive appended to `ownPath`
// with `unzipProgram` and shows the result. Returns the program's exit code: the core's, or 0 when the
// person cancelled.
int RunSelfExtractor(const QString& ownPath, const QString& unzipProgram = QStringLiteral("unzip"));

} // namespace sfx
