/*
 * Puts report text on the chosen printer and, while the preview is on, mirrors it on a one-page
 * screen copy. SelectAPrinter comes first: it settles the device, fits the fonts and computes the
 * page offset that the printing calls then add. PHrz, PrintCenter and PrHrz set the font, work out
 * a position and pass it to PrintAt, which checks the 16-bit range and leaves a failure to the
 * guard in force. PrintContext carries the shared state between these calls: printer, fonts,
 * offsets and the flags that decide whether the screen copy is still drawn. The font choices come
 * from the settings store and are read again for every new report.
 */
#include "timeclock/reports/PrintRoutines.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "timeclock/startup/Declares.h"
#include "timeclock/startup/Program.h"
#include "timeclock/reports/frmScrnPrint.h"

#include <QCoreApplication>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>

namespace {

const QString Module = QStringLiteral("PRINTROUTINES");
const QString FontsSection = QStringLiteral("Fonts");
const QString Arial = QStringLiteral("Arial");

constexpr int OverflowError = 6;
constexpr int TypeMismatchError = 13;
constexpr int PrinterError = 482;

// Both ends count as inside. A NaN fails both comparisons and an infinity fails one, so neither
// passes as a position.
bool Fits16(double v)
{
    return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max();
}

// The program's conversion of a measure to a whole number: to the nearest, halves to the even one.
double Whole(double v)
{
    // The rounding follows the floating-point environment's current mode, which is half to even
    // unless changed: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(v);
}

QString TextOf(const QVariant& vWord)
{
    return vWord.isNull() ? QString() : vWord.toString();
}

// Only builds the description; the caller hands it to a guard. The fixed format with no decimals
// shows large values as plain digits instead of an exponent.
trap::Failure Overflow(std::initializer_list<double> values)
{
    QStringList shown;
    for (double v : values)
        shown << QString::number(v, 'f', 0);
    return {OverflowError, QStringLiteral("Overflow"), QStringLiteral("position values %1").arg(shown.join(QStringLiteral(", ")))};
}

// Prints at a position of the 16-bit range; every value that went into it must fit that range too.
// A failure goes to the guard in force, which may run the step again.
bool PrintAt(print::Canvas& canvas, double x, double y, const QString& text, std::initializer_list<double> parts)
{
    // Lives outside both lambdas because they share it: the first fills it before returning false,
    // the second hands it to the guard.
    trap::Failure failure;
    return trap::Attempt(
        [&] {
            // The parts are tested as well as the sums, because an oversized part can still give a
            // position in range: a centred text 40000 wide would start at (11450 - 40000) / 2 =
            // -14275, which fits, yet it is refused for its width.
            const bool fits = Fits16(x) && Fits16(y) && std::all_of(parts.begin(), parts.end(), Fits16);
            if (!fits) {
                failure = Overflow({x, y});
                return false;
            }
            // The position is set inside the step, so a repeated attempt starts from x and y again
            // and not from where the failed one left the canvas.
            canvas.SetCurrentX(x);
            canvas.SetCurrentY(y);
            if (canvas.Print(text))
                return true;
            failure = {PrinterError, QStringLiteral("Printer error"), canvas.LastError()};
            return false;
        },
        [&] { return failure; });
}

// Accepts numbers only: " -1 " gives -1 and "2.5" gives 2, while "True", an empty text or 40000
// gives no value. The caller must treat that as an unreadable setting, not as 0.
std::optional<std::int16_t> SettingAsInt16(const QString& stored)
{
    bool ok = false;
    const double n = Whole(stored.trimmed().toDouble(&ok));
    if (!ok || !Fits16(n))
        return std::nullopt;
    return static_cast<std::int16_t>(n);
}

QString ReadFontSetting(const PrintContext& ctx, const QString& key, const QString& defaultValue)
{
    return registry::GetSetting(ctx.Product, FontsSection, key, defaultValue);
}

// Bold and italic stay as stored text here; callers convert them and decide what an unreadable one
// means.
void ReadTitleFontSettings(PrintContext& ctx)
{
    ReportFontSettings& s = ctx.FontSettings;
    s.TitleFace = ReadFontSetting(ctx, QStringLiteral("RptTitleFont"), Arial);
    s.TitleBold = ReadFontSetting(ctx, QStringLiteral("RptTitleFontBold"), QStringLiteral("1"));
    s.TitleItalic = ReadFontSetting(ctx, QStringLiteral("RptTitleFontItalic"), QStringLiteral("0"));
}

// Reads the body face and italic setting; the bold setting is returned as stored, for the caller
// to judge before it becomes BodyBold.
QString ReadBodyFontSettings(PrintContext& ctx)
{
    ReportFontSettings& s = ctx.FontSettings;
    s.BodyFace = ReadFontSetting(ctx, QStringLiteral("RptBodyFont"), QStringLiteral("MS Sans Serif"));
    s.BodyItalic = ReadFontSetting(ctx, QStringLiteral("RptBodyFontItalic"), QStringLiteral("0"));
    return ReadFontSetting(ctx, QStringLiteral("RptBodyFontBold"), QStringLiteral("0"));
}

// Ignoring case matters to FontFitter: a stored "arial" must count as Arial, or the fitter would
// switch to the same face and try its sizes a second time.
bool IsArial(const QString& face)
{
    return face.compare(Arial, Qt::CaseInsensitive) == 0;
}

QString TrueFalse(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

// Fits one report font: from the start size down, one point at a time, until the sample fits the
// box; a face that does not fit at 8 points is replaced by Arial from the start size again, and
// Arial that does not fit stays at 8. `face` is the face the caller wants changed on that switch.
class FontFitter {
public:
    explicit FontFitter(PrintContext& ctx) : ctx_(ctx), metrics_(ctx.FontMetrics()) {}

    // Tries sizes until the sample fits, height first where a limit is given, then width from the
    // size reached. With a start of 12 a face is tried at 12, 11, 10, 9 and 8, then Arial at the
    // same five sizes, so the loops end even if nothing fits.
    QFont Fit(QString& face, int startSize, bool bold, bool italic, const QString& sample,
              std::optional<double> maxHeight, double maxWidth)
    {
        // Points at the caller's own string, so a switch to Arial is seen there at once; the
        // pointer is meaningful only during this call.
        face_ = &face;
        start_ = startSize;
        size_ = startSize;
        bold_ = bold;
        italic_ = italic;
        Make();
        if (maxHeight) {
            while (metrics_.TextHeight(font_, sample) > *maxHeight) {
                if (StepDown())
                    break;
            }
            Make();
        }
        while (metrics_.TextWidth(font_, sample) > maxWidth) {
            if (StepDown())
                break;
        }
        return font_;
    }

private:
    static constexpr int SmallestSize = 8;

    // Builds the font anew from the current face and size, so bold and italic carry over when the
    // face is switched.
    void Make()
    {
        font_ = QFont(*face_);
        font_.setPointSize(size_);
        font_.setBold(bold_);
        font_.setItalic(italic_);
        font_.setUnderline(false);
        // Measured on the printer in the font it now holds, as the report will print it.
        ctx_.Printer.SetFont(font_);
    }

    // One point smaller; true when there is nothing smaller left to try.
    bool StepDown()
    {
        // Window events run between two sizes, so other handlers can see ReportFonts only partly
        // rebuilt.
        QCoreApplication::processEvents();
        --size_;
        if (size_ < SmallestSize) {
            if (IsArial(*face_)) {
                // The size has just dropped to 7; it goes back to 8, the size already measured and
                // set on the printer, so no new Make is needed.
                size_ = SmallestSize;
                font_.setPointSize(SmallestSize);
                return true;
            }
            *face_ = Arial;
            // Arial may be narrower than the rejected face, so it gets the larger sizes again
            // instead of going on from 8.
            size_ = start_;
        }
        Make();
        return false;
    }

    // The fitter holds references to the context and to the metrics source chosen at construction;
    // it must not outlive them, and a later change of ctx.Metrics does not reach it.
    PrintContext& ctx_;
    const print::FontMetricsSource& metrics_;
    QString* face_ = nullptr;
    int start_ = 0;
    int size_ = 0;
    bool bold_ = false;
    bool italic_ = false;
    QFont font_;
};

} // namespace

PrintContext::PrintContext() : Product(QString::fromLatin1(Program::ProductName)) {}

// Defined here, where frmScrnPrint is a complete type: the header only declares it, and the
// unique_ptr needs the full type to delete the page.
PrintContext::~PrintContext() = default;

const print::FontMetricsSource& PrintContext::FontMetrics() const
{
    return Metrics ? *Metrics : printerMetrics_;
}

bool PrintContext::NewPage()
{
    // Must be asked before the preview is ended, since PreviewOn() is false from then on. Later
    // page breaks of the same report leave the flag as the first one set it, and a one-page report
    // never sets it, so EndDoc announces no count for it.
    if (PreviewOn())
        pagesOnScreen_ = true;
    EndPreviewOfReport();
    return Printer.NewPage();
}

bool PrintContext::EndDoc()
{
    // Read before the document is closed, while the page number still belongs to this report.
    const int pages = Printer.Page();
    const bool ok = Printer.EndDoc();
    // The count is told once it is final: a line that says 9 pages while the printer goes on to 15
    // would be read as the length of the report.
    if (ok && pagesOnScreen_ && scrnPrint_)
        scrnPrint_->SetPagesOfReport(pages);
    return ok;
}

void PrintContext::ShowScrnPrint()
{
    ScrnPrint().ShowAsPage(PageBeside, PageKeepClear ? PageKeepClear() : QRegion());
}

frmScrnPrint& PrintContext::ScrnPrint()
{
    if (!scrnPrint_) {
        scrnPrint_ = std::make_unique<frmScrnPrint>();
        // Capturing this is sound because the context owns the page and can be neither copied nor
        // moved.
        scrnPrint_->ShowForFirstLine = [this] { ShowScrnPrint(); };
    }
    return *scrnPrint_;
}

bool SelectAPrinter(PrintContext& ctx, bool AllowLandScape)
{
    trap::Guard guard(Module, QStringLiteral("SelectAPrinter"), {AllowLandScape}, trap::OnError::Silent);
    // Comes before the step that ends an open document; otherwise a second report would close the
    // one still printing. The flag is only read here, so the code that runs a report has to set
    // and clear it.
    if (ctx.ReportRunning) {
        dialogs::MsgBox(ReportPrintingNow + QStringLiteral("\r\nTry again when it has finished."), dialogs::Exclamation,
                        ReportPrintingTitle);
        return false;
    }
    print::Printer& printer = ctx.Printer;
    // A report that never ended its document has it sent now, before the printer can change.
    if (printer.DocumentOpen())
        printer.EndDoc();

    QPrinter& device = printer.Device();
    // Copies and page range go back to their defaults, so the dialog does not open with those of
    // the previous report.
    device.setCopyCount(1);
    device.setPrintRange(QPrinter::AllPages);
    device.setFromTo(0, 0);
    if (!dialogs::PrinterDialog(device, QStringLiteral("Print")))
        return false;
    if (!printer.HasDestination()) {
        dialogs::MsgBox(QStringLiteral("There is no printer to print to.\r\n"
                                       "Install a printer, or choose to print to a file, and try again."),
                        dialogs::Exclamation, QStringLiteral("No Printer"));
        return false;
    }

    // A report that cannot use the wide page is turned back to portrait whatever the dialog chose.
    // This has to precede GetXoYo, which picks the content width by orientation.
    if (!AllowLandScape && printer.GetOrientation() == print::Orientation::Landscape)
        printer.SetOrientation(print::Orientation::Portrait);
    DefineRptFonts(ctx);
    GetXoYo(ctx);
    // Must come before PreviewOn() is asked: a previous report of several pages has left the
    // preview ended, and the screen page would then not be cleared for this one.
    ctx.StartPreviewOfReport();
    if (ctx.PreviewOn())
        ctx.ScrnPrint().NewDocument();
    return true;
}

void GetXoYo(PrintContext& ctx)
{
    trap::Guard guard(Module, QStringLiteral("GetXoYo"), {}, trap::OnError::Silent);
    // The unit is set first because ScaleWidth is compared with a content width in twips.
    ctx.Printer.SetScaleMode(print::ScaleMode::Twips);
    const int content =
        ctx.Printer.GetOrientation() == print::Orientation::Portrait ? ContentWidth : LandscapeContentWidth;
    const double spare = Whole(ctx.Printer.ScaleWidth() - content);
    if (!std::isfinite(spare) || !Fits16(spare)) {
        ctx.Xo = 0;
        ctx.Yo = 0;
        guard.Report(Overflow({spare}));
        return;
    }
    // Half the spare width goes to the left: a portrait width of 12240 leaves 790, so Xo is 395. A
    // page narrower than the content, say 11000, gives -225, which becomes 0, so the text starts
    // at the left edge and may run past the right one.
    ctx.Xo = static_cast<std::int16_t>(std::max(0, static_cast<int>(spare) / 2));
    ctx.Yo = 0;
}

bool PHrz(PrintContext& ctx, int x, int Y, const QVariant& vWord, const QFont& nFont)
{
    const QString text = TextOf(vWord);
    trap::Guard guard(Module, QStringLiteral("PHrz"), {x, Y, text, nFont.family()});
    SetPrinterFont(ctx, nFont);
    // The offset is added for the printer only. With x = 100 and Xo = 395 the printer gets 495,
    // while the screen page gets 100 + 250 = 350.
    bool ok = PrintAt(ctx.Printer, double(x) + ctx.Xo, double(Y) + ctx.Yo, text, {double(x), double(Y)});
    // PrintAt stands before "&& ok" so that the screen copy is still drawn when the printer step
    // has failed; the result is true only if both worked. The other two printing functions do the
    // same.
    if (ctx.PreviewOn())
        ok = PrintAt(ctx.ScrnPrint(), double(x) + ScrnPrintIndent, Y, text, {double(x), double(Y)}) && ok;
    return ok;
}

bool PrintCenter(PrintContext& ctx, int Y, const QVariant& vWord, const QFont& nFont)
{
    const QString text = TextOf(vWord);
    trap::Guard guard(Module, QStringLiteral("PrintCenter"), {Y, text, nFont.family()});
    SetPrinterFont(ctx, nFont);
    // Measured after SetPrinterFont, because the width depends on the font the printer holds. A
    // text 3000 wide starts at (11450 - 3000) / 2 = 4225 plus Xo; one wider than the content gets
    // a negative start before the offset.
    const double w = Whole(ctx.Printer.TextWidth(text));
    const double left = std::trunc((ContentWidth - w) / 2);
    bool ok = PrintAt(ctx.Printer, left + ctx.Xo, double(Y) + ctx.Yo, text, {double(Y), w});
    if (ctx.PreviewOn()) {
        frmScrnPrint& page = ctx.ScrnPrint();
        // The screen page is measured by itself, since the same text can have another width there;
        // reusing the printer's width would put it off centre.
        const double pw = Whole(page.TextWidth(text));
        ok = PrintAt(page, std::trunc((ContentWidth - pw) / 2), Y, text, {double(Y), pw}) && ok;
    }
    return ok;
}

bool PrHrz(PrintContext& ctx, int x, int Y, const QVariant& vWord, const QFont& nFont)
{
    const QString text = TextOf(vWord);
    trap::Guard guard(Module, QStringLiteral("PrHrz"), {x, Y, text, nFont.family()});
    SetPrinterFont(ctx, nFont);
    // Right alignment subtracts the measured width: with x = 5000 and a width of 800 the text
    // starts at 4200 plus Xo. On the screen page it ends at x itself, without the indent that PHrz
    // adds.
    const double r = Whole(x - ctx.Printer.TextWidth(text));
    bool ok = PrintAt(ctx.Printer, ctx.Xo + r, double(Y) + ctx.Yo, text, {double(x), double(Y), r});
    if (ctx.PreviewOn()) {
        frmScrnPrint& page = ctx.ScrnPrint();
        const double pr = Whole(x - page.TextWidth(text));
        ok = PrintAt(page, pr, Y, text, {double(x), double(Y)}) && ok;
    }
    return ok;
}

// Leaves nFont set on the printer. FitToWidth and BreakToWidth rely on that and afterwards measure
// with ctx.Printer.TextWidth directly.
double PrintedWidth(PrintContext& ctx, const QString& text, const QFont& nFont)
{
    SetPrinterFont(ctx, nFont);
    return ctx.Printer.TextWidth(text);
}

QString FitToWidth(PrintContext& ctx, const QString& text, const QFont& nFont, double room)
{
    if (PrintedWidth(ctx, text, nFont) <= room)
        return text;
    static const QString ellipsis(QChar(0x2026));
    // The longest beginning that fits with the ellipsis after it; widths grow with the length.
    qsizetype fits = 0;
    // A binary search between a length taken to fit and one known to be too long. For 10
    // characters with room for 6 and the ellipsis it tries 5 (fits), 7 (too long) and 6 (fits),
    // then stops as the bounds are neighbours.
    qsizetype tooLong = text.size();
    while (tooLong - fits > 1) {
        const qsizetype middle = (fits + tooLong) / 2;
        if (ctx.Printer.TextWidth(text.left(middle).trimmed() + ellipsis) <= room)
            fits = middle;
        else
            tooLong = middle;
    }
    // The starting 0 was never measured, so it means that not even one character fits with the
    // ellipsis; the result is then empty, not a lone ellipsis.
    return fits > 0 ? text.left(fits).trimmed() + ellipsis : QString();
}

QStringList BreakToWidth(PrintContext& ctx, const QString& text, const QFont& nFont, double room)
{
    if (PrintedWidth(ctx, text, nFont) <= room)
        return {text};
    // Fills each line with as many words as fit. Splitting drops repeated blanks, so spacing is
    // kept only in a text that fitted whole, and a too-wide text of nothing but blanks gives an
    // empty list.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // The first word of a line is taken even if it is too wide, so every word finds a place
        // and none leaves an empty line before it.
        if (line.isEmpty() || ctx.Printer.TextWidth(longer) <= room) {
            line = longer;
            continue;
        }
        // A line of several words already fits and comes back unchanged; only a single word that
        // is too wide is shortened here.
        lines << FitToWidth(ctx, line, nFont, room);
        line = word;
    }
    if (!line.isEmpty())
        lines << FitToWidth(ctx, line, nFont, room);
    return lines;
}

