/*
 * Checks the path from a sound's name to its resource number, to its wave bytes, to the player,
 * and the reading of the sound settings into a Program. The table below is the tests' own copy of
 * the names and numbers, so a change to either in the program fails here. The wave tests parse the
 * real resources and hold them to limits of format, length and loudness.
 */
#include "timeclock/startup/Declares.h"

#include "support/TempProgramFolder.h"
#include "platform/registry/Registry.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/sound/WaveImage.h"
#include "timeclock/startup/Program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <set>

namespace {

struct NamedSound {
    const char* name;
    int number;
};

// Names are matched to the letter, upper and lower case included. The numbers run from 101 to 127
// without a gap.
const NamedSound SoundTable[] = {
    {"Roar", 101},   {"Clink", 102},  {"Click1", 103},  {"Clank", 104},    {"Click2", 105},   {"Swish", 106},
    {"Chord", 107},  {"Horn", 108},   {"Horror", 109},  {"Siren", 110},    {"Snap", 111},     {"Sonic", 112},
    {"Squeak", 113}, {"Stuck", 114},  {"mousemv6", 115}, {"alarm2", 116},  {"alarm3", 117},   {"alarm4", 118},
    {"bongo2", 119}, {"Klirr3", 120}, {"Piano", 121},   {"FogHorn", 122},  {"Tick", 123},     {"Slide", 124},
    {"ListBar", 125}, {"CoinDrop", 126}, {"Master", 127},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NamedSound; failures then show the sound's name instead of raw bytes.
void PrintTo(const NamedSound& s, std::ostream* os)
{
    *os << s.name;
}

// Gives the loudest sample as a share of full scale, from 0 to 1, reading the data as 16-bit
// samples: a peak of 16384 gives 0.5. Channels are not told apart, and an image without samples
// gives 0.
double PeakOf(const sound::WaveImage& image)
{
    int peak = 0;
    const auto* s = reinterpret_cast<const qint16*>(image.Samples.constData());
    // Size counts bytes, hence the halving. Each sample is widened to int before abs, so -32768
    // becomes 32768 and gives exactly 1.0.
    for (qsizetype i = 0; i < image.Samples.size() / 2; ++i)
        peak = std::max(peak, std::abs(int(s[i])));
    return peak / 32768.0;
}

} // namespace

class SoundNameTable : public testing::TestWithParam<NamedSound> {};

TEST_P(SoundNameTable, NameGivesItsResourceAndBack)
{
    const QString name = QString::fromLatin1(GetParam().name);
    EXPECT_EQ(SoundResourceNumber(name), GetParam().number);
    EXPECT_EQ(SoundResourceName(GetParam().number), name);
}

INSTANTIATE_TEST_SUITE_P(AllSounds, SoundNameTable, testing::ValuesIn(SoundTable));

class SoundNameNotInTable : public testing::TestWithParam<const char*> {};

TEST_P(SoundNameNotInTable, PlaysHorror)
{
    EXPECT_EQ(SoundResourceNumber(QString::fromUtf8(GetParam())), UnknownSoundResource);
}

// Near misses: wrong case, a trailing blank, the empty name, and "111", which is Snap's number but
// not a name.
INSTANTIATE_TEST_SUITE_P(Cases, SoundNameNotInTable,
                         testing::Values("snap", "", "SNAP", "Snap ", "listbar", "Trumpet", "111"));

TEST(SoundResources, OutsideTheRangeThereIsNone)
{
    // 100 and 128 lie one step outside the table at either end.
    EXPECT_TRUE(SoundResourceName(100).isEmpty());
    EXPECT_TRUE(SoundResourceName(128).isEmpty());
    EXPECT_TRUE(LoadSoundResource(128).isEmpty());
}

TEST(SoundResources, EveryResourceIsAShortPcmWave)
{
    for (int n = FirstSoundResource; n <= LastSoundResource; ++n) {
        SCOPED_TRACE(SoundResourcePath(n).toStdString());
        const QByteArray bytes = LoadSoundResource(n);
        ASSERT_FALSE(bytes.isEmpty());
        QString error;
        const auto image = sound::ParseWave(bytes, &error);
        // Must be an ASSERT: the lines below dereference the image, which is undefined when
        // parsing gave none.
        ASSERT_TRUE(image.has_value()) << error.toStdString();
        EXPECT_EQ(image->SampleRate, 22050);
        EXPECT_EQ(image->BitsPerSample, 16);
        // Slide is the one stereo sound; the others must be mono.
        EXPECT_EQ(image->Channels, SoundResourceName(n) == QLatin1String("Slide") ? 2 : 1);
        EXPECT_GT(image->Seconds(), 0.005);
        EXPECT_LE(image->Seconds(), 1.05);
        EXPECT_GT(PeakOf(*image), 0.05);
    }
}

TEST(SoundResources, EverySoundIsDifferent)
{
    // A set keeps equal byte arrays once, so two identical sounds, or two that fail to load, leave
    // it smaller than the 27 numbers in the range.
    std::set<QByteArray> images;
    for (int n = FirstSoundResource; n <= LastSoundResource; ++n)
        images.insert(LoadSoundResource(n));
    EXPECT_EQ(images.size(), size_t(LastSoundResource - FirstSoundResource + 1));
}

// Heard on nearly every click and hover, so they must not tire the ear.
TEST(SoundResources, EverydaySoundsAreShortAndSoft)
{
    for (const char* name : {"Snap", "Swish", "ListBar"}) {
        SCOPED_TRACE(name);
        const auto image = sound::ParseWave(LoadSoundResource(SoundResourceNumber(QString::fromLatin1(name))));
        ASSERT_TRUE(image.has_value());
        EXPECT_LE(image->Seconds(), 0.12);
        EXPECT_LE(PeakOf(*image), 0.35);
    }
}

TEST(BeginPlaySound, HandsThePlayerTheNamedResource)
{
    sound::RecordingSoundPlayer player;
    BeginPlaySound(player, QStringLiteral("ListBar"));
    EXPECT_EQ(player.Played(), std::vector<int>{125});
    EXPECT_EQ(player.LastImage(), LoadSoundResource(125));
}

TEST(BeginPlaySound, UnknownNamePlaysHorror)
{
    sound::RecordingSoundPlayer player;
    BeginPlaySound(player, QStringLiteral("snap"));
    // A null name takes the same way as an unknown one and still plays a sound.
    BeginPlaySound(player, QString());
    EXPECT_EQ(player.Played(), (std::vector<int>{109, 109}));
    EXPECT_EQ(player.LastImage(), LoadSoundResource(109));
}

TEST(GetSoundEffects, WithoutSettingsSnapAndSwishAreOn)
{
    TempProgramFolder folder;
    Program program;
    GetSoundEffects(program);
    EXPECT_TRUE(program.ClickSoundOn);
    EXPECT_EQ(program.ClickSound, QStringLiteral("Snap"));
    EXPECT_TRUE(program.HoverSoundOn);
    EXPECT_EQ(program.HoverSound, QStringLiteral("Swish"));
}

TEST(GetSoundEffects, ReadsStoredSoundNamesAsTheyAre)
{
    TempProgramFolder folder;
    registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Sounds"), QStringLiteral("sndMCP"),
                    QStringLiteral("Chord"));
    registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Sounds"), QStringLiteral("sndMMP"),
                    QStringLiteral("tick"));
    Program program;
    GetSoundEffects(program);
    EXPECT_EQ(program.ClickSound, QStringLiteral("Chord"));
    // "tick" is not in the table, which has "Tick", yet it comes back unchanged: reading the
    // settings does not check names. The fallback to Horror comes only when the name is turned
    // into a number.
    EXPECT_EQ(program.HoverSound, QStringLiteral("tick"));
}

