/*
 * Composes the help and update texts from a support contact, the built-in version and an update
 * page address kept per computer. The functions share no state: the caller obtains version and
 * address first and passes them into the update text. Reading the address does not check it, so it
 * has to pass IsWebAddress separately before it goes to a browser.
 */
#include "timeclock/startup/Deployment.h"

#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/Program.h"

#include <QUrl>
#include <QVersionNumber>

namespace {

const QString kSection = QStringLiteral("Deployment");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

QString SupportPhoneLine(const SupportContact& contact)
{
    return QStringLiteral("Telephone support: ") + SupportLineText(contact);
}

QString SupportEmailLine(const SupportContact& contact)
{
    return QStringLiteral("E-mail: ") + contact.Email;
}

QString ReadUpdatePageAddress()
{
    return GetLocalMachineSetting(Program::Product(), kSection, QStringLiteral("UpdatePageAddress"),
                                  QStringLiteral("https://www.tempolark.example/update.html"));
}

QString ProgramVersionText()
{
    // Parsing drops leading zeros and any suffix, and a part that is absent counts as 0: "1.02"
    // becomes "1.2.0".
    const QVersionNumber v = QVersionNumber::fromString(QStringLiteral(TL_VERSION));
    return QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion());
}

QString ContactUsText(const SupportContact& contact)
{
    return SupportPhoneLine(contact) + kCrLf + kCrLf + SupportEmailLine(contact) + kCrLf + kCrLf
        + QStringLiteral("For instant help consult the Tempolark Manual included with") + kCrLf
        + QStringLiteral("Tempolark or visit the frequently asked questions page on") + kCrLf
        + QStringLiteral("our website.") + kCrLf;
}

QString UpdateCheckText(const QString& version, const QString& UpdatePageAddress)
{
    return QStringLiteral("Your version is ") + version + QStringLiteral(" If the version number on the ") + kCrLf
        + QStringLiteral("Update Page of our website is greater than ") + version + QStringLiteral(" then you") + kCrLf
        + QStringLiteral("should download the update.") + kCrLf + kCrLf
        + QStringLiteral("If necessary, establish your internet connection, then click ok. If") + kCrLf
        + QStringLiteral("our website does not appear, use your browser and navigate to") + kCrLf + kCrLf
        + QStringLiteral("   ") + UpdatePageAddress + kCrLf;
}

bool IsWebAddress(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}