void SetPrinterFont(PrintContext& ctx, const QFont& nFont)
{
    trap::Guard guard(Module, QStringLiteral("SetPrinterFont"), {nFont.family()});
    if (ctx.PreviewOn()) {
        frmScrnPrint& page = ctx.ScrnPrint();
        // Starts from the page's present font and changes four properties, so whatever else that
        // font carries stays as it is.
        QFont f = page.Font();
        f.setFamily(nFont.family());
        f.setBold(nFont.bold());
        f.setPointSizeF(nFont.pointSizeF());
        f.setItalic(nFont.italic());
        page.SetFont(f);
    }
    const QFont& current = ctx.Printer.Font();
    // Underline and other properties are not compared, so a font that differs only in those does
    // not replace the printer's current one.
    const bool differs = current.family() != nFont.family() || current.pointSizeF() != nFont.pointSizeF() ||
                         current.bold() != nFont.bold() || current.italic() != nFont.italic();
    if (differs)
        ctx.Printer.SetFont(nFont);
}

bool IsBlank(const QString& Field)
{
    // Only the space character counts: a tab makes the field non-blank. For an empty text all_of
    // is true.
    return std::all_of(Field.begin(), Field.end(), [](QChar c) { return c == QLatin1Char(' '); });
}

bool DefineRptFonts(PrintContext& ctx)
{
    trap::Guard guard(Module, QStringLiteral("DefineRptFonts"), {}, trap::OnError::Silent);
    ReportFontSettings& s = ctx.FontSettings;
    ReadTitleFontSettings(ctx);
    const QString storedBodyBold = ReadBodyFontSettings(ctx);

    // Reports the setting with its stored text and returns false, so a caller can leave with it in
    // one statement.
    const auto mismatch = [&](const QString& key, const QString& value) {
        guard.Report(TypeMismatchError, QStringLiteral("Type mismatch"), QStringLiteral("%1 = \"%2\"").arg(key, value));
        return false;
    };
    // Body bold and both title settings are checked before any font is built, so a bad one leaves
    // all seven fonts as they were.
    const auto bodyBold = SettingAsInt16(storedBodyBold);
    if (!bodyBold)
        return mismatch(QStringLiteral("RptBodyFontBold"), storedBodyBold);
    s.BodyBold = *bodyBold;

    const auto titleBold = SettingToBool(s.TitleBold);
    if (!titleBold)
        return mismatch(QStringLiteral("RptTitleFontBold"), s.TitleBold);
    const auto titleItalic = SettingToBool(s.TitleItalic);
    if (!titleItalic)
        return mismatch(QStringLiteral("RptTitleFontItalic"), s.TitleItalic);

    // The limits for one title font. The font number counts from 1, hence the "- 1" at the array.
    struct TitleBox {
        int font;
        double maxHeight;
        double maxWidth;
    };
    FontFitter fitter(ctx);
    const QString dateSample = QStringLiteral("12/31/1998");
    // A title face that had to give way to Arial stays Arial for the later title fonts of this building.
    for (const TitleBox& box : {TitleBox{1, 418, 1766}, TitleBox{2, 317, 1344}, TitleBox{3, 254, 1166}}) {
        // TitleFace is passed by reference, so a switch to Arial changes FontSettings but not the
        // settings store; the next report reads the chosen face again.
        ctx.ReportFonts[box.font - 1] =
            fitter.Fit(s.TitleFace, 24, *titleBold, *titleItalic, dateSample, box.maxHeight, box.maxWidth);
    }

    // Checked only now, so an unreadable value leaves fonts 1 to 3 newly fitted and 4 to 7
    // unchanged.
    const auto bodyItalic = SettingToBool(s.BodyItalic);
    if (!bodyItalic)
        return mismatch(QStringLiteral("RptBodyFontItalic"), s.BodyItalic);
    struct BodyFont {
        int font;
        bool alwaysBold;
        const char* sample;
    };
    constexpr double Inch = 1440;
    // The sample's length decides the size: 14 digits in 1440 leave about 103 for each, 17 only
    // about 85, so the longer sample tends to end smaller. There is no height limit, and fonts 4
    // and 7 are bold whatever the setting says.
    for (const BodyFont& b : {BodyFont{5, false, "12345678901234"}, BodyFont{4, true, "1234567890123"},
                              BodyFont{6, false, "12345678901234567"}, BodyFont{7, true, "12345678901234567"}}) {
        // A fresh copy for each font: one that has to fall back to Arial does not take the chosen
        // face from the next, unlike the titles.
        QString face = s.BodyFace;
        const bool bold = b.alwaysBold || s.BodyBold != 0;
        ctx.ReportFonts[b.font - 1] =
            fitter.Fit(face, 12, bold, *bodyItalic, QString::fromLatin1(b.sample), std::nullopt, Inch);
    }
    return true;
}

