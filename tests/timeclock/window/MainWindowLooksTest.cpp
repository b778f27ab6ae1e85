/*
 * Checks how the main window's buttons, grids and fonts look, by driving a started window and
 * reading back colours, fonts, row heights and stored settings. The colour tests send synthetic
 * mouse events or call the hover and click handlers directly, then compare the control's colours
 * and the sounds recorded by the test player. The grid tests change settings through menu entries
 * or write them to the store, and expect both the grid and the store to agree. Where a value has
 * to be read at startup it is stored before Start; where a rebuild has to pick it up,
 * SetupEmployeeGrid is called again.
 */
#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/ThreeDColors.h"
#include "timeclock/window/GridLooks.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>

namespace {

QColor Back(QObject* control)
{
    return widgets::BackColor(control);
}

QColor Fore(QObject* control)
{
    return widgets::ForeColor(control);
}

// sendEvent delivers synchronously and leaves ownership with the caller, so the event can live on
// the stack and the colours may be checked on the very next line.
void Enter(QWidget* control)
{
    QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(control, &e);
}

void Leave(QWidget* control)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(control, &e);
}

// The caption decides the colours: a button reading "X" gets the close colours with white text,
// the others the plain button back with dark red text.
TEST_F(MainWindowTest, FirstActivationColoursEveryButtonFamily)
{
    frmTimeClock& w = Start();
    const QColor white(255, 255, 255);
    for (QPushButton* b : w.cmdTimeClock) {
        EXPECT_EQ(Back(b), w.Colors.ColorBtnBack);
        EXPECT_EQ(Fore(b), w.Colors.ColorDarkRed);
    }
    // The close button sits at a different index in each array (0, 1 or 2), so its position cannot
    // be used to recognise it; the caption check guards the choice of samples.
    for (QPushButton* close : {w.cmdEmpAdmin[0], w.cmdPw[1], w.cmdOvtMethod[1], w.cmdRpts[1], w.cmdYtdRpt[2]}) {
        EXPECT_EQ(close->text(), QStringLiteral("X"));
        EXPECT_EQ(Back(close), w.Colors.ColorCloseBack) << close->objectName().toStdString();
        EXPECT_EQ(Fore(close), white);
    }
    for (QPushButton* b : {w.cmdEmpAdmin[1], w.cmdEmpAdmin[6], w.cmdPw[0], w.cmdOvtMethod[0], w.cmdRpts[0], w.cmdRpts[2],
                           w.cmdYtdRpt[0], w.cmdYtdRpt[1]}) {
        EXPECT_EQ(Back(b), w.Colors.ColorBtnBack) << b->objectName().toStdString();
        EXPECT_EQ(Fore(b), w.Colors.ColorDarkRed);
    }
    EXPECT_EQ(Back(w.cmboExportTo), w.Colors.ColorPaleYellow);
    EXPECT_EQ(widgets::ListColors(w.cmboExportTo), std::make_pair(w.Colors.ColorWhite, w.Colors.ColorPaleYellow));
    EXPECT_EQ(Back(w.Calendar), w.Colors.ColorBtnBack);
}

// A close button answers the mouse with its background while its text stays white, the reverse of
// the other buttons, which keep their background and change their text.
TEST_F(MainWindowTest, CloseButtonChangesItsFaceUnderTheMouse)
{
    frmTimeClock& w = Start();
    QPushButton* close = w.cmdRpts[1];
    Enter(close);
    EXPECT_EQ(Back(close), w.Colors.ColorCloseHover);
    EXPECT_EQ(Fore(close), QColor(255, 255, 255));
    Leave(close);
    EXPECT_EQ(Back(close), w.Colors.ColorCloseBack);
}

