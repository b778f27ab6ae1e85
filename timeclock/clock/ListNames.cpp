#include "timeclock/clock/ListNames.h"

#include <QList>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <optional>

namespace {

const QChar Ellipsis(0x2026);
const QString Separator = QStringLiteral(", ");

struct NameParts {
    QString Last;
    QString First;
    // The blank and the middle initial, as the display name ends.
    QString Initial;
};

std::optional<NameParts> Split(const QString& name)
{
    const qsizetype comma = name.indexOf(Separator);
    if (comma <= 0)
        return std::nullopt;
    NameParts parts;
    parts.Last = name.left(comma);
    const QString rest = name.mid(comma + Separator.size());
    const qsizetype blank = rest.lastIndexOf(QLatin1Char(' '));
    parts.First = blank < 0 ? rest : rest.left(blank);
    parts.Initial = blank < 0 ? QString() : rest.mid(blank);
    return parts;
}

qsizetype CommonPrefix(const QString& a, const QString& b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return n;
}

qsizetype CommonSuffix(const QString& a, const QString& b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return n;
}

// Whether a cut at `at` leaves every letter whole: an accent written as its own mark, or a letter
// written as two code units, split from its base would stand on the ellipsis or show as a box.
bool WholeLettersAt(const QString& word, qsizetype at)
{
    if (at <= 0 || at >= word.size())
        return true;
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, word);
    letters.setPosition(at);
    return letters.isAtBoundary();
}

// What a shortened word must keep to differ from another: its beginning past the shared one, or
// its ending past the shared one.
struct Difference {
    qsizetype Prefix;
    qsizetype Suffix;
};

// The word kept by `head` characters from its start and `tail` from its end, an ellipsis between.
QString Shortened(const QString& word, qsizetype head, qsizetype tail)
{
    return word.left(head) + Ellipsis + word.right(tail);
}

// `word` kept by `kept` characters and an ellipsis, its beginning weighing twice its ending, and
// differing from each word of `others`; nullopt where no such split of `kept` exists.
std::optional<QString> KeptApart(const QString& word, qsizetype kept, const QList<Difference>& others)
{
    const qsizetype preferred = std::max<qsizetype>(1, (2 * kept + 2) / 3);
    std::optional<qsizetype> best;
    for (qsizetype head = 0; head <= kept; ++head) {
        const qsizetype tail = kept - head;
        if (!WholeLettersAt(word, head) || !WholeLettersAt(word, word.size() - tail))
            continue;
        const bool apart = std::all_of(others.begin(), others.end(),
                                       [&](const Difference& d) { return head > d.Prefix || tail > d.Suffix; });
        if (apart && (!best || std::abs(head - preferred) < std::abs(*best - preferred)))
            best = head;
    }
    if (!best)
        return std::nullopt;
    return Shortened(word, *best, kept - *best);
}

// The longest shortening of `word` that `fits`, keeping at least one character; nullopt where none
// fits.
std::optional<QString> ShortenMiddle(const QString& word, const QList<Difference>& others,
                                     const std::function<bool(const QString&)>& fits)
{
    for (qsizetype kept = word.size() - 1; kept >= 1; --kept) {
        const auto shown = KeptApart(word, kept, others);
        if (shown && fits(*shown))
            return shown;
    }
    return std::nullopt;
}

// The shortest shortening of `word` that still differs from `others`; the word itself where none
// does.
QString ShortestApart(const QString& word, const QList<Difference>& others)
{
    for (qsizetype kept = 1; kept < word.size(); ++kept) {
        if (const auto shown = KeptApart(word, kept, others))
            return *shown;
    }
    return word;
}

QString ElideEnd(const QString& text, const std::function<int(const QString&)>& width, int room)
{
    for (qsizetype kept = text.size() - 1; kept >= 1; --kept) {
        if (!WholeLettersAt(text, kept))
            continue;
        const QString shown = text.left(kept) + Ellipsis;
        if (width(shown) <= room)
            return shown;
    }
    return QString(Ellipsis);
}

// What a name's parts must keep to read apart from the names above and below it.
struct Neighbours {
    QList<Difference> LastApart;
    QStringList OtherLasts;
    QList<Difference> FirstApart;
};

