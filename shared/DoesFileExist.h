#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The file's last-modified date and time, or nullopt when there is no such file or it cannot be
// reached (bad path, unreachable folder, a folder rather than a file). An empty optional compares
// less than any date and time, so `DoesFileExist(source) > DoesFileExist(copy)` reads "the copy is
// missing or older", and `!DoesFileExist(path)` reads "missing".
std::optional<QDateTime> DoesFileExist(const QString& fName);
