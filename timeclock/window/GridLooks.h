#pragma once

#include <QFont>
#include <QString>

// The two grid fonts as the per-user settings of section "Fonts" keep them: four texts, named by
// four keys, each with a default.
struct GridFontFields {
    QString Name;
    QString Bold;
    QString Italic;
    QString Size;
};
using GridFontKeys = GridFontFields;
using GridFontDefaults = GridFontFields;

// The title font (caption and column headings) and the body font (rows).
GridFontKeys TitleFontKeys();
GridFontKeys BodyFontKeys();
// What the grids start with before anything was chosen: Arial Black 14 and Arial 10.
GridFontDefaults TitleFontGridDefaults();
GridFontDefaults BodyFontGridDefaults();

// `font` with the stored name, bold, italic and size. A stored text that does not convert leaves
// that attribute of `font` as it was. Bold and italic read "True", "False" or a number (0 false);
// the size reads in one fixed number format.
void LoadGridFont(QFont& font, const GridFontKeys& keys, const GridFontDefaults& defaults);
// The title and body fonts of the grids, both read at one look into the store.
void LoadGridFonts(QFont& title, QFont& body);
// Writes the name, bold and italic as "True" or "False", and the size in the fixed format.
void SaveGridFont(const QFont& font, const GridFontKeys& keys);

// Text line multiples of the employee list's rows for "Small", "Medium" and "Large"; 0 for any
// other word.
double RowHeightFactor(const QString& word);
