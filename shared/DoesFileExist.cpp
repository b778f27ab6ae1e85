/*
 * Reads the modification time only for a regular file; a time that cannot be determined also
 * counts as missing.
 */
#include "shared/DoesFileExist.h"

#include <QFileInfo>

std::optional<QDateTime> DoesFileExist(const QString& fName)
{
    if (fName.isEmpty())
        return std::nullopt;
    const QFileInfo info(fName);
    if (!info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid())
        return std::nullopt;
    return modified;
}
