#include "platform/sound/SoundPlayer.h"

#include <gtest/gtest.h>

// Whatever output this machine has, an image that is no WAV file must leave the player silent.
TEST(AudioSoundPlayer, StaysSilentOnDamagedImage)
{
    sound::AudioSoundPlayer player;
    player.Play(109, QByteArray("RIFF\x04\0\0\0WAVE", 12));
    EXPECT_FALSE(player.IsPlaying());
    player.Play(109, QByteArray());
    EXPECT_FALSE(player.IsPlaying());
}

TEST(AudioSoundPlayer, StopWithoutSoundIsHarmless)
{
    sound::AudioSoundPlayer player;
    player.Stop();
    player.Stop();
    EXPECT_FALSE(player.IsPlaying());
}

TEST(RecordingSoundPlayer, RemembersEverySoundInOrder)
{
    sound::RecordingSoundPlayer player;
    player.Play(111, "a");
    player.Play(106, "b");
    EXPECT_EQ(player.Played(), (std::vector<int>{111, 106}));
    EXPECT_EQ(player.Last(), 106);
    EXPECT_EQ(player.LastImage(), QByteArray("b"));
    player.Clear();
    EXPECT_EQ(player.Last(), 0);
}
