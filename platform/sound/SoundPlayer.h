#pragma once

#include <QBuffer>
#include <QByteArray>

#include <memory>
#include <vector>

class QAudioSink;

namespace sound {

// Plays one sound at a time from a WAV image in memory, in the background.
class SoundPlayer {
public:
    virtual ~SoundPlayer();
    // Stops the sound in progress, then starts `wavImage` (a whole WAV file) and returns at once.
    // `soundId` tells whoever records the calls which sound this is; playing needs only the image.
    virtual void Play(int soundId, const QByteArray& wavImage) = 0;
    virtual void Stop() = 0;
};

// The computer's default sound output. Without one, or with an image it cannot play, it stays
// silent: sound is feedback, never worth an error message.
class AudioSoundPlayer final : public SoundPlayer {
public:
    AudioSoundPlayer();
    ~AudioSoundPlayer() override;
    AudioSoundPlayer(const AudioSoundPlayer&) = delete;
    AudioSoundPlayer& operator=(const AudioSoundPlayer&) = delete;

    void Play(int soundId, const QByteArray& wavImage) override;
    void Stop() override;
    bool IsPlaying() const;

private:
    // The sink reads the buffer while it plays, so both are replaced only after the sink has stopped.
    std::unique_ptr<QAudioSink> sink_;
    QBuffer buffer_;
};

// Plays nothing and remembers what it was asked to play; for tests and for running without sound.
class RecordingSoundPlayer final : public SoundPlayer {
public:
    void Play(int soundId, const QByteArray& wavImage) override;
    void Stop() override;

    const std::vector<int>& Played() const { return played_; }
    // The last sound asked for, 0 when none.
    int Last() const { return played_.empty() ? 0 : played_.back(); }
    const QByteArray& LastImage() const { return lastImage_; }
    int Stops() const { return stops_; }
    void Clear();

private:
    std::vector<int> played_;
    QByteArray lastImage_;
    int stops_ = 0;
};

} // namespace sound
