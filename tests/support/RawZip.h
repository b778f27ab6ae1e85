#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

// Archives written byte by byte, for what no well-behaved tool writes: two entries of one name,
// an entry that declares another size than it holds. Entries are stored uncompressed.
struct RawZipEntry {
    QString Name;
    QByteArray Data;
    // The uncompressed size the headers declare; the data's own size when not given.
    std::optional<quint64> DeclaredSize;
};

void WriteRawZip(const QString& path, const std::vector<RawZipEntry>& entries);
