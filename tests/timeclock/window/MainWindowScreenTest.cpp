/*
 * Starts the real main window on a two-employee clock and measures what a person would see: window
 * and report page placement, column and legend widths, the highlighted row, the sound of a button.
 * Tests reach the window through MainWindowScreenTest, whose helpers start it, click a name in the
 * list and set both grid fonts. Rectangles are compared after being mapped to one origin, the
 * screen for windows and the panel or page for their children. Stored settings have to be written
 * before the window is started, and a DialogScript needs its expectations before the action that
 * opens a dialog is triggered.
 */
#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/Twips.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/clock/TimeCardCells.h"
#include "timeclock/startup/Declares.h"
#include "timeclock/reports/PrintRoutines.h"
#include "timeclock/reports/frmScrnPrint.h"
#include "timeclock/window/RptPanel.h"
#include "timeclock/window/panEmpAdmin.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// Today is Monday 9 March 2026 (MainWindowTest's clock). Jane's card holds afternoon times, the
// widest a card shows; Bartholomew's name is longer than the list and the card's caption.
const QString Staff = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) VALUES "
    "(1, 'Doe', 'Jane', 'Q', 20), (2, 'Wolfeschlegelsteinhausen-Bergerdorff', 'Bartholomew', 'X', 18);"
    "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 1, 'HoursWorked', '2026-03-04 08:00:00', '2026-03-04 12:58:58', 4.98, 0),"
    "(2, 1, 'VacationHrs', '2026-03-05 00:00:01', '2026-03-05 08:00:01', 8, 0),"
    "(3, 1, 'HoursWorked', '2026-03-09 12:58:58', NULL, NULL, 0),"
    "(4, 2, 'HoursWorked', '2026-03-09 07:00:00', NULL, NULL, 0);");

class MainWindowScreenTest : public MainWindowTest {
protected:
    // NoAdminPassword goes before Staff, so administrator menus open without a login box; the
    // login box test calls Start(Staff) instead.
    frmTimeClock& Open() { return Start(NoAdminPassword + Staff); }

    // Looks the row up by employee id, so a test does not depend on the order of the list, and
    // then clicks it as a person would. It returns void because the ASSERT and FAIL macros need
    // that; a failure in here ends this helper, not the test that called it.
    static void Select(frmTimeClock& w, qint64 EmployeeId)
    {
        for (int row = 0; row < w.ListRs.RowCount(); ++row) {
            if (EmployeeIdOf(w.ListRs.Value(row, ListColEmployeeId)) == EmployeeId) {
                QTableView* view = w.grdEmployees->View();
                const QRect cell = view->visualRect(view->model()->index(row, ListColName));
                // An invalid rectangle means that the view shows no such cell, and a click at its
                // centre would land somewhere else.
                ASSERT_TRUE(cell.isValid());
                // visualRect gives viewport coordinates, and an item view takes its mouse events
                // on the viewport, so the click goes there and not to the view itself.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
                return;
            }
        }
        FAIL() << "employee " << EmployeeId << " is not listed";
    }

    // In screen coordinates and without the parts that the desktop reserves, so it can be compared
    // directly with a window's frameGeometry.
    static QRect Available(const QWidget& w) { return w.screen()->availableGeometry(); }

    // Both grid fonts at one size, as the font menu entries store them.
    void GridFontsAt(frmTimeClock& w, int size)
    {
        // The answers are queued in the order in which the two menu entries are triggered below.
        // The title font is two points larger than the body: a size of 8 gives 10 and 8, a size of
        // 16 gives 18 and 16.
        DialogScript script;
        script.ExpectFont(QStringLiteral("Select Grid Title Font"), QFont(QStringLiteral("Arial Black"), size + 2));
        script.ExpectFont(QStringLiteral("Select Grid Body Font"), QFont(QStringLiteral("Arial"), size));
        w.mnuSelGrdTitleFont->trigger();
        w.mnuSelGridBodyFont->trigger();
    }
};

// The parameter is the point size of the grid body font, so both tests run once with small and
// once with large letters.
class CardColumnsTest : public MainWindowScreenTest, public ::testing::WithParamInterface<int> {};

TEST_P(CardColumnsTest, EveryColumnIsAsWideAsItsHeadingAndItsCells)
{
    frmTimeClock& w = Open();
    w.show();
    GridFontsAt(w, GetParam());
    // The card is filled after the fonts are set, so the widths measured belong to the new font
    // and to Jane's times.
    Select(w, 1);
    // Jane's three punches have to be on the card; with an empty card the columns would be
    // measured against their headings alone.
    ASSERT_EQ(w.Adodc1.rowCount(), 3);
    EXPECT_EQ(ExpectCardColumnsHoldTheirTexts(w), 4);
}

