/*
 * Builds a whole zip archive in memory and writes it at once. Each entry adds a local header and
 * its data to `body` and a matching record to `central`; the end record then says where the
 * central directory lies. Names and declared sizes are not checked against anything, so duplicates
 * and false sizes reach the file as given.
 */
#include "support/RawZip.h"

#include <QFile>

#include <array>

namespace {

// Table-driven CRC-32 as zip uses it; the table is built on the first call. Empty data gives 0.
quint32 Crc32(const QByteArray& data)
{
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : data)
        c = table[(c ^ static_cast<quint8>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Low byte first, as zip requires: 0x5A21 becomes 21 5A. The wider helpers build on this order.
void Put16(QByteArray& out, quint32 v)
{
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(QByteArray& out, quint32 v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void Put64(QByteArray& out, quint64 v)
{
    Put32(out, static_cast<quint32>(v & 0xFFFFFFFFu));
    Put32(out, static_cast<quint32>(v >> 32));
}

} // namespace

void WriteRawZip(const QString& path, const std::vector<RawZipEntry>& entries)
{
    QByteArray body;
    QByteArray central;
    for (const RawZipEntry& e : entries) {
        const QByteArray name = e.Name.toUtf8();
        // Only the uncompressed size can be false. Five bytes declared as 1000 give size 1000 and
        // stored size 5, so a reader still finds the next header.
        const quint64 size = e.DeclaredSize.value_or(static_cast<quint64>(e.Data.size()));
        const auto stored = static_cast<quint64>(e.Data.size());
        // Sizes past 32 bits go in the Zip64 extra field, as the format wants.
        const bool zip64 = size >= 0xFFFFFFFFu;
        QByteArray extra;
        // 0xFFFFFFFF itself marks "see the extra field", so that exact size needs Zip64 too. The
        // 16 counts the two 8-byte sizes, uncompressed first.
        if (zip64) {
            Put16(extra, 0x0001);
            Put16(extra, 16);
            Put64(extra, size);
            Put64(extra, stored);
        }
        const quint32 size32 = zip64 ? 0xFFFFFFFFu : static_cast<quint32>(size);
        const quint32 stored32 = zip64 ? 0xFFFFFFFFu : static_cast<quint32>(stored);
        const quint32 crc = Crc32(e.Data);
        // Taken before the local header is appended, so it points at that header's first byte.
        const auto offset = static_cast<quint32>(body.size());

        Put32(body, 0x04034b50);
        Put16(body, zip64 ? 45 : 20);
        Put16(body, 0x0800);
        Put16(body, 0);      // stored
        Put16(body, 0);      // time
        Put16(body, 0x5A21); // 2025-01-01
        Put32(body, crc);
        Put32(body, stored32);
        Put32(body, size32);
        Put16(body, static_cast<quint32>(name.size()));
        Put16(body, static_cast<quint32>(extra.size()));
        body += name + extra + e.Data;

        // Repeats the local header's values; the two must agree.
        Put32(central, 0x02014b50);
        Put16(central, 0x0300 | 45); // made on Unix
        Put16(central, zip64 ? 45 : 20);
        Put16(central, 0x0800);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0x5A21);
        Put32(central, crc);
        Put32(central, stored32);
        Put32(central, size32);
        Put16(central, static_cast<quint32>(name.size()));
        Put16(central, static_cast<quint32>(extra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        // The high half holds Unix mode bits: a regular file with permissions 0644.
        Put32(central, 0100644u << 16);
        Put32(central, offset);
        central += name + extra;
    }
    QByteArray end;
    Put32(end, 0x06054b50);
    Put16(end, 0);
    Put16(end, 0);
    Put16(end, static_cast<quint32>(entries.size()));
    Put16(end, static_cast<quint32>(entries.size()));
    Put32(end, static_cast<quint32>(central.size()));
    // The central directory follows `body` directly, so the body's length is its offset.
    Put32(end, static_cast<quint32>(body.size()));
    Put16(end, 0);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(body + central + end);
}
