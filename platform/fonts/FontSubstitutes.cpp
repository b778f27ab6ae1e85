/*
 * Feeds one fixed table of name pairs into Qt's process-wide font substitutions, walking the same
 * table that callers can read.
 */
#include "platform/fonts/FontSubstitutes.h"

#include <QFont>

namespace fonts {

const QList<FontSubstitute>& FontSubstitutes()
{
    static const QList<FontSubstitute> table = {
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Arial Black"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")},
        {QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue")},
    };
    return table;
}

void InstallFontSubstitutes()
{
    for (const FontSubstitute& s : FontSubstitutes()) {
        // The table replaces whatever was there before, so a second call changes nothing.
        QFont::removeSubstitutions(s.Name);
        // Inserting adds to the families already listed for a name, so without the removal an
        // earlier substitute would stay ahead.
        QFont::insertSubstitution(s.Name, s.Family);
    }
}

} // namespace fonts
