#include "MainWindowTest.h"

#include "platform/widgets/DataGrid.h"
#include "platform/widgets/PaneHost.h"
#include "platform/widgets/ScreenFit.h"
#include "platform/widgets/Twips.h"
#include "timeclock/window/PwPanel.h"
#include "timeclock/window/RptPanel.h"
#include "timeclock/window/YtdRptPan.h"
#include "timeclock/window/panEmpAdmin.h"
#include "timeclock/clock/EmployeeList.h"
#include "timeclock/window/Placement.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QApplication>
#include <QMouseEvent>
#include <QSplitter>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// Today is Monday 9 March 2026 (MainWindowTest's clock). Jane's card holds afternoon times and a
// vacation day, so every column of the card has something to show.
const QString Staff = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) VALUES (1, 'Doe', 'Jane', 'Q', 20);"
    "INSERT INTO TimeClock (TrxId, EmployeeId, SessionType, TimeIn, TimeOut, Hours, Posted) VALUES "
    "(1, 1, 'HoursWorked', '2026-03-04 08:00:00', '2026-03-04 12:58:58', 4.98, 0),"
    "(2, 1, 'HolidayHours', '2026-03-05 00:00:01', '2026-03-05 08:00:01', 8, 0),"
    "(3, 1, 'HoursWorked', '2026-03-09 12:58:58', NULL, NULL, 0);");

class FirstSizeTest : public MainWindowTest {
protected:
    frmTimeClock& Open()
    {
        frmTimeClock& w = Start(NoAdminPassword + Staff);
        w.show();
        QCoreApplication::processEvents();
        return w;
    }

    static void SelectJane(frmTimeClock& w)
    {
        const int row = ListRowOf(w, 1);
        ASSERT_GE(row, 0);
        w.grdEmployees_ButtonClick(row, ListColName);
        QCoreApplication::processEvents();
        ASSERT_EQ(w.SelectedEmployeeId(), 1);
    }

    // Every shown column of the card lies within the card's view: nothing to scroll sideways to.
    static bool CardShowsEveryColumn(frmTimeClock& w)
    {
        const QTableView* view = w.grdTimeCard->View();
        return view->horizontalScrollBar()->maximum() == 0
            && view->horizontalHeader()->length() <= view->viewport()->width();
    }

    static bool WeekLineShowsWhole(frmTimeClock& w)
    {
        const QLabel* msg = w.StatusBar1->Panel(QStringLiteral("Msg"));
        return !msg->text().isEmpty() && msg->contentsRect().width() >= QFontMetrics(msg->font()).horizontalAdvance(msg->text());
    }

    static QRect Available(const QWidget& w) { return w.screen()->availableGeometry(); }

    // Both grid fonts at one size, as the font menu entries store them.
    static void GridFontsAt(frmTimeClock& w, int size)
    {
        DialogScript script;
        script.ExpectFont(QStringLiteral("Select Grid Title Font"), QFont(QStringLiteral("Arial Black"), size + 2));
        script.ExpectFont(QStringLiteral("Select Grid Body Font"), QFont(QStringLiteral("Arial"), size));
        w.mnuSelGrdTitleFont->trigger();
        w.mnuSelGridBodyFont->trigger();
        QCoreApplication::processEvents();
    }

    static void StoredGridFontsAt(int size)
    {
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontName"), QStringLiteral("Arial Black"));
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontSize"), QString::number(size + 2));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFont"), QStringLiteral("Arial"));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFontSize"), QString::number(size));
    }
};

TEST_F(FirstSizeTest, WithoutAStoredSizeTheCardAndTheWeekLineShowWhole)
{
    frmTimeClock& w = Open();
    EXPECT_GT(w.width(), widgets::ToPixels(WindowPlacement::DefaultWidth, &w));
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
    SelectJane(w);
    EXPECT_TRUE(CardShowsEveryColumn(w));
    EXPECT_TRUE(WeekLineShowsWhole(w)) << Msg(w).toStdString();
}

TEST_F(FirstSizeTest, AStoredSizeStaysAsSet)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9450"));
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Height"), QStringLiteral("7320"));
    frmTimeClock& w = Open();
    SelectJane(w);
    EXPECT_EQ(w.size(), QSize(widgets::ToPixels(9450, &w), widgets::ToPixels(7320, &w)));
}

