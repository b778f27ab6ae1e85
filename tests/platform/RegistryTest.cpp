/*
 * Writes, reads and removes values in the user and the machine store through the registry
 * functions, and looks at the stored data with QSettings where its exact form or place matters.
 * The parameterised tests run once per store, so both must follow the same rules on letter case,
 * missing values, read-only files and removal. The tests after them cover what tells the stores
 * apart: where each is kept, that a machine value is not seen in the user store, and that
 * GetSetting, SaveSetting and DeleteSetting work on the user store.
 */
#include "platform/registry/Registry.h"

#include "support/TempProgramFolder.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

using registry::Store;

namespace {

const QString Product = QStringLiteral("Tempolark");

QString StoreFile(Store store)
{
    return registry::StoreFile(store, Product);
}

class RegistryStoreTest : public testing::TestWithParam<Store> {
protected:
    // GoogleTest makes a new fixture for each test and store, so this folder is made before each
    // test body and goes after it.
    TempProgramFolder folder_;
};

} // namespace

TEST_P(RegistryStoreTest, SectionAndKeyIgnoreLetterCase)
{
    ASSERT_TRUE(registry::Write(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("a")));
    EXPECT_EQ(registry::Read(GetParam(), Product, QStringLiteral("FOLDERS"), QStringLiteral("dbpath")), QStringLiteral("a"));
}

TEST_P(RegistryStoreTest, WriteKeepsTheSpellingAlreadyStored)
{
    ASSERT_TRUE(registry::Write(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("old")));
    ASSERT_TRUE(registry::Write(GetParam(), Product, QStringLiteral("folders"), QStringLiteral("DBPATH"), QStringLiteral("new")));
    // Opened past the registry functions, since their case-blind lookup would hide a second group
    // or key left by the second write.
    QSettings direct(StoreFile(GetParam()), QSettings::IniFormat);
    EXPECT_EQ(direct.childGroups(), QStringList{QStringLiteral("Folders")});
    direct.beginGroup(QStringLiteral("Folders"));
    EXPECT_EQ(direct.childKeys(), QStringList{QStringLiteral("DbPath")});
    EXPECT_EQ(direct.value(QStringLiteral("DbPath")).toString(), QStringLiteral("new"));
}

TEST_P(RegistryStoreTest, MissingSectionOrKeyReadsNothing)
{
    ASSERT_TRUE(registry::Write(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("a")));
    // Three ways to miss: no such section, no such key in a section that exists, and another
    // product whose name merely begins with this one's.
    EXPECT_EQ(registry::Read(GetParam(), Product, QStringLiteral("Sounds"), QStringLiteral("DbPath")), std::nullopt);
    EXPECT_EQ(registry::Read(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("InstallFolder")), std::nullopt);
    EXPECT_EQ(registry::Read(GetParam(), QStringLiteral("Tempolark Utility Panel"), QStringLiteral("Folders"), QStringLiteral("DbPath")),
              std::nullopt);
}

