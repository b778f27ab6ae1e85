/*
 * Builds small WAV files in memory and feeds them to sound::ParseWave, checking the fields of
 * those it accepts and the presence of an error text for those it must refuse. Files are put
 * together from the inside out: a body goes into Chunk and the chunks into Riff. The bad cases
 * come from spoiling those steps or the finished bytes.
 */
#include "platform/sound/WaveImage.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <ostream>

namespace {

QByteArray U16(quint16 v)
{
    QByteArray b(2, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// WAV numbers are little-endian: 22050 (0x5622) becomes the bytes 22 56 00 00.
QByteArray U32(quint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray Chunk(const char* id, const QByteArray& body)
{
    QByteArray c = QByteArray(id, 4) + U32(quint32(body.size())) + body;
    // The padding byte keeps the next chunk at an even offset and is not counted in the size:
    // "abc" stores size 3 but takes four bytes.
    if (body.size() & 1)
        c += '\0';
    return c;
}

QByteArray FormatBody(int tag, int channels, int rate, int bits)
{
    // Bytes per frame: two channels of 8 bits give 2, and at 11025 frames a second that makes
    // 22050 bytes a second.
    const int align = channels * bits / 8;
    return U16(quint16(tag)) + U16(quint16(channels)) + U32(quint32(rate)) + U32(quint32(rate * align))
         + U16(quint16(align)) + U16(quint16(bits));
}

QByteArray Riff(const QByteArray& chunks)
{
    // The RIFF size also counts the four letters of WAVE.
    return QByteArray("RIFF") + U32(quint32(chunks.size() + 4)) + QByteArray("WAVE") + chunks;
}

QByteArray MonoPcm16(const QByteArray& samples)
{
    return Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 16)) + Chunk("data", samples));
}

} // namespace

TEST(ParseWave, ReadsFormatAndSamplesOfPcmFile)
{
    const QByteArray samples = QByteArray::fromHex("0100ff7f0080feff");
    const auto image = sound::ParseWave(MonoPcm16(samples));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->Channels, 1);
    EXPECT_EQ(image->SampleRate, 22050);
    EXPECT_EQ(image->BitsPerSample, 16);
    EXPECT_EQ(image->Samples, samples);
    // Eight bytes at two per frame.
    EXPECT_EQ(image->FrameCount(), 4);
}

TEST(ParseWave, SkipsOtherChunksIncludingOddSizedOnes)
{
    const QByteArray samples = QByteArray::fromHex("80818283");
    const QByteArray file = Riff(Chunk("fmt ", FormatBody(1, 2, 11025, 8)) + Chunk("LIST", "abc") + Chunk("data", samples));
    const auto image = sound::ParseWave(file);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->Channels, 2);
    EXPECT_EQ(image->BitsPerSample, 8);
    EXPECT_EQ(image->Samples, samples);
    EXPECT_EQ(image->FrameCount(), 2);
}

struct BadWave {
    const char* what;
    QByteArray bytes;
};

// GoogleTest calls this to print a parameter, giving the short name instead of the raw bytes.
void PrintTo(const BadWave& w, std::ostream* os)
{
    *os << w.what;
}

class ParseWaveRejects : public testing::TestWithParam<BadWave> {};

TEST_P(ParseWaveRejects, DamagedOrUnsupportedFile)
{
    QString error;
    EXPECT_FALSE(sound::ParseWave(GetParam().bytes, &error).has_value()) << GetParam().what;
    EXPECT_FALSE(error.isEmpty()) << GetParam().what;
}

// "cut short" loses 3 bytes, so its data chunk announces 8 and holds 5; "half a frame" is
// complete, but its 3 bytes do not divide into frames of 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseWaveRejects,
    testing::Values(
        BadWave{"empty", QByteArray()},
        BadWave{"not RIFF", QByteArray("RIFX") + MonoPcm16(QByteArray(2, '\1')).mid(4)},
        BadWave{"not WAVE", MonoPcm16(QByteArray(2, '\1')).replace(8, 4, "AVI ")},
        BadWave{"cut short", MonoPcm16(QByteArray(8, '\1')).chopped(3)},
        BadWave{"compressed", Riff(Chunk("fmt ", FormatBody(2, 1, 22050, 16)) + Chunk("data", QByteArray(4, '\0')))},
        BadWave{"24 bits", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 24)) + Chunk("data", QByteArray(6, '\0')))},
        BadWave{"six channels", Riff(Chunk("fmt ", FormatBody(1, 6, 22050, 16)) + Chunk("data", QByteArray(12, '\0')))},
        BadWave{"data before format", Riff(Chunk("data", QByteArray(4, '\0')) + Chunk("fmt ", FormatBody(1, 1, 22050, 16)))},
        BadWave{"no data", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 16)))},
        BadWave{"half a frame", MonoPcm16(QByteArray(3, '\0'))}));
