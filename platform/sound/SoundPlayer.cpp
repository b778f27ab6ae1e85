#include "platform/sound/SoundPlayer.h"

#include "platform/sound/WaveImage.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

namespace sound {

SoundPlayer::~SoundPlayer() = default;

AudioSoundPlayer::AudioSoundPlayer() = default;

AudioSoundPlayer::~AudioSoundPlayer()
{
    Stop();
}

void AudioSoundPlayer::Play(int /*soundId*/, const QByteArray& wavImage)
{
    Stop();
    const auto wave = ParseWave(wavImage);
    if (!wave || wave->Samples.isEmpty())
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(wave->SampleRate);
    format.setChannelCount(wave->Channels);
    format.setSampleFormat(wave->BitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;

    buffer_.setData(wave->Samples);
    if (!buffer_.open(QIODevice::ReadOnly))
        return;
    sink_ = std::make_unique<QAudioSink>(device, format);
    QAudioSink* sink = sink_.get();
    // At the end of the data the sink only goes idle; stopping it frees the device. The sink itself
    // is kept until the next sound, since it must not be deleted from inside its own signal.
    QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
        if (state == QAudio::IdleState)
            sink->stop();
    });
    sink_->start(&buffer_);
    if (sink_->error() != QAudio::NoError)
        Stop();
}

void AudioSoundPlayer::Stop()
{
    if (sink_) {
        sink_->stop();
        sink_.reset();
    }
    buffer_.close();
    buffer_.setData(QByteArray());
}

bool AudioSoundPlayer::IsPlaying() const
{
    return sink_ && sink_->state() == QAudio::ActiveState;
}

void RecordingSoundPlayer::Play(int soundId, const QByteArray& wavImage)
{
    played_.push_back(soundId);
    lastImage_ = wavImage;
}

void RecordingSoundPlayer::Stop()
{
    ++stops_;
}

void RecordingSoundPlayer::Clear()
{
    played_.clear();
    lastImage_.clear();
    stops_ = 0;
}

} // namespace sound