TEST_F(MainWindowTest, OtherCaptionsChangeTheirTextColourUnderTheMouse)
{
    frmTimeClock& w = Start();
    // Only the exact text "X" makes a close button: lower case "x" and "X" with a trailing space
    // are treated like "Apply". The same button is reused, so the Leave at the end of each pass
    // also restores the starting colour for the next caption.
    for (const QString& caption : {QStringLiteral("x"), QStringLiteral("X "), QStringLiteral("Apply")}) {
        QPushButton* b = w.cmdPw[0];
        b->setText(caption);
        Enter(b);
        EXPECT_EQ(Fore(b), w.Colors.ColorGreen) << caption.toStdString();
        EXPECT_EQ(Back(b), w.Colors.ColorBtnBack);
        Leave(b);
        EXPECT_EQ(Fore(b), w.Colors.ColorDarkRed);
    }
}

TEST_F(MainWindowTest, HoverPlaysTheHoverSoundWhileSoundEffectsAreOn)
{
    frmTimeClock& w = Start();
    // The clock buttons wait for an employee; held, they would not answer the mouse.
    for (QPushButton* b : w.cmdTimeClock)
        b->setEnabled(true);
    // Drops whatever was played during startup, so the list below holds hover sounds alone.
    Player().Clear();
    Enter(w.cmdTimeClock[0]);
    EXPECT_EQ(Player().Played(), std::vector<int>{106});
    w.mnuSoundOn->trigger();
    Enter(w.cmdTimeClock[1]);
    // The list is not cleared after the first hover, so a single 106 means the second hover added
    // nothing. The green text checked next shows that the hover itself was still handled, only
    // silently.
    EXPECT_EQ(Player().Played(), std::vector<int>{106});
    EXPECT_EQ(Fore(w.cmdTimeClock[1]), w.Colors.ColorGreen);
}

TEST_F(MainWindowTest, WhileGridsAreBuiltHoverDoesNothingButClickStillSoundsAndRests)
{
    frmTimeClock& w = Start();
    Player().Clear();
    QPushButton* b = w.cmdOvtMethod[0];
    w.SuppressHover = true;
    Enter(b);
    EXPECT_TRUE(Player().Played().empty());
    EXPECT_EQ(Fore(b), w.Colors.ColorDarkRed);
    // The suppressed hover left the text dark red, so it is turned green by hand; otherwise the
    // last check would pass even if the click did not restore the resting colour.
    widgets::SetForeColor(b, w.Colors.ColorGreen);
    CmdBtnClick(w, b);
    EXPECT_EQ(Player().Played(), std::vector<int>{111});
    EXPECT_EQ(Fore(b), w.Colors.ColorDarkRed);
}