TEST_P(CardColumnsTest, TheCellEditorShowsTheWholeTime)
{
    frmTimeClock& w = Open();
    w.show();
    GridFontsAt(w, GetParam());
    Select(w, 1);
    {
        DialogScript quiet;
        w.TimeCardUnLock();
    }
    // Stops here when the card is still locked, which says more than the missing editor would
    // further down.
    ASSERT_FALSE(w.TimeCardLocked);
    QTableView* view = w.grdTimeCard->View();
    const QModelIndex cell = w.Adodc1.index(0, w.Adodc1.ColumnIndex(QStringLiteral("TimeOut")));
    view->setCurrentIndex(cell);
    view->edit(cell);
    // The cast gives null both when no editor was opened and when the editor is another kind of
    // widget.
    auto* line = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_NE(line, nullptr);
    // Jane's punch of 9 March has no TimeOut. If an open punch stood in row 0, its empty text
    // would fit an editor of any width and the checks below would prove nothing.
    ASSERT_FALSE(line->text().isEmpty());
    // Nothing scrolled: the cursor travels the text's whole width from its first letter to its last.
    const auto cursorAt = [line](int position) {
        line->setCursorPosition(position);
        return line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    };
    const QRect start = cursorAt(0);
    const QRect end = cursorAt(static_cast<int>(line->text().size()));
    // A line edit scrolls to keep its cursor in view, so with a text wider than the editor the
    // cursor's travel would come out shorter than the text's own advance. One pixel is allowed for
    // rounding.
    EXPECT_NEAR(end.center().x() - start.center().x(), QFontMetrics(line->font()).horizontalAdvance(line->text()), 1)
        << line->text().toStdString();
    EXPECT_LE(end.right(), line->contentsRect().right());
}

INSTANTIATE_TEST_SUITE_P(GridFontSizes, CardColumnsTest, ::testing::Values(8, 16));

TEST_F(MainWindowScreenTest, ASelectionNeverResizesTheWindow)
{
    frmTimeClock& w = Open();
    w.show();
    // Taken after show(), so that whatever the first layout does to the size is not counted as a
    // change made by the selection.
    const QSize chosen = w.size();
    Select(w, 2);
    EXPECT_EQ(w.size(), chosen);
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));

    GridFontsAt(w, 16);
    // A second starting point: a change of font may resize the window, but the two selections
    // after it may not. Both employees are chosen again because the short and the long name ask
    // for different widths.
    const QSize afterFont = w.size();
    Select(w, 1);
    Select(w, 2);
    EXPECT_EQ(w.size(), afterFont);
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
}

TEST_F(MainWindowScreenTest, AWindowMadeSmallByThePersonStaysSmall)
{
    frmTimeClock& w = Open();
    w.show();
    w.resize(400, 300);
    Select(w, 2);
    // Lets layout work that the selection has queued run before the size is read; a late resize
    // would otherwise go unseen.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.size(), QSize(400, 300));
}

TEST_F(MainWindowScreenTest, AStoredSizeLargerThanTheScreenOpensWithinIt)
{
    // Both values are stored before Open(), because the window takes its placement when it is
    // started.
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("40000"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Height"), QStringLiteral("40000"));
    frmTimeClock& w = Open();
    w.show();
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
}

TEST_F(MainWindowScreenTest, PlacementRoundTripsTheFramePosition)
{
    // The four values are stored together, as the window stores them when it closes.
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Left"), QStringLiteral("1500"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Top"), QStringLiteral("750"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9450"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Height"), QStringLiteral("7320"));
    frmTimeClock& w = Open();
    w.show();
    // Left and Top are twips, 1440 to the inch. At 96 dots an inch a pixel is 15 twips, so 1500
    // and 750 become 100 and 50 pixels. The frame's corner is compared, title bar included, not
    // the corner of the client area.
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(widgets::ToPixels(1500, &w), widgets::ToPixels(750, &w)));
    w.close();
    // The position stored on closing has to be the one read on opening. If one side used the frame
    // and the other the client area, the window would move by the height of its title bar with
    // each run.
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Left")), QStringLiteral("1500"));
    EXPECT_EQ(Stored(QStringLiteral("frmTimeClock"), QStringLiteral("Top")), QStringLiteral("750"));
}

