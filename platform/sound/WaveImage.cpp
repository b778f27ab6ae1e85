/*
 * Checks a WAV image in memory and extracts its format and samples. ParseWave verifies the RIFF
 * header, then walks the chunks, skipping unknown ones. A valid format chunk must come before the
 * data chunk, which ends the walk. Each refusal goes through Fail, which gives the reason if the
 * caller wants it.
 */
#include "platform/sound/WaveImage.h"

namespace sound {

namespace {

constexpr int PcmFormatTag = 1;

// Byte by byte: the callers have checked the bounds, and a copy out of the buffer would leave the
// compiler guessing at them.
quint32 LittleEndian(const QByteArray& b, qsizetype at, int size)
{
    quint32 value = 0;
    // Starts at the highest byte: 44 AC in hex gives AC, then AC44, which is 44100.
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<uchar>(b.at(at + i));
    return value;
}

quint16 U16(const QByteArray& b, qsizetype at)
{
    return static_cast<quint16>(LittleEndian(b, at, 2));
}

quint32 U32(const QByteArray& b, qsizetype at)
{
    return LittleEndian(b, at, 4);
}

std::optional<WaveImage> Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return std::nullopt;
}

} // namespace

std::optional<WaveImage> ParseWave(const QByteArray& bytes, QString* error)
{
    // The length test comes first, so the size field at byte 4 can be read within bounds.
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return Fail(error, QStringLiteral("not a RIFF WAVE file"));
    // The RIFF size may claim less than the file holds (padding) but never more.
    const qint64 riffEnd = qint64(U32(bytes, 4)) + 8;
    // The RIFF size leaves out its first 8 bytes: 36 means an end at 44. The 64-bit sum cannot
    // wrap for large sizes.
    if (riffEnd > bytes.size())
        return Fail(error, QStringLiteral("the file is cut short"));

    WaveImage image;
    bool haveFormat = false;
    qsizetype at = 12;
    while (at + 8 <= riffEnd) {
        const QByteArray id = bytes.mid(at, 4);
        const qint64 size = U32(bytes, at + 4);
        const qsizetype body = at + 8;
        // Checked before the body is touched, so the reads below stay inside the image.
        if (body + size > riffEnd)
            return Fail(error, QStringLiteral("chunk \"%1\" runs past the end").arg(QString::fromLatin1(id)));
        if (id == "fmt ") {
            if (size < 16)
                return Fail(error, QStringLiteral("the format chunk is too short"));
            const int tag = U16(bytes, body);
            image.Channels = U16(bytes, body + 2);
            image.SampleRate = int(U32(bytes, body + 4));
            const quint32 byteRate = U32(bytes, body + 8);
            const int blockAlign = U16(bytes, body + 12);
            image.BitsPerSample = U16(bytes, body + 14);
            if (tag != PcmFormatTag)
                return Fail(error, QStringLiteral("not uncompressed PCM (format %1)").arg(tag));
            if (image.Channels < 1 || image.Channels > 2)
                return Fail(error, QStringLiteral("%1 channels").arg(image.Channels));
            if (image.BitsPerSample != 8 && image.BitsPerSample != 16)
                return Fail(error, QStringLiteral("%1 bits per sample").arg(image.BitsPerSample));
            // The fields must agree: 44100 Hz with 4-byte blocks needs a byte rate of 176400. A
            // rate too large for int turns negative and is refused here too.
            if (image.SampleRate <= 0 || blockAlign != image.BytesPerFrame()
                || byteRate != quint32(image.SampleRate) * quint32(blockAlign))
                return Fail(error, QStringLiteral("inconsistent format chunk"));
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat)
                return Fail(error, QStringLiteral("data before the format chunk"));
            // With 4-byte frames, 10 bytes would leave half a frame and are refused.
            if (size % image.BytesPerFrame() != 0)
                return Fail(error, QStringLiteral("the data does not hold whole frames"));
            image.Samples = bytes.mid(body, size);
            return image;
        }
        // Chunks start at even offsets, so an odd size is followed by a pad byte: a body at 20
        // with 5 bytes puts the next chunk at 26.
        at = body + size + (size & 1);
    }
    return Fail(error, haveFormat ? QStringLiteral("no data chunk") : QStringLiteral("no format chunk"));
}

} // namespace sound