Neighbours NeighboursOf(const NameParts& parts, const QString& above, const QString& below)
{
    Neighbours near;
    for (const QString& neighbour : {above, below}) {
        const std::optional<NameParts> other = Split(neighbour);
        if (!other)
            continue;
        if (other->Last != parts.Last) {
            near.LastApart << Difference{CommonPrefix(parts.Last, other->Last), CommonSuffix(parts.Last, other->Last)};
            near.OtherLasts << other->Last;
        } else if (other->First != parts.First)
            near.FirstApart << Difference{CommonPrefix(parts.First, other->First), CommonSuffix(parts.First, other->First)};
    }
    return near;
}

// The fewest letters of a last name a shortened one keeps: enough to be read as a name.
constexpr qsizetype kLeastLastLetters = 3;

} // namespace

QString LeastListName(const QString& name, const QString& above, const QString& below)
{
    const std::optional<NameParts> parts = Split(name);
    if (!parts)
        return name;
    const QString rest = Separator + parts->First + parts->Initial;
    const QList<Difference> lastApart = NeighboursOf(*parts, above, below).LastApart;
    for (qsizetype kept = kLeastLastLetters; kept < parts->Last.size() - 1; ++kept) {
        if (const auto shown = KeptApart(parts->Last, kept, lastApart))
            return *shown + rest;
    }
    return name;
}

QString ShortListName(const QString& name, const QString& above, const QString& below,
                      const std::function<int(const QString&)>& width, int room)
{
    if (room <= 0 || width(name) <= room)
        return name;
    const std::optional<NameParts> parts = Split(name);
    if (!parts)
        return ElideEnd(name, width, room);

    const Neighbours near = NeighboursOf(*parts, above, below);
    const QList<Difference>& lastApart = near.LastApart;
    const QStringList& otherLasts = near.OtherLasts;
    const QList<Difference>& firstApart = near.FirstApart;

    const QString rest = Separator + parts->First + parts->Initial;
    if (const auto last = ShortenMiddle(parts->Last, lastApart, [&](const QString& l) { return width(l + rest) <= room; }))
        return *last + rest;

    // Last names that differ from a neighbour's only well inside ("Featherstonehaugh-Ann-…" and
    // "Featherstonehaugh-Bea-…") cannot keep their beginning and what differs: the beginning they
    // share gives way as well, and the last name is read from where it differs.
    QList<qsizetype> starts;
    for (const Difference& d : lastApart) {
        qsizetype at = std::min(d.Prefix, parts->Last.size());
        while (at > 0 && !WholeLettersAt(parts->Last, at))
            --at;
        if (at > 0 && at < parts->Last.size() && !starts.contains(at))
            starts << at;
    }
    std::sort(starts.begin(), starts.end());
    const auto fromStart = [](const QString& shown) { return shown.startsWith(Ellipsis) ? shown : Ellipsis + shown; };
    const auto apartFrom = [&](qsizetype at) {
        QList<Difference> apart;
        const QString from = parts->Last.mid(at);
        for (const QString& other : otherLasts)
            apart << Difference{CommonPrefix(from, other.mid(at)), CommonSuffix(from, other)};
        return apart;
    };
    for (const qsizetype at : starts) {
        const QString from = parts->Last.mid(at);
        if (width(Ellipsis + from + rest) <= room)
            return Ellipsis + from + rest;
        if (const auto last = ShortenMiddle(from, apartFrom(at), [&](const QString& l) { return width(fromStart(l) + rest) <= room; }))
            return fromStart(*last) + rest;
    }

    // The last name as short as it may be; the first name gives way in its middle too.
    QString shortestLast = ShortestApart(parts->Last, lastApart);
    for (const qsizetype at : starts) {
        const QString shown = fromStart(ShortestApart(parts->Last.mid(at), apartFrom(at)));
        if (width(shown) < width(shortestLast))
            shortestLast = shown;
    }
    // A last name no wider whole than shortened keeps its letters.
    if (width(shortestLast) >= width(parts->Last))
        shortestLast = parts->Last;
    const QString head = shortestLast + Separator;
    if (const auto first = ShortenMiddle(parts->First, firstApart,
                                         [&](const QString& f) { return width(head + f + parts->Initial) <= room; }))
        return head + *first + parts->Initial;
    return ElideEnd(name, width, room);
}
