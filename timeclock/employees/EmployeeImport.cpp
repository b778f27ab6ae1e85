/*
 * Reads a tab-separated employee export and merges it into the Employees table. ParseEmployeeList
 * decodes the bytes, learns column positions from the "!" header lines, checks the HDR line
 * against the accepted lists and collects one record for each usable EMP line.
 * StoreImportedEmployees then matches the records to existing rows by the digits of SocSecNum and
 * updates or inserts them in one transaction. The column lengths are needed before parsing,
 * because values are cut to fit while they are read. Damage or a refused header ends parsing early
 * and is reported in the result with its line.
 */
#include "timeclock/employees/EmployeeImport.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Transaction.h"
#include "platform/format/Cp1252.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>

namespace {

// The values of a HDR line must equal an entry of these lists exactly, letter case included. Each
// list is checked on its own, so any listed product passes with any listed version and release.
const QStringList kAcceptedProducts = {QStringLiteral("QuickBooks Pro"), QStringLiteral("QuickBooks Premier")};
const QStringList kAcceptedVersions = {QStringLiteral("Version 13.0D"), QStringLiteral("Version 15.0D")};
const QStringList kAcceptedReleases = {QStringLiteral("Release R7P"), QStringLiteral("Release R8P"),
                                       QStringLiteral("Release R3P"), QStringLiteral("Release R9P"),
                                       QStringLiteral("Release R5P")};
const QStringList kAcceptedIifVersions = {QStringLiteral("1")};

// The control characters: U+0000 to U+001F and U+007F to U+009F.
bool IsControl(QChar ch)
{
    const char16_t u = ch.unicode();
    return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

QString WithoutControls(QStringView value)
{
    QString out = value.toString();
    out.removeIf(IsControl);
    return out;
}

// Cuts a value to its column, remembering that it had to.
QString Fit(const QString& value, int length, bool& shortened)
{
    // A length of 0 sets no limit. The flag is raised but not cleared here, so one flag can gather
    // the cuts of several fields.
    if (length > 0 && value.size() > length) {
        shortened = true;
        return value.left(length);
    }
    return value;
}

// Column positions of one kind of line; a later header line replaces only the names it holds.
class Columns {
public:
    void Learn(const QList<QStringView>& fields)
    {
        // Position 0 holds the line type on header and data lines alike, so names start at 1 and
        // their index fits both. For "!EMP", "NAME", "SSNO" the positions are 1 and 2. A name that
        // occurs twice keeps its last position.
        for (int i = 1; i < fields.size(); ++i)
            positions_.insert(fields.at(i).toString(), i);
    }
    // The field of `name` on this line; nullptr when the column is unknown or the line is too short.
    const QStringView* Field(const QList<QStringView>& fields, const QString& name) const
    {
        const auto it = positions_.constFind(name);
        if (it == positions_.constEnd() || *it >= fields.size())
            return nullptr;
        // The pointer leads into the caller's list and is good only while that list and the
        // decoded text live.
        return &fields.at(*it);
    }

private:
    QHash<QString, int> positions_;
};

// How much of a file reads as UTF-8: its characters of more than one byte, and where the first
// byte lies that fits no UTF-8 sequence.
struct Utf8Scan {
    int Characters = 0;
    qsizetype FirstBad = -1;
};

Utf8Scan ScanUtf8(const QByteArray& bytes)
{
    Utf8Scan scan;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes.at(i)); };
    for (qsizetype i = 0; i < bytes.size();) {
        const unsigned char lead = at(i);
        int length = 0;
        // Bytes that cannot start a sequence keep length 0 and count as bad: 0x80 to 0xBF, which
        // only continue one, 0xC0 and 0xC1, and everything above 0xF4.
        if (lead < 0x80)
            length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        // A sequence cut off by the end of the file is not whole. The length is tested first so
        // that the loop below does not read past the last byte.
        bool whole = length > 0 && i + length <= bytes.size();
        for (int k = 1; whole && k < length; ++k)
            whole = (at(i + k) & 0xC0) == 0x80;
        if (!whole) {
            if (scan.FirstBad < 0)
                scan.FirstBad = i;
            // Only one byte is skipped, so the bytes after a bad one are still judged on their
            // own. In 0xE9 followed by "a", the first is bad and the "a" is read as a character.
            ++i;
            continue;
        }
        if (length > 1)
            ++scan.Characters;
        i += length;
    }
    return scan;
}

