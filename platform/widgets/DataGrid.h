#pragma once

#include "platform/widgets/OnePress.h"

#include <QColor>
#include <QFont>
#include <QFrame>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <utility>

class QAbstractItemModel;
class QLabel;
class QModelIndex;
class QMouseEvent;
class QTableView;

namespace widgets {

// The behaviour switches of a data grid, under the names the program gives them.
struct GridSwitches {
    bool AllowUpdate = true;
    bool AllowAddNew = false;
    bool AllowDelete = false;
    bool RecordSelectors = true;      // the row marker column at the left
    bool AllowRowSelect = true;       // whole rows can be selected
    bool AlternatingRowStyle = false; // odd and even rows take their own styles
    int MultiSelect = 0;              // 0 one row; 1 and 2 a click takes its row alone, Ctrl adds or removes one, Shift a range
    bool AllowColMove = true;
    bool AllowColSelect = true;
    bool AllowArrows = true;
    int CellTips = 0;          // 0 none; otherwise text that does not fit is shown as a tip
    int CellTipsDelay = 1000;  // milliseconds before a cell tip shows
    int DefColWidth = 0;       // twips; 0 lets the grid size its columns
    bool EmptyRows = false;    // blank rows drawn below the last record
    bool ExtendRightColumn = false;
    int MarqueeStyle = 6;      // how the current cell is marked
    int TabAction = 0;         // 0 Tab leaves the grid, 1 moves within a row, 2 through every cell
    bool WrapCellPointer = false;
};

// A data grid: a caption bar over a table view of a model, with the program's switches, fonts,
// row styles and row height (in twips). Column settings stay when the model is reset.
class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);

    QTableView* View() const { return view_; }

    // The model whose rows the grid shows; it is not owned. No column is frozen until
    // SetFrozenHeadings names them again.
    void SetDataSource(QAbstractItemModel* model);
    QAbstractItemModel* DataSource() const { return source_; }
    // Shows no rows, keeping the data source, until the next SetDataSource or Rebind.
    void ClearDisplay();
    bool IsDisplayCleared() const;
    void Rebind();

    // The whole caption; where the bar is narrower, it shows the caption's beginning and an
    // ellipsis, the whole caption in its tip.
    QString Caption() const { return captionText_; }
    void SetCaption(const QString& caption);
    // A kept caption bar shows, one line high, even while the caption is empty: a grid whose
    // caption comes and goes then never moves its rows up and down.
    void SetCaptionBarKept(bool kept);

    const GridSwitches& Switches() const { return switches_; }
    void SetSwitches(const GridSwitches& switches);

    QFont CaptionFont() const { return captionFont_; }
    void SetCaptionFont(const QFont& font);
    QFont HeadFont() const { return headFont_; }
    void SetHeadFont(const QFont& font);
    QFont OddRowFont() const { return oddFont_; }
    void SetOddRowFont(const QFont& font);
    QFont EvenRowFont() const { return evenFont_; }
    void SetEvenRowFont(const QFont& font);
    QColor OddRowBackColor() const { return oddBack_; }
    void SetOddRowBackColor(const QColor& color);
    QColor EvenRowBackColor() const { return evenBack_; }
    void SetEvenRowBackColor(const QColor& color);
    QColor ForeColor() const { return fore_; }
    void SetForeColor(const QColor& color);

    // Height of every row in twips, as set (not rounded); the screen shows whole pixels.
    double RowHeight() const { return rowHeight_; }
    void SetRowHeight(double twips);

    bool ColumnHeadersVisible() const;
    void SetColumnHeadersVisible(bool visible);
    bool IsColumnHidden(int column) const { return hidden_.contains(column); }
    void SetColumnHidden(int column, bool hidden);
    // Cells of a button column are drawn as push buttons showing the cell text; pressing one
    // raises ButtonClick. A press within the double-click interval of the one before on the same
    // button does not act, nor one made before rows a press replaced could be read, whatever
    // events the window system makes of it (a press, a double click).
    bool IsButtonColumn(int column) const { return buttons_.contains(column); }
    void SetButtonColumn(int column, bool on);
    // The text a button cell shows, in the grid's font: the cell's text where the button holds
    // it, else its beginning and an ellipsis, the whole text then being the cell's tip.
    QString ButtonText(int row, int column) const;
    // How a button's text too wide for it is shortened: given the text, the texts of the buttons
    // above and below it (empty at the ends), a measure of a text and the room. Unset, the text
    // keeps its beginning and ends in an ellipsis.
    using ButtonShortener = std::function<QString(const QString& text, const QString& above, const QString& below,
                                                  const std::function<int(const QString&)>& width, int room)>;
    void SetButtonShortener(ButtonShortener shortener);
    const ButtonShortener& Shortener() const { return shortener_; }

    // Makes every shown column as wide as its heading and its widest cell, with room for the cell
    // editor's frame; with ExtendRightColumn the last shown column also takes the width left over.
    // A last column of buttons takes exactly the width left over.
    // Runs by itself once the rows, the fonts, the shown columns or the grid's width have changed:
    // all the changes of one pass of the event loop are fitted once, so filling n rows cell by cell
    // measures the rows once, not n times. A view that has just filled the grid calls it to have the
    // widths at once; that also stands for the fit that was waiting.
    void FitColumns();
    // For columns whose texts have known forms (times, figures, a few names): the widest text each
    // holds, by the column's heading. The fit measures these texts and the rows around the view
    // only, so a card of thousands of rows is fitted in the time of a screenful. Empty (the
    // default): the fit measures up to a thousand rows of every column.
    void SetWidestTexts(const QHash<QString, QString>& widestByHeading);
    // The width the grid needs to show the columns named in `widestByHeading` side by side without
    // scrolling sideways, each fitted to its heading and its widest text, with the row markers, a
    // vertical scroll bar and the frames. Hidden columns count as shown.
    int WidthToShow(const QHash<QString, QString>& widestByHeading) const;
    // Lets the rows step down from their font, a point at a time to `points` at least, while the
    // columns whose widest texts are known (or the least button texts) do not stand whole in the grid's width: on a narrow
    // screen at a large font every column shows, none cut behind a scroll bar. The headings keep
    // their font, and the widths asked for (`WidthToShow`) are those of the rows' own font. 0 (the
    // default): the rows keep their font whatever the width.
    void SetLeastRowFontSize(double points);
    // For a grid whose only shown column is the button column `column`: the least text each of its
    // buttons must show whole (a name shortened no further than it may be). With a least row font
    // size set, the rows step down while the grid's width cannot show each of them.
    void SetLeastButtonTexts(int column, const QStringList& texts);
    // How many times the columns have been fitted since the grid was made.
    int FitCount() const { return fits_; }
    // Runs the fit that the changes of this pass of the event loop are waiting for, now.
    void FitIfWaiting();
    // The width the grid needs to show its shown columns at the widths they were last fitted to,
    // with the row markers, a vertical scroll bar and the frames; measures nothing.
    int FittedWidth() const;

    // The leading shown columns whose headings are named here stay in view at the left while the
    // table is scrolled sideways, so a row is known by them whichever columns show. They are drawn
    // then by a second view over the table that only shows: a press there scrolls the table back
    // to its start and is the table's own press on the same cell, so it is chosen and edited as
    // any cell is. Sideways the table then scrolls so the first column right of them stands whole.
    void SetFrozenHeadings(const QStringList& headings);
    // The view over the table that shows the frozen columns; hidden while the table is not
    // scrolled sideways, where the table shows them itself.
    QTableView* FrozenView() const { return frozen_; }

