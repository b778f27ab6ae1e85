/*
 * Keeps settings in QSettings files, with each call opening its own QSettings object. Reads and
 * changes follow one path: open the store, enter the section under its stored spelling, find the
 * key the same way, then read or change it. Changes count as successful only after Saved has
 * synced them. GetSetting, SaveSetting and DeleteSetting work on the user store, and the last two
 * drop the result.
 */
#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>

#include <memory>

namespace registry {
namespace {

std::unique_ptr<QSettings> Open(Store store, const QString& product)
{
    const bool user = store == Store::User;
    auto s = std::make_unique<QSettings>(QSettings::NativeFormat, user ? QSettings::UserScope : QSettings::SystemScope,
                                         user ? QStringLiteral("VB and VBA Program Settings") : QStringLiteral("VELTMO"),
                                         product);
    // A per-user look-up must not fall back to the machine-wide file or to other products.
    s->setFallbacksEnabled(false);
    return s;
}

std::optional<QString> Find(const QStringList& names, const QString& wanted)
{
    // The first match wins and its stored spelling is returned: "PRINTER" finds "Printer". Using
    // that spelling avoids a second entry differing only in case.
    for (const QString& name : names) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return std::nullopt;
}

// Enters the section as it is spelled in the store; false when it is not there.
bool EnterSection(QSettings& s, const QString& section)
{
    const auto stored = Find(s.childGroups(), section);
    if (!stored)
        return false;
    // The group stays open on success, so the caller's key names are relative to it.
    s.beginGroup(*stored);
    return true;
}

bool Writable(const QSettings& s)
{
    if (!s.isWritable())
        return false;
    const QFileInfo file(s.fileName());
    // An administrator may pass isWritable on a file with mode 0444; looking at the permission
    // bits makes it read-only for them too. A file not yet made has no bits to check.
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return !file.exists() || (file.permissions() & anyWrite);
}

bool Saved(QSettings& s)
{
    // setValue and remove change only memory at first; the sync brings write errors into status.
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace

bool IsWritable(Store store, const QString& product)
{
    return Writable(*Open(store, product));
}

QString StoreFile(Store store, const QString& product)
{
    return Open(store, product)->fileName();
}

std::optional<QString> Read(Store store, const QString& product, const QString& section, const QString& key)
{
    auto s = Open(store, product);
    if (!EnterSection(*s, section))
        return std::nullopt;
    const auto stored = Find(s->childKeys(), key);
    if (!stored)
        return std::nullopt;
    return s->value(*stored).toString();
}

SectionValues ReadSection(Store store, const QString& product, const QString& section, const QStringList& keys)
{
    auto s = Open(store, product);
    SectionValues values;
    // Sized before the section is looked up, so a missing section still yields one nullopt per key
    // asked.
    values.Found.resize(static_cast<std::size_t>(keys.size()));
    values.Writable = Writable(*s);
    if (!EnterSection(*s, section))
        return values;
    // Listed once and searched for each key.
    const QStringList stored = s->childKeys();
    for (qsizetype k = 0; k < keys.size(); ++k) {
        if (const auto name = Find(stored, keys[k]))
            values.Found[static_cast<std::size_t>(k)] = s->value(*name).toString();
    }
    return values;
}

bool Write(Store store, const QString& product, const QString& section, const QString& key, const QString& value)
{
    auto s = Open(store, product);
    if (!Writable(*s))
        return false;
    // A new section takes the caller's spelling.
    if (!EnterSection(*s, section))
        s->beginGroup(section);
    s->setValue(Find(s->childKeys(), key).value_or(key), value);
    s->endGroup();
    return Saved(*s);
}

bool Remove(Store store, const QString& product, const QString& section, const QString& key)
{
    auto s = Open(store, product);
    // Tested before writability: removing from a missing section succeeds even in a read-only
    // store.
    if (!EnterSection(*s, section))
        return true;
    if (!Writable(*s))
        return false;
    if (key.isEmpty()) {
        // An empty name removes every key in the current group, here the whole section.
        s->remove(QString());
    } else {
        const auto stored = Find(s->childKeys(), key);
        if (!stored)
            return true;
        s->remove(*stored);
    }
    s->endGroup();
    return Saved(*s);
}

QString GetSetting(const QString& product, const QString& section, const QString& key, const QString& defaultValue)
{
    // The default replaces only a missing value; a stored empty string is returned as it is.
    return Read(Store::User, product, section, key).value_or(defaultValue);
}

void SaveSetting(const QString& product, const QString& section, const QString& key, const QString& value)
{
    Write(Store::User, product, section, key, value);
}

void DeleteSetting(const QString& product, const QString& section, const QString& key)
{
    Remove(Store::User, product, section, key);
}

} // namespace registry