// The 1-based line of a byte, lines ending as ParseEmployeeList ends them.
int LineOf(const QByteArray& bytes, qsizetype offset)
{
    const char lineEnd = bytes.contains('\n') ? '\n' : '\r';
    return static_cast<int>(bytes.left(offset).count(lineEnd)) + 1;
}

// UTF-16 text after its mark: the text, and the 1-based line of the first code unit that makes no
// character (a surrogate without its other half, or a byte left alone at the end); 0 for none.
ImportText DecodeUtf16(const QByteArray& bytes, bool littleEndian)
{
    ImportText decoded;
    decoded.Encoding = QStringLiteral("UTF-16");
    decoded.Text = QStringDecoder(littleEndian ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE).decode(bytes.mid(2));
    QList<char16_t> units;
    // The code units are rebuilt by hand, starting behind the two-byte mark, because the decoded
    // text does not tell where damage was. An odd last byte is left out here and handled after the
    // scan.
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes.at(i));
        const auto b = static_cast<unsigned char>(bytes.at(i + 1));
        units.append(static_cast<char16_t>(littleEndian ? (b << 8 | a) : (a << 8 | b)));
    }
    qsizetype bad = -1;
    for (qsizetype i = 0; i < units.size() && bad < 0; ++i) {
        // A high surrogate followed by a low one is a single character, so the low one is stepped
        // over; otherwise the next round would take it for a lone half.
        if (QChar::isHighSurrogate(units[i])) {
            if (i + 1 < units.size() && QChar::isLowSurrogate(units[i + 1]))
                ++i;
            else
                bad = i;
        } else if (QChar::isLowSurrogate(units[i])) {
            bad = i;
        }
    }
    // The mark is two bytes long, so an odd total means one byte is left over. It is placed just
    // behind the last unit: five bytes give one unit and a `bad` of 1, and the count below then
    // covers all units.
    if (bad < 0 && bytes.size() % 2 != 0)
        bad = units.size();
    if (bad >= 0) {
        const char16_t lineEnd = units.contains(u'\n') ? u'\n' : u'\r';
        decoded.DamagedLine = static_cast<int>(std::count(units.cbegin(), units.cbegin() + bad, lineEnd)) + 1;
    }
    return decoded;
}

} // namespace

ImportText DecodeImportText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE"))
        return DecodeUtf16(bytes, true);
    if (bytes.startsWith("\xFE\xFF"))
        return DecodeUtf16(bytes, false);
    ImportText decoded;
    // A file that starts with the UTF-8 mark says what it is: a byte of it that is not UTF-8 is
    // damage, never a character to be guessed at.
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded.Text = utf8.decode(marked ? bytes.mid(3) : bytes);
    if (!utf8.hasError())
        return decoded;
    // The scan covers the whole file, mark included, so its offset can go straight to LineOf.
    const Utf8Scan scan = ScanUtf8(bytes);
    // Even one valid multi-byte character shows that the file is meant as UTF-8, so a bad byte is
    // damage. If 0xE9 is the only byte above 0x7F, nothing speaks for UTF-8 and the file is read
    // as Windows-1252, where that byte is an accented e.
    if (marked || scan.Characters > 0) {
        decoded.Encoding = QStringLiteral("UTF-8");
        decoded.DamagedLine = LineOf(bytes, scan.FirstBad);
        return decoded;
    }
    decoded.Text = cp1252::Decode(bytes);
    return decoded;
}

QString SsnKey(const QString& ssn)
{
    // Only digits are kept, so "12-34", "12 34" and "1234" give the same key. A text without
    // digits gives an empty key, which the callers treat as having no number.
    QString digits;
    for (const QChar ch : ssn) {
        if (ch.isDigit())
            digits.append(ch);
    }
    return digits;
}

