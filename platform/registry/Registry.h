#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The two registry stores the programs keep settings in, over QSettings:
// per-user (organisation "VB and VBA Program Settings") and machine-wide (organisation "VELTMO"),
// each with one file per product. Sections are groups. Section and key names ignore letter case,
// as registry keys do, and a write goes to the spelling already stored.
namespace registry {

enum class Store { User, Machine };

// False when the store cannot be written: the file or its folder refuses it, or the file carries
// no write permission at all (read-only for everyone, the administrator included).
bool IsWritable(Store store, const QString& product);
// The file that holds a product's store, for messages and tests.
QString StoreFile(Store store, const QString& product);

// nullopt when the section or the key is missing.
std::optional<QString> Read(Store store, const QString& product, const QString& section, const QString& key);
// Several keys of one section at one opening of the store, with whether the store may be written.
struct SectionValues {
    std::vector<std::optional<QString>> Found; // in the order of the keys asked; nullopt when missing
    bool Writable = false;                     // as IsWritable says
};
SectionValues ReadSection(Store store, const QString& product, const QString& section, const QStringList& keys);
bool Write(Store store, const QString& product, const QString& section, const QString& key, const QString& value);
// Removes one key, or the whole section when `key` is empty. True when nothing of it is left.
bool Remove(Store store, const QString& product, const QString& section, const QString& key = {});

// The per-user settings calls the programs use for their ordinary preferences.
QString GetSetting(const QString& product, const QString& section, const QString& key, const QString& defaultValue = {});
void SaveSetting(const QString& product, const QString& section, const QString& key, const QString& value);
void DeleteSetting(const QString& product, const QString& section, const QString& key = {});

} // namespace registry
