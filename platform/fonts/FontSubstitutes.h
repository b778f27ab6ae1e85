#pragma once

#include <QList>
#include <QString>

namespace fonts {

// A face the program names and the installed family that draws it here.
struct FontSubstitute {
    QString Name;
    QString Family;
};

// Every face the program names, each with a readable family from Debian's font packages: a
// metric-compatible one where it exists, so texts fit the room they were laid out for.
const QList<FontSubstitute>& FontSubstitutes();

// Makes every QFont of the process asking for a named face draw with its family, whatever the
// machine's own font configuration would pick. Called once, after the application object exists.
void InstallFontSubstitutes();

} // namespace fonts
