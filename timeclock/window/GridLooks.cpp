/*
 * Loads, applies and stores the grids' fonts and the row height of the employee list. Fonts travel
 * as four texts each from the user's settings through ApplyStored into GridCaptionFont and
 * GridBodyFont, and from there to the grids; a choice made in the menu is saved first and then
 * applied the same way. GridCaptionFont serves both caption and headings: it is handed to the
 * caption, lowered by two points and then handed to the headings, so between calls it holds the
 * smaller heading size.
 */
#include "timeclock/window/GridLooks.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/registry/Registry.h"
#include "platform/trap/Trap.h"
#include "platform/widgets/DataGrid.h"
#include "platform/widgets/Twips.h"
#include "shared/modRegistryFunctions.h"
#include "timeclock/startup/Declares.h"
#include "timeclock/startup/Program.h"
#include "timeclock/window/frmTimeClock.h"

#include <QAction>
#include <QLabel>
#include <QLocale>

#include <optional>

namespace {

const QString kModule = QStringLiteral("frmTimeClock");
const QString kFonts = QStringLiteral("Fonts");

// Turns a caption size into a heading size, 14 into 12. Sizes of 3 or less stay as they are, which
// keeps the result above zero; so does a font sized in pixels, whose point size reads -1.
void LowerByTwoPoints(QFont& font)
{
    const double size = font.pointSizeF();
    if (size > 3)
        font.setPointSizeF(size - 2);
}

} // namespace

GridFontKeys TitleFontKeys()
{
    return {QStringLiteral("TitleFontName"), QStringLiteral("TitleFontBold"), QStringLiteral("TitleFontItalic"),
            QStringLiteral("TitleFontSize")};
}

GridFontKeys BodyFontKeys()
{
    return {QStringLiteral("sGridFont"), QStringLiteral("sGridFontBold"), QStringLiteral("sGridFontItalic"),
            QStringLiteral("sGridFontSize")};
}