signals:
    void ButtonClick(int row, int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A press on a button cell: false when it is not to act (DataGrid.cpp says when).
    bool TakeButtonPress(const QMouseEvent& press, const QModelIndex& index);
    // Holds the mouse events of a press on a button cell that is not to act, the press to the release.
    bool HoldButtonPress(const QEvent& event);
    // A button's press acts: ButtonClick, and the moment the rows stand again when it replaced them.
    void ActOnButton(const QMouseEvent& release, int row, int column);
    void CountRowsReplaced();
    void ApplyColumns();
    void ShowCaptionBar();
    void ApplyRowLook();
    // Asks for a fit at the next pass of the event loop, unless one is waiting already.
    void ScheduleFit();
    // Asks for the widths measured last to be spread again over the view's new width.
    void ScheduleSpread();
    void PostWaitingFit();
    // Sets the columns to the widths measured last, the last column taking what is left.
    void SpreadColumns();
    // The width one column needs for its heading and a cell of `cells` pixels of text, as the fit
    // makes it.
    int ColumnNeed(int column, int cells, const QFont& body) const;
    // The width of a cell showing `text` in the body font `body`, as the item view draws it.
    int CellWidth(const QString& text, const QFont& body) const;
    // The columns named in `widestByHeading`, side by side, fitted with the rows in `body`.
    int ColumnsNeed(const QHash<QString, QString>& widestByHeading, const QFont& body) const;
    // The width the button column needs to show each least button text whole in `body`, with a
    // vertical scroll bar and the frames.
    int LeastButtonsNeed(const QFont& body) const;
    // The rows' font the grid's width leaves room for: their own, or one stepped down from it.
    QFont FittingRowFont() const;
    void RunWaitingFit();
    // What the grid takes beside its columns with its rows in `body`: row markers, a vertical
    // scroll bar, the frames.
    int Surround(const QFont& body) const;
    // The row markers' width drawn in `font`: at least that of `number`, and that of the numbers
    // the header measures; 0 when hidden.
    int MarkersWidth(const QFont& font, const QString& number) const;
    int ScrollBarAndFrames() const;

    // Shows as much of the caption as the bar holds.
    void ShowCaptionText();

    // The frozen columns, by their logical index, and the width they take.
    QList<int> FrozenColumns() const;
    // Each frozen column and the width the frozen view gives it.
    QList<std::pair<int, int>> FrozenWidths() const;
    int FrozenWidth() const;
    // Gives the frozen view the table's model, selection, looks and widths, and shows it where
    // it stands over the table while the table is scrolled sideways.
    void PlaceFrozen();
    // A sideways scroll stops where the first column right of the frozen ones stands whole.
    void SnapSideways(int value);
    // A current cell under the frozen view is brought out from under it.
    void KeepCurrentInView(const QModelIndex& current);
    // Hands a press on the frozen view to the table's same cell.
    bool PassToTable(QEvent* event);
    // With frozen columns, a column the view's right edge cuts is covered, heading and cells: a
    // wage cut to "$1" or a heading cut to its first letters reads as something else.
    void CoverCutColumn();

    QLabel* caption_ = nullptr;
    QString captionText_;
    bool captionBarKept_ = false;
    QTableView* view_ = nullptr;
    QAbstractItemModel* source_ = nullptr;
    GridSwitches switches_;
    QFont captionFont_;
    QFont headFont_;
    QFont oddFont_;
    QFont evenFont_;
    QColor oddBack_{Qt::white};
    QColor evenBack_{Qt::white};
    QColor fore_{Qt::black};
    double rowHeight_ = 0;
    QSet<int> hidden_;
    QSet<int> buttons_;
    ButtonShortener shortener_;
    // The width each shown column needs, as the last fitting measured it.
    QHash<int, int> needed_;
    QHash<QString, QString> widest_;
    double leastRowPoints_ = 0;
    int leastButtonColumn_ = -1;
    QStringList leastButtonTexts_;
    // The width the rows' own font needs where they are drawn stepped down; 0 otherwise.
    int ownFontWidth_ = 0;
    bool fitWaiting_ = false;
    bool spreadWaiting_ = false;
    bool fitPosted_ = false;
    int fits_ = 0;
    QTableView* frozen_ = nullptr;
    QWidget* cutCover_ = nullptr;
    QStringList frozenHeadings_;
    int sideways_ = 0;
    bool snapping_ = false;
    QObject* watchedSelection_ = nullptr;
    // The button press taken last, by its cell and its place in the view, and when.
    std::pair<int, int> lastCell_{-1, -1};
    QPoint lastPoint_{-1000000, -1000000};
    PressInterval lastPress_;
    // How many times the rows shown were replaced, and when a button's press last replaced them.
    quint64 rowsReplaced_ = 0;
    ChangeShown rowsShown_;
    bool holdingPress_ = false;
};

} // namespace widgets