void SelectRptFonts(PrintContext& ctx, std::int16_t BdyFnt)
{
    trap::Guard guard(Module, QStringLiteral("SelectRptFonts"), {BdyFnt}, trap::OnError::Silent);
    // Any non-zero value means the body font; the menu handler passes -1.
    const bool body = BdyFnt != 0;
    ReportFontSettings& s = ctx.FontSettings;
    QFont initial(Arial);
    if (body) {
        const auto bold = SettingAsInt16(ReadBodyFontSettings(ctx));
        if (!bold)
            return;
        s.BodyBold = *bold;
        const auto italic = SettingToBool(s.BodyItalic);
        if (!italic)
            return;
        initial.setFamily(s.BodyFace);
        initial.setBold(s.BodyBold != 0);
        initial.setItalic(*italic);
    } else {
        ReadTitleFontSettings(ctx);
        const auto bold = SettingToBool(s.TitleBold);
        const auto italic = SettingToBool(s.TitleItalic);
        if (!bold || !italic)
            return;
        initial.setFamily(s.TitleFace);
        initial.setBold(*bold);
        initial.setItalic(*italic);
    }
    // The dialog always opens at 10 points, because no size is stored that it could show.
    initial.setPointSize(10);
    initial.setUnderline(false);
    initial.setStrikeOut(false);

    const auto chosen = dialogs::FontDialog(
        body ? QStringLiteral("Select Report Body Font") : QStringLiteral("Select Report Title Fonts"), initial);
    if (!chosen)
        return;
    const auto save = [&](const char* key, const QString& value) {
        registry::SaveSetting(ctx.Product, FontsSection, QString::fromLatin1(key), value);
    };
    // Only the face, bold and italic are kept; every report sizes its fonts for its printer.
    if (body) {
        s.BodyFace = chosen->family();
        save("RptBodyFont", s.BodyFace);
        // Stored as a number, unlike the other three flags, because it is read back through
        // SettingAsInt16, which would refuse "True".
        s.BodyBold = chosen->bold() ? -1 : 0;
        save("RptBodyFontBold", QString::number(s.BodyBold));
        s.BodyItalic = TrueFalse(chosen->italic());
        save("RptBodyFontItalic", s.BodyItalic);
    } else {
        s.TitleFace = chosen->family();
        save("RptTitleFont", s.TitleFace);
        s.TitleBold = TrueFalse(chosen->bold());
        save("RptTitleFontBold", s.TitleBold);
        s.TitleItalic = TrueFalse(chosen->italic());
        save("RptTitleFontItalic", s.TitleItalic);
    }
}