// Pairs a hover sound name with the resource number expected to be played for it.
struct SoundCase {
    const char* name;
    int resource;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SoundCase. The quotes keep a blank name visible in the output.
void PrintTo(const SoundCase& c, std::ostream* os)
{
    *os << '"' << c.name << '"';
}

class MainWindowSoundTest : public MainWindowTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(MainWindowSoundTest, HoverSoundNamePlaysItsResource)
{
    frmTimeClock& w = Start();
    // Set after Start, so the hover handler has to look the name up at the moment of the hover.
    p.HoverSound = QString::fromLatin1(GetParam().name);
    Player().Clear();
    CmdBtnEnter(w, w.cmdYtdRpt[0]);
    EXPECT_EQ(Player().Last(), GetParam().resource);
}

// Names are matched case-sensitively: "Snap" gives 111, while "snap" falls through to 109, just as
// the unknown "Thunder" does.
INSTANTIATE_TEST_SUITE_P(Names, MainWindowSoundTest,
                         ::testing::Values(SoundCase{"Swish", 106}, SoundCase{"Snap", 111}, SoundCase{"ListBar", 125},
                                           SoundCase{"Master", 127}, SoundCase{"snap", 109}, SoundCase{"", 109},
                                           SoundCase{"Thunder", 109}));

// A plain QWidget has no text to judge by, so both handlers must leave it alone. An invalid QColor
// here means that no colour was ever assigned.
TEST_F(MainWindowTest, ControlWithoutCaptionKeepsItsColours)
{
    frmTimeClock& w = Start();
    QWidget plain;
    CmdBtnEnter(w, &plain);
    CmdBtnExit(w, &plain);
    EXPECT_FALSE(Back(&plain).isValid());
    EXPECT_FALSE(Fore(&plain).isValid());
}

// A menu word and the row height it stands for, in multiples of the body text's line height.
struct RowHeightCase {
    const char* word;
    double lines;
};

void PrintTo(const RowHeightCase& c, std::ostream* os)
{
    *os << c.word;
}

class MainWindowRowHeightTest : public MainWindowTest, public ::testing::WithParamInterface<RowHeightCase> {};

// With a label height of 16, for example, Small gives rows of 24, Medium 40 and Large 80. The
// three entries must also behave as exclusive choices, with just the chosen one ticked.
TEST_P(MainWindowRowHeightTest, MenuChoiceSetsRowsInLinesOfBodyTextAndIsKept)
{
    frmTimeClock& w = Start();
    const QString word = QString::fromLatin1(GetParam().word);
    // Any word other than Small or Medium selects the Large entry, so a new size needs its own
    // branch here as well as a new case.
    QAction* entry = word == QLatin1String("Small") ? w.mnuAdjRowHeightSmall
        : word == QLatin1String("Medium")           ? w.mnuAdjRowHeightMedium
                                                    : w.mnuAdjRowHeightLarge;
    entry->trigger();
    EXPECT_DOUBLE_EQ(w.grdEmployees->RowHeight(), w.RhLabelHeight() * GetParam().lines);
    EXPECT_EQ(w.mnuAdjRowHeightSmall->isChecked(), word == QLatin1String("Small"));
    EXPECT_EQ(w.mnuAdjRowHeightMedium->isChecked(), word == QLatin1String("Medium"));
    EXPECT_EQ(w.mnuAdjRowHeightLarge->isChecked(), word == QLatin1String("Large"));
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("RowHeight")), word);

    // Rebuilding the grid must arrive at the same height again, not fall back to the default.
    w.SetupEmployeeGrid();
    EXPECT_DOUBLE_EQ(w.grdEmployees->RowHeight(), w.RhLabelHeight() * GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowRowHeightTest,
                         ::testing::Values(RowHeightCase{"Small", 1.5}, RowHeightCase{"Medium", 2.5}, RowHeightCase{"Large", 5.0}));

TEST_F(MainWindowTest, WithoutAStoredRowHeightRowsAreSmallAndNothingIsSaved)
{
    frmTimeClock& w = Start();
    EXPECT_TRUE(w.mnuAdjRowHeightSmall->isChecked());
    EXPECT_DOUBLE_EQ(w.grdEmployees->RowHeight(), w.RhLabelHeight() * 1.5);
    EXPECT_FALSE(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("RowHeight")).has_value());
    // With a label height of zero the product above would also be zero and the comparison would
    // prove nothing.
    EXPECT_GT(w.RhLabelHeight(), 0.0);
}

TEST_F(MainWindowTest, UnknownStoredRowHeightIsReplacedBySmall)
{
    // Lower case on purpose: the stored word is matched exactly, so "medium" counts as unknown.
    // Unlike a missing value, which is left missing, an unknown one is overwritten with "Small".
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("RowHeight"), QStringLiteral("medium"));
    frmTimeClock& w = Start();
    EXPECT_TRUE(w.mnuAdjRowHeightSmall->isChecked());
    EXPECT_FALSE(w.mnuAdjRowHeightMedium->isChecked());
    EXPECT_DOUBLE_EQ(w.grdEmployees->RowHeight(), w.RhLabelHeight() * 1.5);
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("RowHeight")), QStringLiteral("Small"));
}

