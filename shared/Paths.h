#pragma once

#include <QString>

// A folder as the programs keep it: with a closing separator, so a file name can follow directly.
inline QString WithClosingSeparator(const QString& folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}