TEST_F(FirstSizeTest, AGrownGridFontWidensTheWindowWithinTheScreen)
{
    Setting(QStringLiteral("frmTimeClock"), QStringLiteral("Width"), QStringLiteral("9450"));
    frmTimeClock& w = Open();
    const int chosen = w.width();
    GridFontsAt(w, 12);
    EXPECT_GT(w.width(), chosen);
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
    const int wider = w.width();
    SelectJane(w);
    EXPECT_TRUE(CardShowsEveryColumn(w) || w.frameGeometry().width() == Available(w).width());

    // A smaller font never narrows the window the larger one widened.
    GridFontsAt(w, 8);
    EXPECT_GE(w.width(), wider);
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
}

TEST_F(FirstSizeTest, TheLargestGridFontOnAFirstStartTakesTheScreensWidthAtMost)
{
    StoredGridFontsAt(16);
    frmTimeClock& w = Open();
    const QRect available = Available(w);
    EXPECT_TRUE(available.contains(w.frameGeometry()));
    SelectJane(w);
    // Either the card shows whole, or the window is already as wide as the screen lets it be.
    EXPECT_TRUE(CardShowsEveryColumn(w) || w.frameGeometry().width() == available.width())
        << w.frameGeometry().width() << " of " << available.width();
}

TEST_F(FirstSizeTest, AtTheLargestGridFontTheWeekLineShowsEveryFigure)
{
    StoredGridFontsAt(16);
    frmTimeClock& w = Open();
    SelectJane(w);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QLabel* msg = w.StatusBar1->Panel(QStringLiteral("Msg"));
    ASSERT_FALSE(msg->text().isEmpty());
    // On one line where it fits; else on as many as it takes, every one of them shown whole.
    const QStringList lines = widgets::WrappedLines(msg->text(), msg->fontMetrics(), msg->contentsRect().width());
    for (const QString& line : lines)
        EXPECT_LE(msg->fontMetrics().horizontalAdvance(line), msg->contentsRect().width()) << line.toStdString();
    EXPECT_GE(msg->contentsRect().height(), static_cast<int>(lines.size()) * msg->fontMetrics().height()) << Msg(w).toStdString();
    EXPECT_TRUE(Available(w).contains(w.frameGeometry()));
}

// Names as a business of many has them: long, accented, shared last names; the longest is not
// the first in the list.
const QString LongNames = QStringLiteral(
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) VALUES "
    "(11, 'Alexander', 'Angelica', 'M', 15), (12, 'Alexander', 'Anthony', 'J', 15),"
    "(13, 'Østergaard', 'Søren', 'P', 15), (14, 'Wolfeschlegel-Steinhausen', 'Maximilian', 'Q', 15),"
    "(15, 'Lee', 'Jo', NULL, 15);");

// The names of the list that its buttons do not show whole: shortened to fit their button, or cut
// where the column reaches past the list's edge.
QStringList CutNames(frmTimeClock& w)
{
    QStringList cut;
    const QTableView& view = *w.grdEmployees->View();
    for (int row = 0; row < w.ListRs.RowCount(); ++row) {
        if (w.grdEmployees->ButtonText(row, ListColName) != w.ListRs.Value(row, ListColName) || view.horizontalScrollBar()->maximum() > 0)
            cut << w.ListRs.Value(row, ListColName);
    }
    return cut;
}

// The names shortened otherwise than by putting an ellipsis where letters give way: every piece
// shown stands in the whole name, in its order, and the name's beginning is kept.
QStringList UnreadableNames(frmTimeClock& w)
{
    QStringList unreadable;
    for (int row = 0; row < w.ListRs.RowCount(); ++row) {
        const QString whole = w.ListRs.Value(row, ListColName);
        const QString shown = w.grdEmployees->ButtonText(row, ListColName);
        if (shown == whole)
            continue;
        const QStringList pieces = shown.split(QChar(0x2026));
        bool readable = pieces.size() > 1 && !pieces.first().isEmpty() && whole.startsWith(pieces.first());
        qsizetype from = 0;
        for (const QString& piece : pieces) {
            const qsizetype at = whole.indexOf(piece, from);
            readable = readable && at >= 0;
            from = at + piece.size();
        }
        if (!readable)
            unreadable << whole;
    }
    return unreadable;
}