TEST_F(MainWindowScreenTest, ClosingTheMainWindowClosesThePreviewAndEndsTheProgram)
{
    frmTimeClock& w = Open();
    w.show();
    frmScrnPrint& page = w.Printing->ScrnPrint();
    page.ShowAsPage(&w);
    // Qt still calls a minimised window visible, so the page counts as open although nobody sees
    // it, and closing the clock has to close it too.
    page.showMinimized();
    ASSERT_TRUE(page.isVisible());
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(page.isVisible());
    // Two windows close, but the program's end is counted once.
    EXPECT_EQ(endings, 1);
}

TEST_F(MainWindowScreenTest, ThePreviewFitsTheScreenAndScrollsToTheWholePage)
{
    frmTimeClock& w = Open();
    w.show();
    frmScrnPrint& page = w.Printing->ScrnPrint();
    page.ShowAsPage(&w);
    EXPECT_TRUE(Available(w).contains(page.frameGeometry()));
    // What the title bar and the borders add to the height of the client area.
    const int frameHeight = page.frameGeometry().height() - page.geometry().height();
    // PageHeight is in twips and includes the frame, so the page widget and the frame together
    // make up the full height: twips times dots per inch, divided by 1440.
    EXPECT_EQ(page.Page()->height() + frameHeight, qRound(frmScrnPrint::PageHeight * page.logicalDpiY() / 1440.0));
    // The scroll checks need a page taller than its view; on a screen that holds the whole page
    // they would say nothing.
    ASSERT_GT(page.Page()->height(), page.viewport()->height()) << "the test screen holds the whole page";
    EXPECT_TRUE(page.verticalScrollBar()->isVisible());
    page.verticalScrollBar()->setValue(page.verticalScrollBar()->maximum());
    // QRect::bottom() is the last row inside the rectangle, so a page scrolled to its end has its
    // lower edge one pixel below that.
    EXPECT_EQ(page.Page()->mapTo(&page, QPoint(0, page.Page()->height())).y(), page.viewport()->geometry().bottom() + 1)
        << "the page's foot cannot be reached";
    page.close();
}

