#pragma once

#include "platform/print/FontMetricsSource.h"
#include "platform/print/Printer.h"

#include <QFont>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class frmScrnPrint;
class QWidget;

// Width of a report's content area in twips; a landscape page offers the wider one, but centred
// text keeps to the narrow one.
inline constexpr int ContentWidth = 11450;
inline constexpr int LandscapeContentWidth = 14860;
// Left-aligned text stands this far right on the screen page, which has no page offset.
inline constexpr int ScrnPrintIndent = 250;

// The user's choice of report faces as read from the "Fonts" settings: title face, bold and
// italic, and body face, bold and italic. Bold and italic are kept as stored texts ("True",
// "False" or a number); body bold is a number, 0 for not bold.
struct ReportFontSettings {
    QString TitleFace = QStringLiteral("Arial");
    QString TitleBold = QStringLiteral("1");
    QString TitleItalic = QStringLiteral("0");
    QString BodyFace = QStringLiteral("MS Sans Serif");
    std::int16_t BodyBold = 0;
    QString BodyItalic = QStringLiteral("0");
};

// Everything the print layer keeps between reports; the main window owns one, tests make their own.
// The box that stops a second report, or the window's close, while a report prints: its title and
// first line.
inline const QString ReportPrintingTitle = QStringLiteral("Report Printing");
inline const QString ReportPrintingNow = QStringLiteral("A report is printing now.");

struct PrintContext {
    PrintContext();
    ~PrintContext();
    PrintContext(const PrintContext&) = delete;
    PrintContext& operator=(const PrintContext&) = delete;

    // The printer chosen in the last confirmed printer dialog; it stays this program's printer and
    // never becomes the system's default.
    print::Printer Printer;

    // Page offsets in twips added to every printer position.
    std::int16_t Xo = 0;
    std::int16_t Yo = 0;

    // Report fonts 1 to 7; fonts 1-3 for titles, 4-7 for the body. Rebuilt for the chosen printer
    // before every report.
    std::array<QFont, 7> ReportFonts;
    const QFont& ReportFont(int number) const { return ReportFonts.at(static_cast<std::size_t>(number - 1)); }

    ReportFontSettings FontSettings;

    // The tick of "Print To Screen", read at every mirrored operation; unset means off.
    std::function<bool()> PrintToScreen;
    bool PreviewOn() const { return PrintToScreen && PrintToScreen() && !previewDone_; }
    // The screen page keeps what it shows for the rest of this report (a report that shows its
    // first page only); the tick stays, and the next report is drawn again on a clean page.
    void EndPreviewOfReport() { previewDone_ = true; }
    // A report starting, or the tick being set anew, mirrors again.
    void StartPreviewOfReport()
    {
        previewDone_ = false;
        pagesOnScreen_ = false;
    }
    // Starts the printer's next page of the report. The screen page is one page: it keeps the
    // report's first page, where the later pages would be drawn over it.
    bool NewPage();
    // Ends the printer's document; the screen page then says how many pages the printer has.
    bool EndDoc();

    // Where fitting measures the report fonts; null measures on the printer.
    const print::FontMetricsSource* Metrics = nullptr;
    const print::FontMetricsSource& FontMetrics() const;

    // The on-screen page, made the first time it is needed; it opens beside PageBeside when set.
    frmScrnPrint& ScrnPrint();
    const QWidget* PageBeside = nullptr;
    // The parts of PageBeside the page keeps clear of where it does not fit beside it, in screen
    // coordinates; unset keeps clear of nothing.
    std::function<QRegion()> PageKeepClear;
    // Shows the screen page beside PageBeside.
    void ShowScrnPrint();
    bool ScrnPrintLoaded() const { return scrnPrint_ != nullptr; }

    // Product name of the settings store holding the "Fonts" section.
    QString Product;

    // True while a report prints and lets window events run: no other report may take the printer then.
    bool ReportRunning = false;

private:
    print::DeviceFontMetrics printerMetrics_{Printer};
    bool previewDone_ = false;
    // The screen page shows this report's first page.
    bool pagesOnScreen_ = false;
    std::unique_ptr<frmScrnPrint> scrnPrint_;
};

// Shows the printer dialog and prepares the printer, the report fonts, the page offsets and, with
// "Print To Screen" ticked, the screen page, cleared for this report. False when the person cancels, no printer is there
// to print to, or another report is still printing; then nothing changes.
bool SelectAPrinter(PrintContext& ctx, bool AllowLandScape);

// Sets the printer to twips and centres the content width in the printable width: Xo, never
// negative; Yo 0. Both become 0 when the page cannot be measured.
void GetXoYo(PrintContext& ctx);

// Print one text at content position (x, Y) in twips, left-aligned from x, centred in the content
// width, or right-aligned to end at x; a null value prints as empty text. Positions and their sums
// with the offsets are 16-bit; leaving that range is an overflow for the error box. With "Print To
// Screen" ticked the text is drawn on the screen page too. False when a step failed.
bool PHrz(PrintContext& ctx, int x, int Y, const QVariant& vWord, const QFont& nFont);
bool PrintCenter(PrintContext& ctx, int Y, const QVariant& vWord, const QFont& nFont);
bool PrHrz(PrintContext& ctx, int x, int Y, const QVariant& vWord, const QFont& nFont);

// The text as it fits in `room` twips on the printer in nFont: whole where it fits, else its
// beginning and an ellipsis, so a long name never runs over the column beside it. Makes nFont the
// printer's font.
QString FitToWidth(PrintContext& ctx, const QString& text, const QFont& nFont, double room);
// The text on as many lines as it needs to fit `room` twips on the printer in nFont: whole where it
// fits, else broken at its blanks; a word wider than the room alone is fitted as FitToWidth does.
// Makes nFont the printer's font.
QStringList BreakToWidth(PrintContext& ctx, const QString& text, const QFont& nFont, double room);
// The width of the text on the printer in nFont, in twips; makes nFont the printer's font.
double PrintedWidth(PrintContext& ctx, const QString& text, const QFont& nFont);

// Makes nFont the printer's font unless it already is (same name, size, bold and italic), and the
// screen page's font when "Print To Screen" is ticked.
void SetPrinterFont(PrintContext& ctx, const QFont& nFont);

// True when Field is empty or holds nothing but spaces.
bool IsBlank(const QString& Field);

// Reads the "Fonts" settings and fits the seven report fonts to the chosen printer, each at the
// largest size at which its sample fits its box. False when the settings could not be read; the
// fonts built before that keep their new sizes.
bool DefineRptFonts(PrintContext& ctx);

// Lets the person choose the body face (BdyFnt true, -1) or the title face (false, 0) with its
// bold and italic, and stores the choice. Cancel stores nothing. Fonts are rebuilt by the next report.
void SelectRptFonts(PrintContext& ctx, std::int16_t BdyFnt);
void mnuRptTitleFonts_Click(PrintContext& ctx);
void mnuRptBodyFont_Click(PrintContext& ctx);

// What the "Print To Screen" entry does when its tick changes: ticked shows the screen page
// modeless when it holds a report (an empty one opens with the next report's first line),
// unticked hides it (keeping what it shows).
void ScrnPrintSwitched(PrintContext& ctx, bool ticked);

// Ends a report that failed part-way: the document is closed with the pages printed so far and
// the person is told the report is incomplete.
void EndReportAfterFailure(PrintContext& ctx, const QString& reportTitle);