// The card has room to spare beside its columns: the list could have been wider.
bool CardHasRoomToSpare(frmTimeClock& w)
{
    const QTableView* view = w.grdTimeCard->View();
    return view->viewport()->width() > view->horizontalHeader()->length() + 8;
}

class ListWidthTest : public FirstSizeTest {
protected:
    frmTimeClock& OpenWith(const QString& staff)
    {
        frmTimeClock& w = Start(NoAdminPassword + Staff + staff);
        w.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return w;
    }

    // Closes the window as the person does and starts the program again on the same database and
    // settings.
    frmTimeClock& Restart(frmTimeClock& w)
    {
        EXPECT_TRUE(w.close());
        p.MainWindow.reset();
        {
            DialogScript quiet;
            EXPECT_EQ(Main(p), StartResult::Running);
        }
        auto& again = static_cast<frmTimeClock&>(*p.MainWindow);
        again.EndProgram = [] {};
        again.show();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return again;
    }

    // Drags the handle between the list and the card by `dx` pixels with the mouse.
    static void DragSplitter(frmTimeClock& w, int dx)
    {
        QSplitterHandle* handle = nullptr;
        for (QSplitter* s : w.SSSplitter1->findChildren<QSplitter*>()) {
            if (s->orientation() == Qt::Horizontal && s->indexOf(w.grdEmployees->parentWidget()) == 0)
                handle = s->handle(1);
        }
        ASSERT_NE(handle, nullptr);
        const QPoint middle = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, middle);
        QMouseEvent move(QEvent::MouseMove, QPointF(middle + QPoint(dx, 0)), handle->mapToGlobal(QPointF(middle + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, middle + QPoint(dx, 0));
        QCoreApplication::processEvents();
    }

    static int ListWidth(frmTimeClock& w) { return w.SSSplitter1->LeftWidth(); }
};

TEST_F(ListWidthTest, TheListOpensWideEnoughForTheWidestName)
{
    frmTimeClock& w = OpenWith(LongNames);
    // A screen too small for both gives the card its columns first; the names then show their
    // beginnings.
    EXPECT_TRUE(CutNames(w).isEmpty() || !CardHasRoomToSpare(w)) << CutNames(w).join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(UnreadableNames(w), QStringList());
    // Within its share: the card still shows every column.
    SelectJane(w);
    const QTableView* view = w.grdTimeCard->View();
    EXPECT_TRUE(CardShowsEveryColumn(w) || w.frameGeometry().width() == Available(w).width())
        << "list " << ListWidth(w) << " card " << w.grdTimeCard->width() << " header " << view->horizontalHeader()->length()
        << " viewport " << view->viewport()->width() << " window " << w.width();
    EXPECT_LE(ListWidth(w), w.SSSplitter1->ColumnsWidth() / 2);
}

TEST_F(ListWidthTest, NamesStayWholeAfterAGridFontChangeAndARestart)
{
    frmTimeClock& w = OpenWith(LongNames);
    GridFontsAt(w, 12);
    EXPECT_TRUE(CutNames(w).isEmpty() || !CardHasRoomToSpare(w)) << "after the font change";
    EXPECT_EQ(UnreadableNames(w), QStringList()) << "after the font change";
    frmTimeClock& again = Restart(w);
    EXPECT_EQ(again.grdEmployees->View()->font().pointSize(), 12);
    EXPECT_TRUE(CutNames(again).isEmpty() || !CardHasRoomToSpare(again)) << "after the restart";
    EXPECT_EQ(UnreadableNames(again), QStringList()) << "after the restart";
}

TEST_F(ListWidthTest, AThousandEmployeesAreListedWhole)
{
    QString many = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 1099) "
                                  "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) "
                                  "SELECT i, printf('Castellanos-Rodr%03d', i), 'Alejandra', 'B', 15 FROM n;");
    frmTimeClock& w = OpenWith(LongNames + many);
    ASSERT_GE(w.ListRs.RowCount(), 1000);
    EXPECT_TRUE(CutNames(w).isEmpty() || !CardHasRoomToSpare(w));
    EXPECT_EQ(UnreadableNames(w), QStringList());
}

