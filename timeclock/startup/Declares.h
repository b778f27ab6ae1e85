#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

struct Program;

namespace sound {
class SoundPlayer;
}

// The sound effects: 27 WAV resources numbered 101 to 127, played by name.
inline constexpr int FirstSoundResource = 101;
inline constexpr int LastSoundResource = 127;
// What any name outside the table plays, the empty name included.
inline constexpr int UnknownSoundResource = 109;

// The resource number of a sound name; the look-up is exact and case-sensitive.
int SoundResourceNumber(const QString& WavType);
// The name of resource `number`; empty outside 101..127.
QString SoundResourceName(int number);
// The resource path of sound `number` (":/sounds/111-Snap.wav"); empty outside 101..127.
QString SoundResourcePath(int number);

// Registers the compiled-in sounds; the resources of a static library stay hidden until then.
// Safe to call more than once.
void InitSoundResources();
// The whole WAV file of sound `number`, read anew from the resources; empty when there is none.
QByteArray LoadSoundResource(int number);

// Stops the sound in progress and starts the one named, returning at once; unknown names play 109.
// Lets waiting events run once before returning, so a second click is not held up by the first.
void BeginPlaySound(sound::SoundPlayer& player, const QString& WavType);

// Reads the click and hover sound settings of the user (section "Sounds") into the program.
// A value that cannot be converted keeps what the program held.
void GetSoundEffects(Program& program);

// "True" and "False" in any letter case, or a number (0 is false, any other true); nullopt for
// anything else.
std::optional<bool> SettingToBool(const QString& text);