ImportFile ParseEmployeeList(const QByteArray& bytes, const EmployeeColumnLengths& lengths)
{
    ImportFile file;
    // The two kinds of line keep separate positions, since a column name may stand elsewhere in
    // each. These and `release` carry over from line to line, so a header must come before the
    // lines it describes.
    Columns hdr;
    Columns emp;
    QString release;

    const ImportText decoded = DecodeImportText(bytes);
    if (decoded.DamagedLine > 0) {
        file.DamagedLine = decoded.DamagedLine;
        file.DamagedEncoding = decoded.Encoding;
        return file;
    }
    const QString& text = decoded.Text;
    // A file with no LF at all ends its lines with CR alone; in any other a CR before the LF
    // belongs to the line end and one inside a value is a control character it loses.
    const QChar lineEnd = text.contains(QLatin1Char('\n')) ? QLatin1Char('\n') : QLatin1Char('\r');
    const QList<QStringView> lines = QStringView(text).split(lineEnd);
    for (int n = 0; n < lines.size(); ++n) {
        QStringView line = lines.at(n);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Empty fields are kept by the split, which holds later columns in place. Even an empty
        // line yields one field, so taking the front is valid.
        const QList<QStringView> fields = line.split(QLatin1Char('\t'));
        const QStringView type = fields.front();

        if (type == QLatin1String("!HDR")) {
            hdr.Learn(fields);
        } else if (type == QLatin1String("HDR")) {
            const std::array<std::pair<const char*, const QStringList*>, 4> checks = {{
                {"PROD", &kAcceptedProducts},
                {"VER", &kAcceptedVersions},
                {"REL", &kAcceptedReleases},
                {"IIFVER", &kAcceptedIifVersions},
            }};
            for (const auto& [name, accepted] : checks) {
                const QStringView* value = hdr.Field(fields, QString::fromLatin1(name));
                // A column the header does not name, or one beyond the end of the line, is not
                // checked. A value that is present but empty is refused, as no list holds an empty
                // entry. Employees read earlier stay in the result, so Refused must be looked at
                // before they are used.
                if (value && !accepted->contains(*value)) {
                    file.Refused = true;
                    file.RefusedLine = n + 1;
                    return file;
                }
            }
            if (const QStringView* rel = hdr.Field(fields, QStringLiteral("REL")))
                release = rel->toString();
        } else if (type == QLatin1String("!EMP")) {
            emp.Learn(fields);
        } else if (type == QLatin1String("EMP")) {
            ImportedEmployee e;
            e.Line = n + 1;
            // A missing column and an empty field both come back as empty text. Where the
            // difference matters, as for NAME below, Field is asked directly.
            const auto value = [&](const char* name) {
                const QStringView* field = emp.Field(fields, QString::fromLatin1(name));
                return field ? WithoutControls(*field) : QString();
            };
            if (emp.Field(fields, QStringLiteral("NAME"))) {
                // How a name is quoted depends on the release, so a NAME column cannot be read
                // until a HDR line has given one.
                if (release.isEmpty()) {
                    file.Refused = true;
                    file.RefusedLine = n + 1;
                    return file;
                }
                // The size test below keeps a name that is a single quote mark from counting as
                // both opening and closing quote. Quotes come off before Fit, so they take up no
                // room in the column.
                QString name = value("NAME");
                // Release R7P writes the name between double quotes.
                if (release == QLatin1String("Release R7P") && name.size() >= 2 && name.startsWith(QLatin1Char('"'))
                    && name.endsWith(QLatin1Char('"')))
                    name = name.mid(1, name.size() - 2);
                e.QbName = Fit(name, lengths.QbName, e.Shortened);
            }
            const QString ssn = value("SSNO").trimmed();
            // The digits decide, not the text, so an entry such as "none" is counted as having no
            // number.
            if (SsnKey(ssn).isEmpty()) {
                ++file.SkippedWithoutSsn;
                continue;
            }
            // A number that is too long is skipped and not cut, because rows are matched by it and
            // a shortened one could match another employee.
            if (lengths.SocSecNum > 0 && ssn.size() > lengths.SocSecNum) {
                ++file.SkippedSsnTooLong;
                continue;
            }
            e.SocSecNum = ssn;
            e.Phone = Fit(value("PHONE1"), lengths.Phone, e.Shortened);
            e.FirstName = Fit(value("FIRSTNAME"), lengths.FirstName, e.Shortened);
            // The first letter is taken before Fit, so a middle name written out in full does not
            // mark the record as shortened.
            e.MI = Fit(value("MIDINIT").left(1), lengths.MI, e.Shortened);
            e.LastName = Fit(value("LASTNAME"), lengths.LastName, e.Shortened);
            file.Employees.push_back(std::move(e));
        }
    }
    return file;
}