TEST_F(ListWidthTest, AtTheLargestGridFontTheCardShowsEveryColumnAndNoNameIsCut)
{
    StoredGridFontsAt(16);
    frmTimeClock& w = OpenWith(LongNames);
    SelectJane(w);
    // The card keeps its columns; the list has what is left, and a name too long for it shows its
    // beginning and an ellipsis.
    // The design's width, or the widest panel that takes the list's place, whichever is wider.
    int panels = widgets::ToPixels(2820, &w);
    for (const QWidget* panel : std::initializer_list<const QWidget*>{w.panEmpAdmin, w.pnlOvtMethod, w.RptPanel, w.YtdRptPan, w.PwPanel})
        panels = std::max(panels, panel->minimumSizeHint().width());
    const int least = std::min(panels, w.SSSplitter1->ColumnsWidth() / 4);
    // A screen too small for the card at this font leaves the list no more than its least width.
    EXPECT_TRUE(CardShowsEveryColumn(w) || (w.frameGeometry().width() == Available(w).width() && ListWidth(w) == least))
        << "list " << ListWidth(w) << " of " << w.SSSplitter1->ColumnsWidth();
    EXPECT_GE(ListWidth(w), least);
    // The buttons end at the list's edge, so a name too long for them is shortened inside them.
    const QTableView* list = w.grdEmployees->View();
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    EXPECT_LE(list->columnWidth(ListColName), list->viewport()->width());
}

TEST_F(ListWidthTest, ASplitterPositionThePersonSetStaysAsSet)
{
    frmTimeClock& w = OpenWith(LongNames);
    const int fitted = ListWidth(w);
    DragSplitter(w, -60);
    const int chosen = ListWidth(w);
    ASSERT_LT(chosen, fitted) << "the drag did not move the splitter";

    // Refilled, in another font, in a wider window: the list keeps the person's width.
    w.mnuAdminWhosPunchedIn->trigger();
    w.mnuAdminWhosPunchedIn->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(ListWidth(w), chosen);
    GridFontsAt(w, 12);
    EXPECT_EQ(ListWidth(w), chosen);
    w.resize(w.width() - 40, w.height());
    QCoreApplication::processEvents();
    EXPECT_EQ(ListWidth(w), chosen);
}

// The grid fonts the font dialog offers a business: Arial and the wider "Sans Serif", at 10 and 16.
struct OfferedFont {
    const char* face;
    int size;
};

void PrintTo(const OfferedFont& f, std::ostream* os)
{
    *os << f.face << " " << f.size;
}

std::string OfferedFontName(const ::testing::TestParamInfo<OfferedFont>& info)
{
    return std::string(info.param.face[0] == 'A' ? "Arial" : "SansSerif") + std::to_string(info.param.size);
}

// A business of a thousand whose longest first names are long (Jean-Baptiste, Konstantinos), under
// long last names shared by many.
const QString LongFirstNames = QStringLiteral(
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
    "INSERT INTO Employees (EmployeeId, LastName, FirstName, MI, Wage) "
    "SELECT 100 + i, CASE i % 5 WHEN 0 THEN 'Abernathy-Llewellyn' WHEN 1 THEN 'Alexandropoulos' WHEN 2 THEN 'Castellanos-Rodríguez' "
    "WHEN 3 THEN 'Wolfeschlegel-Steinhausen' ELSE 'Ó Súilleabháin' END, "
    "CASE i % 4 WHEN 0 THEN 'Jean-Baptiste' WHEN 1 THEN 'Konstantinos' WHEN 2 THEN 'Alexandra' ELSE 'Bartholomew' END, "
    "char(65 + i % 26), 15 FROM n;");

