#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sound {

// What the player needs of a RIFF WAVE file: its PCM format and the sample bytes.
struct WaveImage {
    int Channels = 0;
    int SampleRate = 0;
    int BitsPerSample = 0;
    QByteArray Samples;

    int BytesPerFrame() const { return Channels * BitsPerSample / 8; }
    qint64 FrameCount() const { return BytesPerFrame() > 0 ? Samples.size() / BytesPerFrame() : 0; }
    double Seconds() const { return SampleRate > 0 ? double(FrameCount()) / SampleRate : 0.0; }
};

// Reads a whole WAV file image: uncompressed PCM, 8 or 16 bits, mono or stereo. nullopt, with the
// reason in `error`, for anything else or for a damaged file.
std::optional<WaveImage> ParseWave(const QByteArray& bytes, QString* error = nullptr);

} // namespace sound
