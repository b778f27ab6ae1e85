/*
 * Turns sound names into numbered WAV resources, plays them, and reads the user's sound settings
 * into the program. A name becomes a number through one table, the number a resource path, and the
 * path the bytes handed to the player. The settings only fill the program's fields; a stored sound
 * name is not looked up until it is played.
 */
#include "timeclock/startup/Declares.h"

#include "platform/sound/SoundPlayer.h"
#include "platform/trap/Trap.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/Program.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <array>

namespace {

const QString Module = QStringLiteral("Declares");

// The position is the number: "Snap" at index 10 is 101 + 10 = 111, so a name inserted in the
// middle shifts all later sounds away from their files. A surplus name does not compile, but a
// missing one leaves a null entry at the end.
constexpr std::array<const char*, LastSoundResource - FirstSoundResource + 1> SoundNames = {
    "Roar",   "Clink",  "Click1", "Clank", "Click2",   "Swish",  "Chord",   "Horn", "Horror",
    "Siren",  "Snap",   "Sonic",  "Squeak", "Stuck",   "mousemv6", "alarm2", "alarm3", "alarm4",
    "bongo2", "Klirr3", "Piano",  "FogHorn", "Tick",   "Slide",  "ListBar", "CoinDrop", "Master",
};

} // namespace

int SoundResourceNumber(const QString& WavType)
{
    for (size_t i = 0; i < SoundNames.size(); ++i) {
        if (WavType == QLatin1String(SoundNames[i]))
            return FirstSoundResource + int(i);
    }
    return UnknownSoundResource;
}

QString SoundResourceName(int number)
{
    // Checked before the subtraction, since 100 - 101 cast to size_t would index far outside the
    // table.
    if (number < FirstSoundResource || number > LastSoundResource)
        return {};
    return QString::fromLatin1(SoundNames[size_t(number - FirstSoundResource)]);
}

QString SoundResourcePath(int number)
{
    const QString name = SoundResourceName(number);
    if (name.isEmpty())
        return {};
    return QStringLiteral(":/sounds/%1-%2.wav").arg(number).arg(name);
}

void InitSoundResources()
{
    // Registering twice is harmless. The macro declares a function of the global namespace, so it
    // must not move into a namespace.
    Q_INIT_RESOURCE(sounds);
}

QByteArray LoadSoundResource(int number)
{
    InitSoundResources();
    // A number outside the range gives an empty path, which fails to open and ends in the empty
    // result.
    QFile file(SoundResourcePath(number));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void BeginPlaySound(sound::SoundPlayer& player, const QString& WavType)
{
    trap::Guard guard(Module, QStringLiteral("BeginPlaySound"), {WavType}, trap::OnError::Silent);
    const int number = SoundResourceNumber(WavType);
    // The player stops the sound in progress before it lets go of that sound's bytes.
    player.Play(number, LoadSoundResource(number));
    // Other event handlers run inside this call, so one of them may already have started another
    // sound when it returns.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

std::optional<bool> SettingToBool(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // The C locale keeps the decimal point independent of the user's language: "-1" gives true,
    // "0.0" false, and an empty text nullopt.
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok)
        return std::nullopt;
    return value != 0.0;
}

void GetSoundEffects(Program& program)
{
    trap::Guard guard(Module, QStringLiteral("GetSoundEffects"), {}, trap::OnError::Silent);
    const QString product = QString::fromLatin1(Program::ProductName);
    const QString section = QStringLiteral("Sounds");
    if (const auto on = SettingToBool(GetCurrentUserSetting(product, section, QStringLiteral("SndMcOn"), QStringLiteral("True"))))
        program.ClickSoundOn = *on;
    // Unlike the two switches, the names are stored unchecked; a wrong one shows only when played,
    // as sound 109.
    program.ClickSound = GetCurrentUserSetting(product, section, QStringLiteral("sndMCP"), QStringLiteral("Snap"));
    if (const auto on = SettingToBool(GetCurrentUserSetting(product, section, QStringLiteral("SndMvOn"), QStringLiteral("True"))))
        program.HoverSoundOn = *on;
    program.HoverSound = GetCurrentUserSetting(product, section, QStringLiteral("sndMMP"), QStringLiteral("Swish"));
}