TEST_P(RegistryStoreTest, ReadOnlyStoreRefusesWritesAndKeepsItsValue)
{
    ASSERT_TRUE(registry::Write(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("kept")));
    // The write above has to come first: it creates the file whose write permission is taken away
    // here.
    ASSERT_TRUE(QFile::setPermissions(StoreFile(GetParam()), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

    EXPECT_FALSE(registry::IsWritable(GetParam(), Product));
    EXPECT_FALSE(registry::Write(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("lost")));
    EXPECT_FALSE(registry::Remove(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("DbPath")));
    // Reading still works, and the value shows that neither refused call changed it.
    EXPECT_EQ(registry::Read(GetParam(), Product, QStringLiteral("Folders"), QStringLiteral("DbPath")), QStringLiteral("kept"));
}

TEST_P(RegistryStoreTest, RemoveTakesOneKeyOrTheWholeSection)
{
    // Two keys, so that removing Name can be seen to leave Size in place.
    registry::Write(GetParam(), Product, QStringLiteral("Fonts"), QStringLiteral("Name"), QStringLiteral("Arial"));
    registry::Write(GetParam(), Product, QStringLiteral("Fonts"), QStringLiteral("Size"), QStringLiteral("10"));

    EXPECT_TRUE(registry::Remove(GetParam(), Product, QStringLiteral("fonts"), QStringLiteral("NAME")));
    EXPECT_EQ(registry::Read(GetParam(), Product, QStringLiteral("Fonts"), QStringLiteral("Name")), std::nullopt);
    EXPECT_EQ(registry::Read(GetParam(), Product, QStringLiteral("Fonts"), QStringLiteral("Size")), QStringLiteral("10"));

    // Without a key the whole section goes, found here despite its capitals, and the remaining
    // Size goes with it.
    EXPECT_TRUE(registry::Remove(GetParam(), Product, QStringLiteral("FONTS")));
    EXPECT_EQ(registry::Read(GetParam(), Product, QStringLiteral("Fonts"), QStringLiteral("Size")), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(BothStores, RegistryStoreTest, testing::Values(Store::User, Store::Machine),
                         [](const testing::TestParamInfo<Store>& info) {
                             // Ends the test names in User or Machine instead of an index;
                             // GoogleTest accepts only letters, digits and underscores here.
                             return std::string(info.param == Store::User ? "User" : "Machine");
                         });

TEST(RegistryTest, EachStoreIsKeptUnderItsOrganisation)
{
    TempProgramFolder folder;
    ASSERT_TRUE(registry::Write(Store::User, Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("u")));
    ASSERT_TRUE(registry::Write(Store::Machine, Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("m")));
    const QSettings user(QSettings::UserScope, QStringLiteral("VB and VBA Program Settings"), Product);
    const QSettings machine(QSettings::SystemScope, QStringLiteral("VELTMO"), Product);
    // QSettings joins group and key with a slash. The differing values u and m show which store
    // was read.
    EXPECT_EQ(user.value(QStringLiteral("Folders/DbPath")).toString(), QStringLiteral("u"));
    EXPECT_EQ(machine.value(QStringLiteral("Folders/DbPath")).toString(), QStringLiteral("m"));
}

TEST(RegistryTest, StoresAreKeptApart)
{
    TempProgramFolder folder;
    ASSERT_TRUE(registry::Write(Store::Machine, Product, QStringLiteral("Folders"), QStringLiteral("DbPath"), QStringLiteral("m")));
    EXPECT_EQ(registry::Read(Store::User, Product, QStringLiteral("Folders"), QStringLiteral("DbPath")), std::nullopt);
}

TEST(RegistryTest, SettingCallsUseThePerUserStore)
{
    TempProgramFolder folder;
    // Nothing is saved yet, so the default comes back. It is the opposite of the value saved
    // below, so each answer shows where it came from.
    EXPECT_EQ(registry::GetSetting(Product, QStringLiteral("Sounds"), QStringLiteral("SoundOn"), QStringLiteral("True")),
              QStringLiteral("True"));

    registry::SaveSetting(Product, QStringLiteral("Sounds"), QStringLiteral("SoundOn"), QStringLiteral("False"));
    EXPECT_EQ(registry::GetSetting(Product, QStringLiteral("Sounds"), QStringLiteral("SoundOn"), QStringLiteral("True")),
              QStringLiteral("False"));
    EXPECT_EQ(registry::Read(Store::User, Product, QStringLiteral("Sounds"), QStringLiteral("SoundOn")), QStringLiteral("False"));

    registry::DeleteSetting(Product, QStringLiteral("Sounds"), QStringLiteral("SoundOn"));
    // With the key gone, the default applies again.
    EXPECT_EQ(registry::GetSetting(Product, QStringLiteral("Sounds"), QStringLiteral("SoundOn"), QStringLiteral("True")),
              QStringLiteral("True"));
}