void mnuRptTitleFonts_Click(PrintContext& ctx)
{
    trap::Guard guard(Module, QStringLiteral("mnuRptTitleFonts_Click"));
    SelectRptFonts(ctx, 0);
}

void mnuRptBodyFont_Click(PrintContext& ctx)
{
    trap::Guard guard(Module, QStringLiteral("mnuRptBodyFont_Click"));
    SelectRptFonts(ctx, -1);
}

void ScrnPrintSwitched(PrintContext& ctx, bool ticked)
{
    trap::Guard guard(Module, QStringLiteral("ScrnPrintSwitched"), {ticked});
    // Ticked, the page shows again what it holds; an empty one waits for the next report's first line.
    if (ticked) {
        // ScrnPrintLoaded is asked first because ScrnPrint() creates the page when there is none;
        // ticking or unticking alone must not do that.
        if (ctx.ScrnPrintLoaded() && ctx.ScrnPrint().HasLines())
            ctx.ShowScrnPrint();
    } else if (ctx.ScrnPrintLoaded())
        ctx.ScrnPrint().hide();
}

void EndReportAfterFailure(PrintContext& ctx, const QString& reportTitle)
{
    trap::Guard guard(Module, QStringLiteral("EndReportAfterFailure"), {reportTitle});
    // Noted before Abort, which ends the document; afterwards it could not be told whether
    // anything had been printed.
    const bool printed = ctx.Printer.DocumentOpen();
    ctx.Printer.Abort();
    QString text = QStringLiteral("The report \"%1\" stopped before it was finished.").arg(reportTitle);
    if (printed)
        text += QStringLiteral("\r\nThe pages printed so far have been sent to the printer.");
    dialogs::MsgBox(text, dialogs::Exclamation, QStringLiteral("Report Not Finished"));
}
