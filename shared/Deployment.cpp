/*
 * Reads the support contact from the machine store, with built-in text for whatever is blank, and
 * joins number and hours into one line.
 */
#include "shared/Deployment.h"

#include "shared/modRegistryFunctions.h"

namespace {

const QString kProduct = QStringLiteral("Tempolark");
const QString kSection = QStringLiteral("Deployment");

QString Setting(const QString& name, const QString& maker)
{
    // Trimming makes a value of spaces alone count as unset.
    const QString stored = GetLocalMachineSetting(kProduct, kSection, name, maker).trimmed();
    return stored.isEmpty() ? maker : stored;
}

} // namespace

SupportContact ReadSupportContact()
{
    // The order must follow SupportContact's fields; all are QString, so a swap would still
    // compile.
    return {Setting(QStringLiteral("SupportPhone"), QStringLiteral("1-800-555-0142")),
            Setting(QStringLiteral("SupportHours"),
                    QStringLiteral("8am to 4pm Pacific Standard Time, Monday to Friday, legal holidays excluded")),
            Setting(QStringLiteral("SupportEmail"), QStringLiteral("support@tempolark.example"))};
}

QString SupportLineText(const SupportContact& contact)
{
    return contact.Telephone + QStringLiteral(", ") + contact.Hours;
}