// Without room beside the clock the report page covers the card, so it is as wide as its lines,
// where the screen right of the list has the room; it keeps clear of the clock buttons, of the list
// or of the panel that runs the report with its close box, and of the menus.
TEST_F(MainWindowScreenTest, AReportPageWithoutRoomBesideTheClockShowsItsLinesWholeClearOfTheButtonsAndThePanel)
{
    frmTimeClock& w = Open();
    w.show();
    // As wide as the screen: no room beside the window.
    const QRect screen = Available(w);
    // Full width, with the lowest third of the screen left free: on a screen 900 high the clock
    // ends 300 above the bottom.
    w.setGeometry(screen.adjusted(0, 0, 0, -screen.height() / 3));
    QCoreApplication::processEvents();
    // A second round gives its turn to work that the first one queued.
    QCoreApplication::processEvents();
    frmScrnPrint& page = w.Printing->ScrnPrint();
    const int pageWidth = qRound(frmScrnPrint::PageWidth * page.logicalDpiX() / 1440.0);
    // Gives a control's rectangle in screen coordinates, since the page's frame, with which it is
    // compared, is given in those.
    const auto place = [](const QWidget* control) { return QRect(control->mapToGlobal(QPoint(0, 0)), control->size()); };
    // Shows the page, checks it against the controls it may not cover and closes it, so that the
    // next call places it afresh. The first argument only labels failures; closeBox is null while
    // the list is in the pane, as the list has none.
    const auto expectClear = [&](const char* road, QWidget* paneControl, QWidget* closeBox) {
        w.Printing->ShowScrnPrint();
        const QRect shown = page.frameGeometry();
        EXPECT_TRUE(screen.contains(shown)) << road;
        // The casts give the list a single element type, which the loop needs because the buttons
        // are not plain QWidget pointers.
        for (QWidget* control : {static_cast<QWidget*>(w.cmdTimeClock[0]), static_cast<QWidget*>(w.cmdTimeClock[1]),
                                 static_cast<QWidget*>(w.cmdTimeClock[2]), paneControl, closeBox}) {
            if (control) {
                EXPECT_FALSE(shown.intersects(place(control))) << road << ": over " << control->objectName().toStdString();
            }
        }
        // The menus stay in reach: the next report is chosen there.
        EXPECT_FALSE(shown.intersects(place(w.menuBar()))) << road;
        // The page's whole width in view, or as much as the screen right of what it keeps clear of
        // holds.
        EXPECT_TRUE(page.viewport()->width() >= page.Page()->width() || shown.right() == screen.right())
            << road << ": " << page.viewport()->width() << " of " << page.Page()->width() << " shown";
        // The page may be narrower than its lines only where the screen ends. With a page of 1200
        // pixels, a screen whose right edge is 1279 and a list ending at 299, at least 980 pixels
        // are asked for.
        EXPECT_GE(shown.width(), std::min(pageWidth, screen.right() - place(paneControl).right())) << road;
        EXPECT_GT(shown.width(), place(paneControl).width()) << road << ": no wider than the list";
        page.close();
    };
    expectClear("the list", w.grdEmployees, nullptr);
    {
        DialogScript quiet;
        w.mnuAdminProcessPayPeriod->trigger();
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The menu entry has to have put the report panel in the list's place; otherwise the second
    // call would measure against a panel that is not in the pane.
    ASSERT_EQ(w.SSSplitter1->PaneControl(0), w.RptPanel);
    expectClear("the pay-period panel", w.RptPanel, w.cmdRpts[1]);
}

// A report page whose window is a little narrower than the page (on a 1024-wide screen, the room
// right of the list) shows the whole width of its lines, the heading's date and time at the right
// edge included: drawn a little smaller, not cut at the right. A much narrower window keeps the
// page at its size and scrolls, as a page too small to read tells nothing.
TEST_F(MainWindowScreenTest, AReportPageALittleNarrowerThanItsWindowShowsItsLinesToTheRightEdge)
{
    frmTimeClock& w = Open();
    w.show();
    QCoreApplication::processEvents();
    frmScrnPrint& page = w.Printing->ScrnPrint();
    page.ShowAsPage();
    QCoreApplication::processEvents();
    const int pageWidth = page.Page()->width();
    // pageWidth was read at full size, and the two resizes below are worked out from it, so the
    // scale has to be 1 at this point.
    ASSERT_EQ(page.PageScale(), 1.0);
    // A twentieth of the page's width is taken off: a page of 816 pixels loses 40. That is little
    // enough to be made up by drawing the page smaller.
    page.resize(page.width() - pageWidth / 20, std::min(page.height(), 500));
    QCoreApplication::processEvents();
    EXPECT_GE(page.viewport()->width(), page.Page()->width()) << "scale " << page.PageScale();
    // A maximum of 0 means that there is nothing to scroll sideways.
    EXPECT_EQ(page.horizontalScrollBar()->maximum(), 0);
    // A line that ends at the content's right edge (11450 twips), as the heading's time does, ends
    // inside the view.
    const int lineEnd = qRound(11450 * page.logicalDpiX() / 1440.0 * page.PageScale());
    // At 96 dots an inch and a scale of 0.95, 11450 twips end at pixel 725, and that point, mapped
    // into the window, may not lie past the view's right edge.
    EXPECT_LE(page.Page()->mapTo(&page, QPoint(lineEnd, 0)).x(), page.viewport()->geometry().right());
    EXPECT_LT(page.PageScale(), 1.0);

    // Half of the unscaled width is too narrow for a readable page, so the scale goes back to 1
    // and the sideways scroll range comes back with it.
    page.resize(pageWidth / 2, page.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(page.PageScale(), 1.0);
    EXPECT_GT(page.horizontalScrollBar()->maximum(), 0);
    page.close();
}

TEST_F(MainWindowScreenTest, TheLoginBoxOpensOverTheCardNotOverTheStatusLine)
{
    // Started without NoAdminPassword, so the administrator menu entry asks for the login that
    // this test is about.
    frmTimeClock& w = Start(Staff);
    w.show();
    // A low window high on the screen: the screen's middle is at its status line.
    const QRect screen = Available(w);
    // On a screen of 1280 by 800 the window is 1024 wide and 430 high, so a box centred on the
    // screen, at 400, would cover the foot of the window.
    w.setGeometry(QRect(screen.topLeft(), QSize(screen.width() * 4 / 5, screen.height() / 2 + 30)));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QRect shown;
    DialogScript script;
    // The frame is read while the box is open, and reject() then lets trigger() return. shown is
    // declared before the script because the handler writes to it by reference.
    script.ExpectModal(QStringLiteral("Login"), [&shown](QDialog& dlg) {
        shown = dlg.frameGeometry();
        dlg.reject();
    });
    w.mnuAdminEmployee->trigger();
    ASSERT_FALSE(shown.isNull()) << "no login box";
    const QRect status(w.StatusBar1->mapToGlobal(QPoint(0, 0)), w.StatusBar1->size());
    const QRect card(w.grdTimeCard->mapToGlobal(QPoint(0, 0)), w.grdTimeCard->size());
    const QRect list(w.grdEmployees->mapToGlobal(QPoint(0, 0)), w.grdEmployees->size());
    EXPECT_FALSE(shown.intersects(status)) << "over the status line";
    EXPECT_FALSE(shown.intersects(list)) << "over the list";
    // Only the centre has to lie on the card, since the box may be larger than the card in this
    // low window.
    EXPECT_TRUE(card.contains(shown.center()));
    EXPECT_TRUE(screen.contains(shown));
}

TEST_F(MainWindowScreenTest, OnlyTheLastNameClickedIsHighlighted)
{
    frmTimeClock& w = Open();
    w.show();
    Select(w, 1);
    Select(w, 2);
    // Two clicks one after the other have to leave one selected row, and the check after it makes
    // sure that it is the second one.
    const QModelIndexList chosen = w.grdEmployees->View()->selectionModel()->selectedRows();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(EmployeeIdOf(w.ListRs.Value(chosen.first().row(), ListColEmployeeId)), 2);
}

TEST_F(MainWindowScreenTest, AManualThatCannotBeOpenedIsNamedWithItsFullPath)
{
    frmTimeClock& w = Open();
    // Stands in for the desktop's opener: no viewer starts, and the failure comes each time.
    w.OpenUrl = [](const QUrl&) { return false; };
    DialogScript script;
    auto box = script.ExpectMsgBox(QStringLiteral("Tempolark Manual"), dialogs::Ok);
    w.mnuHelpContents->trigger();
    EXPECT_TRUE(box.Text().contains(QDir::toNativeSeparators(QFileInfo(p.HelpFile).absoluteFilePath())))
        << box.Text().toStdString();
    // The text check alone would also pass for a relative HelpFile, as it makes the path absolute
    // itself.
    EXPECT_TRUE(QFileInfo(p.HelpFile).isAbsolute());
}

TEST_F(MainWindowScreenTest, TheEmployeeEditorsButtonsClick)
{
    frmTimeClock& w = Open();
    w.mnuSoundOn->setChecked(true);
    {
        DialogScript quiet;
        w.mnuAdminEmployee->trigger();
    }
    // Forgets what was played while the editor opened, so that the last sound can come from the
    // button alone.
    Player().Clear();
    w.cmdEmpAdmin[0]->click();
    EXPECT_EQ(Player().Last(), SoundResourceNumber(p.ClickSound));
}

TEST_F(MainWindowScreenTest, TheCalendarLegendShowsItsWholeCaptions)
{
    frmTimeClock& w = Open();
    w.show();
    {
        DialogScript quiet;
        // With the employee editor open, Adodc1 holds employees instead of punches, which is why
        // the rows below are searched by EmployeeId and have a LastName column.
        w.mnuAdminEmployee->trigger();
        // The longest first name gives the longest legend.
        for (int row = 0; row < w.Adodc1.rowCount(); ++row) {
            if (w.Adodc1.Value(row, QStringLiteral("EmployeeId")).toLongLong() == 2)
                w.grdTimeCard->View()->setCurrentIndex(w.Adodc1.index(row, w.Adodc1.ColumnIndex(QStringLiteral("LastName"))));
        }
    }
    QCoreApplication::processEvents();
    // Makes sure that the legend has taken over the long first name; with Jane's the captions
    // would be shorter and the widths below no real test.
    ASSERT_TRUE(w.panEmpAdmin->lblEmpAdmin[6]->text().startsWith(QStringLiteral("Bartholomew")));
    // The part of the panel that its parents do not cut off, in the panel's own coordinates; the
    // legend and its labels are mapped to the same origin.
    const QRect shown = w.panEmpAdmin->visibleRegion().boundingRect();
    QGroupBox* legend = w.panEmpAdmin->CalendarLedgen;
    EXPECT_TRUE(shown.contains(QRect(legend->mapTo(w.panEmpAdmin, QPoint(0, 0)), legend->size()))) << "the legend is cut by the pane";
    for (int i : {6, 8}) {
        QLabel* label = w.panEmpAdmin->lblEmpAdmin[static_cast<std::size_t>(i)];
        // A label cuts a text that is too long without any sign, so the text's advance is compared
        // with the room inside the label.
        EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
            << label->text().toStdString();
        const QRect onPanel(label->mapTo(w.panEmpAdmin, QPoint(0, 0)), label->size());
        EXPECT_TRUE(shown.contains(onPanel)) << label->text().toStdString() << " is cut by the pane";
        const QRect inLegend(label->mapTo(w.panEmpAdmin->CalendarLedgen, QPoint(0, 0)), label->size());
        EXPECT_TRUE(w.panEmpAdmin->CalendarLedgen->rect().contains(inLegend)) << label->text().toStdString();
    }
}

} // namespace
