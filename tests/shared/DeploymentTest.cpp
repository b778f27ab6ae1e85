/*
 * Checks which support telephone, hours and email ReadSupportContact gives, first with no settings
 * written and then with values in the machine store. The settings are written before the contact
 * is read. SupportLineText then joins telephone and hours with a comma and a space.
 */
#include "shared/Deployment.h"

#include "platform/registry/Registry.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

void SetDeployment(const QString& name, const QString& value)
{
    registry::Write(registry::Store::Machine, QStringLiteral("Tempolark"), QStringLiteral("Deployment"), name, value);
}

} // namespace

TEST(DeploymentTest, WithoutSettingsTheMakersSupportLineServes)
{
    TempProgramFolder folder;
    const SupportContact contact = ReadSupportContact();
    EXPECT_EQ(contact.Telephone, QStringLiteral("1-800-555-0142"));
    EXPECT_EQ(SupportLineText(contact),
              QStringLiteral("1-800-555-0142, 8am to 4pm Pacific Standard Time, Monday to Friday, legal holidays excluded"));
    EXPECT_EQ(contact.Email, QStringLiteral("support@tempolark.example"));
}

TEST(DeploymentTest, TheDeploymentsOwnValuesReplaceTheMakersAndABlankOneDoesNot)
{
    TempProgramFolder folder;
    SetDeployment(QStringLiteral("SupportPhone"), QStringLiteral(" 555-0100 "));
    SetDeployment(QStringLiteral("SupportHours"), QStringLiteral("9 to 5"));
    // Three spaces count as no value, so the maker's address stays. The phone number above only
    // loses its outer spaces: " 555-0100 " is shown as "555-0100".
    SetDeployment(QStringLiteral("SupportEmail"), QStringLiteral("   "));
    const SupportContact contact = ReadSupportContact();
    EXPECT_EQ(SupportLineText(contact), QStringLiteral("555-0100, 9 to 5"));
    EXPECT_EQ(contact.Email, QStringLiteral("support@tempolark.example"));
}
