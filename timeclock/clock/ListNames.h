#pragma once

#include <QString>

#include <functional>

// The text a list button shows for a display name ("LastName, FirstName MI") in `room` pixels,
// `width` measuring a text: the whole name where it fits. Else the middle of the last name gives
// way to an ellipsis, so the first name and the middle initial stay whole, and what is kept of the
// last name still differs from the last names of the rows `above` and `below` (either may be
// empty): two neighbours never read alike while their names differ. A last name that differs from
// a neighbour's only well inside loses the beginning they share too. Where even that is too wide,
// the middle of the first name gives way too; the initial always stays. A text that is no display
// name (a toggle row, a date) keeps its beginning and ends in an ellipsis. No cut splits a letter
// from its accent mark or from its other half.
QString ShortListName(const QString& name, const QString& above, const QString& below,
                      const std::function<int(const QString&)>& width, int room);

// The narrowest text ShortListName may show for the name while its first name and middle initial
// stay whole: some of the last name (three letters at least, more where the neighbours `above` and
// `below` need them to read apart), an ellipsis where letters go, then the first name and initial.
// A list as wide as this text, for each of its names, shows every first name whole. A text that is
// no display name is given whole.
QString LeastListName(const QString& name, const QString& above, const QString& below);