// The names of the list whose first name and initial do not show whole, or that keep fewer than
// three letters of their last name.
QStringList FirstNamesCut(frmTimeClock& w)
{
    QStringList cut;
    for (int row = 0; row < w.ListRs.RowCount(); ++row) {
        const QString whole = w.ListRs.Value(row, ListColName);
        const QString shown = w.grdEmployees->ButtonText(row, ListColName);
        const qsizetype comma = whole.indexOf(QStringLiteral(", "));
        if (comma < 0 || shown == whole)
            continue;
        const qsizetype shownComma = shown.indexOf(QStringLiteral(", "));
        const QString last = shownComma < 0 ? QString() : shown.left(shownComma);
        if (!shown.endsWith(whole.mid(comma)) || last.size() - last.count(QChar(0x2026)) < std::min<qsizetype>(3, comma))
            cut << whole + QStringLiteral(" as ") + shown;
    }
    return cut;
}

class OfferedFontTest : public ListWidthTest, public ::testing::WithParamInterface<OfferedFont> {
protected:
    static void StoreFont(const OfferedFont& f)
    {
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontName"), QStringLiteral("Arial Black"));
        Setting(QStringLiteral("Fonts"), QStringLiteral("TitleFontSize"), QString::number(f.size + 2));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFont"), QString::fromLatin1(f.face));
        Setting(QStringLiteral("Fonts"), QStringLiteral("sGridFontSize"), QString::number(f.size));
    }

    // Both grid fonts chosen in the font dialog, as the person chooses them.
    static void ChooseFont(frmTimeClock& w, const OfferedFont& f)
    {
        DialogScript script;
        script.ExpectFont(QStringLiteral("Select Grid Title Font"), QFont(QStringLiteral("Arial Black"), f.size + 2));
        script.ExpectFont(QStringLiteral("Select Grid Body Font"), QFont(QString::fromLatin1(f.face), f.size));
        ChooseFromMenu(w, w.mnuAdmin, w.mnuSelGrdTitleFont);
        ChooseFromMenu(w, w.mnuAdmin, w.mnuSelGridBodyFont);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Where the window, the list and each clock button stand.
    static QList<QRect> Layout(frmTimeClock& w)
    {
        QList<QRect> places{w.frameGeometry(), QRect(0, 0, ListWidth(w), 0)};
        for (QPushButton* b : w.cmdTimeClock)
            places << QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
        return places;
    }

    static std::string Said(const QList<QRect>& places)
    {
        std::string said;
        for (const QRect& r : places)
            said += std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" + std::to_string(r.height()) + "; ";
        return said;
    }
};

// On a fresh start at every offered grid font and after a live change to it, every name of a
// thousand shows its first name and initial whole and some of its last name.
TEST_P(OfferedFontTest, EveryFirstNameShowsWholeFromAStartAndAfterALiveChange)
{
    StoreFont(GetParam());
    frmTimeClock& w = OpenWith(LongFirstNames);
    ASSERT_GT(w.ListRs.RowCount(), 1000);
    EXPECT_EQ(FirstNamesCut(w).mid(0, 5).join(QStringLiteral("; ")).toStdString(), "") << "from a start; list " << ListWidth(w);
    EXPECT_EQ(UnreadableNames(w), QStringList());

    StoreFont({"Arial", 10});
    frmTimeClock& again = Restart(w);
    ChooseFont(again, GetParam());
    EXPECT_EQ(FirstNamesCut(again).mid(0, 5).join(QStringLiteral("; ")).toStdString(), "") << "after a live change; list " << ListWidth(again);
    EXPECT_EQ(UnreadableNames(again), QStringList());
}

// A grid font chosen lays the window out as a start at that font does: the window, the list and the
// clock buttons stand where a restart puts them.
TEST_P(OfferedFontTest, AFontChosenLaysOutAsARestartAtThatFont)
{
    StoreFont({"Arial", 10});
    frmTimeClock& w = OpenWith(LongFirstNames);
    ChooseFont(w, GetParam());
    const QList<QRect> chosen = Layout(w);
    frmTimeClock& again = Restart(w);
    EXPECT_EQ(Said(Layout(again)), Said(chosen));
}

INSTANTIATE_TEST_SUITE_P(EveryOfferedFont, OfferedFontTest,
                         ::testing::Values(OfferedFont{"Arial", 10}, OfferedFont{"Arial", 16}, OfferedFont{"Sans Serif", 10},
                                           OfferedFont{"Sans Serif", 16}),
                         OfferedFontName);

} // namespace