struct SwitchCase {
    const char* stored;
    bool before;
    bool after;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << '"' << c.stored << "\" held " << c.before;
}

class GetSoundEffectsSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(GetSoundEffectsSwitch, ConvertsOrKeepsWhatWasHeld)
{
    TempProgramFolder folder;
    const QString stored = QString::fromLatin1(GetParam().stored);
    // Both switches get the same text, so each case covers click and hover alike.
    for (const char* key : {"SndMcOn", "SndMvOn"})
        registry::Write(registry::Store::User, QStringLiteral("Tempolark"), QStringLiteral("Sounds"),
                        QString::fromLatin1(key), stored);
    Program program;
    // Set before the call, because text that cannot be converted must leave the held value alone.
    program.ClickSoundOn = GetParam().before;
    program.HoverSoundOn = GetParam().before;
    GetSoundEffects(program);
    EXPECT_EQ(program.ClickSoundOn, GetParam().after);
    EXPECT_EQ(program.HoverSoundOn, GetParam().after);
}

// Each convertible text starts from the opposite of its expected result, so a read that did
// nothing would fail. "maybe" runs from both states, to show that it keeps the value and does not
// fall back to a fixed one.
INSTANTIATE_TEST_SUITE_P(Cases, GetSoundEffectsSwitch,
                         testing::Values(SwitchCase{"True", false, true}, SwitchCase{"False", true, false},
                                         SwitchCase{"true", false, true}, SwitchCase{"0", true, false},
                                         SwitchCase{"7", false, true}, SwitchCase{"-1", false, true},
                                         SwitchCase{"maybe", false, false}, SwitchCase{"maybe", true, true}));