// Defaults are texts like the stored values, so both pass through the same parsing in ApplyStored.
GridFontDefaults TitleFontGridDefaults()
{
    return {QStringLiteral("Arial Black"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("14")};
}

GridFontDefaults BodyFontGridDefaults()
{
    return {QStringLiteral("Arial"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("10")};
}

namespace {

// The order name, bold, italic, size is the one ApplyStored counts on when it reads offsets 0 to
// 3.
QStringList Fields(const GridFontFields& f)
{
    return {f.Name, f.Bold, f.Italic, f.Size};
}

// Sets `font` from the four stored texts that start at `first` in `stored`.
void ApplyStored(QFont& font, const QStringList& stored, qsizetype first)
{
    // The list must hold four entries from `first` on; the indexes are not checked here.
    font.setFamily(stored[first]);
    // A text that cannot be read as yes or no leaves the font's own setting in place; italic below
    // works alike.
    if (const auto bold = SettingToBool(stored[first + 1]))
        font.setBold(*bold);
    if (const auto italic = SettingToBool(stored[first + 2]))
        font.setItalic(*italic);
    bool ok = false;
    // Read in the C locale because SaveGridFont writes the size with a dot: "10.5" means the same
    // under any regional setting. Text that is no number, or a size outside the open range 0 to
    // 1000, leaves the font's size alone.
    const double size = QLocale::c().toDouble(stored[first + 3].trimmed(), &ok);
    if (ok && size > 0 && size < 1000)
        font.setPointSizeF(size);
}

} // namespace

void LoadGridFont(QFont& font, const GridFontKeys& keys, const GridFontDefaults& defaults)
{
    ApplyStored(font, GetCurrentUserSettings(Program::Product(), kFonts, Fields(keys), Fields(defaults)), 0);
}

void LoadGridFonts(QFont& title, QFont& body)
{
    // Both fonts come from one request of eight texts: the title's at 0 to 3, the body's at 4 to
    // 7. Keys and defaults must be joined in the same order, or a font would get the other's
    // defaults.
    const QStringList stored = GetCurrentUserSettings(Program::Product(), kFonts, Fields(TitleFontKeys()) + Fields(BodyFontKeys()),
                                                      Fields(TitleFontGridDefaults()) + Fields(BodyFontGridDefaults()));
    ApplyStored(title, stored, 0);
    ApplyStored(body, stored, 4);
}

void SaveGridFont(const QFont& font, const GridFontKeys& keys)
{
    const QString product = Program::Product();
    auto flag = [](bool on) { return on ? QStringLiteral("True") : QStringLiteral("False"); };
    registry::SaveSetting(product, kFonts, keys.Name, font.family());
    registry::SaveSetting(product, kFonts, keys.Bold, flag(font.bold()));
    registry::SaveSetting(product, kFonts, keys.Italic, flag(font.italic()));
    registry::SaveSetting(product, kFonts, keys.Size, QString::number(font.pointSizeF()));
}

double RowHeightFactor(const QString& word)
{
    if (word == QLatin1String("Small"))
        return 1.5;
    if (word == QLatin1String("Medium"))
        return 2.5;
    if (word == QLatin1String("Large"))
        return 5.0;
    // Zero marks an unknown word, which SetEmployeeBtnSize tests for. The match is exact, so
    // "small" also ends here.
    return 0.0;
}

void frmTimeClock::InitTdbGrid(widgets::DataGrid& tdbGrid, bool EditOk)
{
    trap::Guard guard(kModule, QStringLiteral("InitTdbGrid"), {tdbGrid.objectName(), EditOk}, trap::OnError::Silent);
    // Starts from the grid's present switches, so those not named below keep their values.
    widgets::GridSwitches s = tdbGrid.Switches();
    s.AllowUpdate = EditOk;
    s.AllowAddNew = EditOk;
    s.AllowDelete = EditOk;
    // Only ever switched on here; a grid set up without editing keeps the setting it had.
    if (EditOk)
        s.RecordSelectors = true;
    s.AllowRowSelect = true;
    s.AlternatingRowStyle = true;
    s.MultiSelect = 1;
    s.AllowColMove = false;
    s.AllowColSelect = false;
    s.AllowArrows = true;
    s.CellTips = 1;
    s.CellTipsDelay = 2000;
    s.DefColWidth = 0;
    s.EmptyRows = false;
    s.ExtendRightColumn = true;
    s.MarqueeStyle = 6;
    s.TabAction = 2;
    s.WrapCellPointer = true;
    tdbGrid.SetSwitches(s);

    // Reading the fonts anew undoes the lowering left by the previous call. Without it a 14 point
    // caption would come out at 12 on the second call and at 10 on the third.
    LoadGridFonts(GridCaptionFont, GridBodyFont);
    tdbGrid.SetCaptionFont(GridCaptionFont);
    LowerByTwoPoints(GridCaptionFont);
    tdbGrid.SetHeadFont(GridCaptionFont);

    tdbGrid.SetOddRowFont(GridBodyFont);
    tdbGrid.SetEvenRowFont(GridBodyFont);

    // The label must carry the body font before it is measured. The factor leaves a tenth of the
    // text height as room: 200 twips give rows of 220.
    lblRowHeight->setFont(GridBodyFont);
    tdbGrid.SetRowHeight(LblRowHeightHeight() * 1.1);
}

double frmTimeClock::LblRowHeightHeight() const
{
    // The size hint follows the font and text, whatever size the layout has given the label.
    return widgets::ToTwips(lblRowHeight->sizeHint().height(), this);
}

double frmTimeClock::RhLabelHeight() const
{
    return widgets::ToTwips(RhLabel->sizeHint().height(), this);
}

void frmTimeClock::SetEmployeeBtnSize()
{
    trap::Guard guard(kModule, QStringLiteral("SetEmployeeBtnSize"));
    const QString word =
        GetCurrentUserSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("RowHeight"), QStringLiteral("Small"));
    // An unknown stored word is replaced by "Small" and saved, so the setting is valid from then
    // on. A known word is applied without being written back.
    if (RowHeightFactor(word) > 0)
        SetRowHeightChoice(word, false);
    else
        SetRowHeightChoice(QStringLiteral("Small"), true);
}

void frmTimeClock::SetRowHeightChoice(const QString& word, bool save)
{
    // The measuring label takes the body font's name, size and bold, not its italic: a slanted
    // font must not change the height of the rows.
    QFont measure(GridBodyFont.family());
    measure.setPointSizeF(GridBodyFont.pointSizeF());
    measure.setBold(GridBodyFont.bold());
    RhLabel->setFont(measure);
    mnuAdjRowHeightSmall->setChecked(word == QLatin1String("Small"));
    mnuAdjRowHeightMedium->setChecked(word == QLatin1String("Medium"));
    mnuAdjRowHeightLarge->setChecked(word == QLatin1String("Large"));
    // Uses the label font set above, so that step has to come first. A label 300 twips high gives
    // 450 for Small, 750 for Medium and 1500 for Large.
    grdEmployees->SetRowHeight(RhLabelHeight() * RowHeightFactor(word));
    if (save)
        registry::SaveSetting(Program::Product(), QStringLiteral("frmTimeClock"), QStringLiteral("RowHeight"), word);
}

void frmTimeClock::mnuAdjRowHeightSmall_Click()
{
    SetRowHeightChoice(QStringLiteral("Small"), true);
}

void frmTimeClock::mnuAdjRowHeightMedium_Click()
{
    SetRowHeightChoice(QStringLiteral("Medium"), true);
}

void frmTimeClock::mnuAdjRowHeightLarge_Click()
{
    SetRowHeightChoice(QStringLiteral("Large"), true);
}

namespace {

// Shows the font dialog on the font the grids use (the stored choice, else the grids' own start)
// and stores what the person picks; nullopt on Cancel, with nothing stored.
std::optional<QFont> ChooseGridFont(const QString& title, const GridFontKeys& keys, const GridFontDefaults& defaults)
{
    QFont current;
    LoadGridFont(current, keys, defaults);
    // Underline and strikeout are not among the four stored values, so the dialog opens without
    // them.
    current.setUnderline(false);
    current.setStrikeOut(false);
    const auto chosen = dialogs::FontDialog(title, current);
    if (chosen)
        SaveGridFont(*chosen, keys);
    return chosen;
}

} // namespace

void frmTimeClock::mnuSelGrdTitleFont_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuSelGrdTitleFont_Click"));
    const auto chosen = ChooseGridFont(QStringLiteral("Select Grid Title Font"), TitleFontKeys(), TitleFontGridDefaults());
    if (!chosen)
        return;
    // The same order as in InitTdbGrid: with 16 points picked, both captions get 16 and both
    // headings 14. The stored size stays 16, as ChooseGridFont saved it before the lowering.
    GridCaptionFont = *chosen;
    grdTimeCard->SetCaptionFont(GridCaptionFont);
    grdEmployees->SetCaptionFont(GridCaptionFont);
    LowerByTwoPoints(GridCaptionFont);
    grdEmployees->SetHeadFont(GridCaptionFont);
    grdTimeCard->SetHeadFont(GridCaptionFont);
    // Layout comes after the fonts are set, so it works with the new text sizes.
    RefitListPane();
    ShowAllEmployeesAndEmptyCard();
    WidenToShowCard();
}

void frmTimeClock::mnuSelGridBodyFont_Click()
{
    trap::Guard guard(kModule, QStringLiteral("mnuSelGridBodyFont_Click"));
    const auto chosen = ChooseGridFont(QStringLiteral("Select Grid Body Font"), BodyFontKeys(), BodyFontGridDefaults());
    if (!chosen)
        return;
    GridBodyFont = *chosen;
    grdTimeCard->SetOddRowFont(GridBodyFont);
    grdTimeCard->SetEvenRowFont(GridBodyFont);
    // Keeps the measuring label on the new font, so the next LblRowHeightHeight answers for it.
    lblRowHeight->setFont(GridBodyFont);
    RefitListPane();
    ShowAllEmployeesAndEmptyCard();
    WidenToShowCard();
}