EmployeeColumnLengths ReadEmployeeColumnLengths(ado::Connection& cn)
{
    EmployeeColumnLengths lengths;
    ado::ResultRows info;
    // If the table cannot be described, the lengths keep their initial values.
    if (!cn.Run(QStringLiteral("PRAGMA table_info(Employees)"), {}, 0, &info))
        return lengths;
    static const QRegularExpression declared(QStringLiteral("\\((\\d+)\\)"));
    // Each lower-case column name leads to the member that receives its length, so the loop can
    // fill them without a chain of comparisons.
    const QHash<QString, int*> columns = {
        {QStringLiteral("qbname"), &lengths.QbName},       {QStringLiteral("socsecnum"), &lengths.SocSecNum},
        {QStringLiteral("phone"), &lengths.Phone},         {QStringLiteral("firstname"), &lengths.FirstName},
        {QStringLiteral("mi"), &lengths.MI},               {QStringLiteral("lastname"), &lengths.LastName},
    };
    for (const QVariantList& row : info.Rows) {
        const auto it = columns.constFind(row.value(1).toString().toLower());
        if (it == columns.constEnd())
            continue;
        // Value 1 of a row is the column's name and value 2 its declared type: "VARCHAR(30)" gives
        // 30. A type without a single number in parentheses leaves the length as it was.
        const auto match = declared.match(row.value(2).toString());
        if (match.hasMatch())
            **it = match.captured(1).toInt();
    }
    return lengths;
}

ImportOutcome StoreImportedEmployees(ado::Connection& cn, const std::vector<ImportedEmployee>& employees,
                                     const std::function<void(int processed)>& progress)
{
    ImportOutcome outcome;
    // Opened before the existing numbers are read, so the lookup and the writes based on it belong
    // to one transaction.
    ado::Transaction trans(cn, true);
    if (!trans.IsActive()) {
        outcome.Error = cn.LastError().Description;
        return outcome;
    }

    // The stored numbers in their compared form, read once; ones added by this file join them.
    QHash<QString, QList<qint64>> stored;
    ado::ResultRows rows;
    if (!cn.Run(QStringLiteral("Select EmployeeId, SocSecNum from Employees"), {}, cn.CommandTimeout(), &rows)) {
        outcome.Error = cn.LastError().Description;
        return outcome;
    }
    // Rows without digits in SocSecNum are not entered and so cannot be matched. One key can hold
    // several ids when rows share a number.
    for (const QVariantList& row : rows.Rows) {
        const QString key = SsnKey(row.value(1).toString());
        if (!key.isEmpty())
            stored[key].append(row.value(0).toLongLong());
    }

    for (const ImportedEmployee& e : employees) {
        const QString key = SsnKey(e.SocSecNum);
        bool ok = true;
        if (const auto it = stored.constFind(key); it != stored.constEnd()) {
            // Every row with this number is updated, yet the record adds just one to Updated.
            // SocSecNum and Wage are not among the columns written, so existing rows keep theirs.
            for (const qint64 id : *it) {
                ok = ok
                     && cn.Execute(QStringLiteral("Update Employees set QbName = ?, FirstName = ?, LastName = ?, MI = ?, "
                                                  "Phone = ? where EmployeeId = ?"),
                                   {e.QbName, e.FirstName, e.LastName, e.MI, e.Phone, id});
            }
            if (ok)
                ++outcome.Updated;
        } else {
            ok = cn.Execute(QStringLiteral("Insert into Employees (FirstName, MI, LastName, Phone, SocSecNum, Wage, QbName) "
                                           "Values (?, ?, ?, ?, ?, 0, ?)"),
                            {e.FirstName, e.MI, e.LastName, e.Phone, e.SocSecNum, e.QbName});
            if (ok) {
                // A number that occurs twice in the file inserts once and then updates that new
                // row, giving Added 1, Updated 1 and Processed 2.
                stored[key].append(cn.LastInsertId());
                ++outcome.Added;
            }
        }
        if (!ok) {
            outcome.FailedLine = e.Line;
            outcome.Error = cn.LastError().Description;
            // The counts go back to 0 because the rows they stand for are undone; FailedLine stays
            // to point at the record that stopped the import.
            outcome.Processed = outcome.Added = outcome.Updated = 0;
            return outcome; // the transaction rolls back: nothing of the file is stored
        }
        ++outcome.Processed;
        // Progress is reported before the commit, so the numbers seen here can still be undone by
        // a later failure.
        if (progress)
            progress(outcome.Processed);
    }
    if (!trans.Commit()) {
        outcome.Error = cn.LastError().Description;
        outcome.Processed = outcome.Added = outcome.Updated = 0;
        return outcome;
    }
    outcome.Ok = true;
    return outcome;
}