TEST_F(MainWindowTest, ItalicBodyFontGivesTheSameRowHeight)
{
    frmTimeClock& w = Start();
    w.mnuAdjRowHeightLarge->trigger();
    const double upright = w.grdEmployees->RowHeight();
    Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFontItalic"), QStringLiteral("True"));
    w.SetupEmployeeGrid();
    // Confirms that the rebuild really picked up the italic setting; without it, equal heights
    // could simply mean the font never changed.
    EXPECT_TRUE(w.GridBodyFont.italic());
    EXPECT_DOUBLE_EQ(w.grdEmployees->RowHeight(), upright);
}

TEST_F(MainWindowTest, GridsStartWithTheDefaultFontsAndTheHeadingsTwoPointsSmaller)
{
    frmTimeClock& w = Start();
    EXPECT_EQ(w.grdTimeCard->CaptionFont().pointSizeF(), 14.0);
    EXPECT_EQ(w.grdTimeCard->HeadFont().pointSizeF(), 12.0);
    EXPECT_EQ(w.grdTimeCard->CaptionFont().family(), QStringLiteral("Arial Black"));
    EXPECT_EQ(w.grdTimeCard->EvenRowFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(w.grdTimeCard->EvenRowFont().pointSizeF(), 10.0);
    // The time card's rows follow their own label height times 1.1, not the row height menu that
    // governs the employee grid.
    EXPECT_DOUBLE_EQ(w.grdTimeCard->RowHeight(), w.LblRowHeightHeight() * 1.1);
    EXPECT_FALSE(w.grdTimeCard->Switches().AllowUpdate);
    EXPECT_TRUE(w.grdTimeCard->Switches().AlternatingRowStyle);
}

// Shows that the heading size is derived from the title size, 20 - 2 = 18, rather than fixed at
// 12.
TEST_F(MainWindowTest, StoredTitleSizeTwentyGivesCaptionTwentyAndHeadingsEighteen)
{
    Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontSize"), QStringLiteral("20"));
    frmTimeClock& w = Start();
    EXPECT_EQ(w.grdEmployees->CaptionFont().pointSizeF(), 20.0);
    EXPECT_EQ(w.grdEmployees->HeadFont().pointSizeF(), 18.0);
}

TEST_F(MainWindowTest, EditableGridLaterMadeReadOnlyKeepsItsRecordSelectors)
{
    frmTimeClock& w = Start();
    widgets::GridSwitches s = w.grdTimeCard->Switches();
    // Switched off first, so that finding it on at the end can only come from the editable setup.
    // The read-only setup then withdraws update and delete but does not touch the selectors.
    s.RecordSelectors = false;
    w.grdTimeCard->SetSwitches(s);
    w.InitTdbGrid(*w.grdTimeCard, true);
    w.InitTdbGrid(*w.grdTimeCard, false);
    EXPECT_FALSE(w.grdTimeCard->Switches().AllowUpdate);
    EXPECT_FALSE(w.grdTimeCard->Switches().AllowDelete);
    EXPECT_TRUE(w.grdTimeCard->Switches().RecordSelectors);
}

// Before anything was chosen the rows show Arial 10, and the dialog opens on it, not on a face the
// grid does not use.
TEST_F(MainWindowTest, BodyFontDialogOpensOnTheFontTheRowsUseAndItsChoiceIsStoredAndApplied)
{
    frmTimeClock& w = Start();
    const double before = w.grdTimeCard->RowHeight();
    const QString rows = w.grdTimeCard->EvenRowFont().family();
    QFont bigger(QStringLiteral("Liberation Serif"));
    bigger.setPointSizeF(20);
    DialogScript script;
    auto asked = script.ExpectFont(QStringLiteral("Select Grid Body Font"), bigger);
    w.mnuSelGridBodyFont->trigger();
    // The script hands back the font the dialog opened with as text, in the form QFont::fromString
    // reads.
    QFont shown;
    ASSERT_TRUE(shown.fromString(asked.Text()));
    EXPECT_EQ(shown.family().toStdString(), "Arial");
    EXPECT_EQ(shown.family(), rows);
    EXPECT_EQ(shown.pointSizeF(), 10.0);
    EXPECT_FALSE(shown.bold());
    // All four parts of the choice are stored as text: the size as "20" without decimals, the
    // flags as "True" or "False".
    EXPECT_EQ(Stored(QStringLiteral("Fonts"), QStringLiteral("sGridFont")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(Stored(QStringLiteral("Fonts"), QStringLiteral("sGridFontSize")), QStringLiteral("20"));
    EXPECT_EQ(Stored(QStringLiteral("Fonts"), QStringLiteral("sGridFontBold")), QStringLiteral("False"));
    EXPECT_EQ(Stored(QStringLiteral("Fonts"), QStringLiteral("sGridFontItalic")), QStringLiteral("False"));
    EXPECT_EQ(w.grdTimeCard->EvenRowFont().pointSizeF(), 20.0);
    EXPECT_GT(w.grdTimeCard->RowHeight(), before);
}

// Only the italic flag is stored, so the family and size must still come from the defaults, Arial
// Black at 14 points.
TEST_F(MainWindowTest, TitleFontDialogOpensOnTheStoredFontItalicIncluded)
{
    Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontItalic"), QStringLiteral("True"));
    frmTimeClock& w = Start();
    DialogScript script;
    auto asked = script.ExpectFont(QStringLiteral("Select Grid Title Font"), std::nullopt);
    w.mnuSelGrdTitleFont->trigger();
    QFont shown;
    ASSERT_TRUE(shown.fromString(asked.Text()));
    EXPECT_EQ(shown.family(), QStringLiteral("Arial Black"));
    EXPECT_TRUE(shown.italic());
    EXPECT_EQ(shown.pointSizeF(), 14.0);
}

TEST_F(MainWindowTest, CancelledFontDialogChangesNothing)
{
    frmTimeClock& w = Start();
    const QFont body = w.GridBodyFont;
    DialogScript script;
    script.ExpectFont(QStringLiteral("Select Grid Body Font"), std::nullopt);
    script.ExpectFont(QStringLiteral("Select Grid Title Font"), std::nullopt);
    w.mnuSelGridBodyFont->trigger();
    w.mnuSelGrdTitleFont->trigger();
    // Cancelling must not write even the defaults, or a later start would find them stored as if
    // they had been chosen.
    EXPECT_FALSE(Stored(QStringLiteral("Fonts"), QStringLiteral("sGridFont")).has_value());
    EXPECT_FALSE(Stored(QStringLiteral("Fonts"), QStringLiteral("TitleFontName")).has_value());
    EXPECT_EQ(w.GridBodyFont, body);
}

// Needs no window, only a temporary folder and the loader. "maybe" is no truth value and "10,5"
// with its comma no number, so bold and size 7 survive from the font passed in. The family has no
// stored text at all, so there the default Arial replaces Courier.
TEST(GridLooksTest, StoredFontTextsThatDoNotConvertKeepTheFontsOwnValues)
{
    TempProgramFolder folder;
    registry::SaveSetting(Program::Product(), QStringLiteral("Fonts"), QStringLiteral("sGridFontBold"), QStringLiteral("maybe"));
    registry::SaveSetting(Program::Product(), QStringLiteral("Fonts"), QStringLiteral("sGridFontSize"), QStringLiteral("10,5"));
    QFont font(QStringLiteral("Courier"));
    // Bold and 7 points differ from the usual body font, so the checks can tell a kept value from
    // a default.
    font.setBold(true);
    font.setPointSizeF(7);
    LoadGridFont(font, BodyFontKeys(), BodyFontGridDefaults());
    EXPECT_EQ(font.family(), QStringLiteral("Arial"));
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pointSizeF(), 7.0);
}

} // namespace
