#include "platform/widgets/DataGrid.h"

#include "platform/widgets/OnePress.h"
#include "platform/widgets/Twips.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCache>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace widgets {
namespace {

// Draws each cell of its column as a push button and reports a press on it.
class ButtonDelegate : public QStyledItemDelegate {
public:
    using Act = std::function<void(const QMouseEvent& release, int row, int column)>;

    ButtonDelegate(DataGrid* grid, Act act)
        : QStyledItemDelegate(grid)
        , grid_(grid)
        , act_(std::move(act))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        if (button.rect.isEmpty())
            return;
        button.text = index.data(Qt::DisplayRole).toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        if (index == pressed_)
            button.state |= QStyle::State_Sunken;
        button.palette = ButtonPalette(option.palette);
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QFont& font = option.font;
        button.text = ShownText(option, button, style, index);
        button.fontMetrics = option.fontMetrics;
        const qreal ratio = painter->device()->devicePixelRatioF();
        // A list is repainted whole at every refill and scroll, with the same names on the same
        // faces: each button is drawn once and then copied.
        const QString key = QStringLiteral("%1|%2x%3|%4|%5|%6|%7|")
                                .arg(quintptr(style))
                                .arg(button.rect.width())
                                .arg(button.rect.height())
                                .arg(int(button.state))
                                .arg(button.palette.cacheKey())
                                .arg(font.key())
                                .arg(ratio)
            + button.text;
        const QPixmap* face = faces_.object(key);
        if (!face) {
            auto drawn = std::make_unique<QPixmap>(button.rect.size() * ratio);
            drawn->setDevicePixelRatio(ratio);
            drawn->fill(Qt::transparent);
            QPainter p(drawn.get());
            p.setFont(font);
            QStyleOptionButton atOrigin = button;
            atOrigin.rect.moveTo(0, 0);
            style->drawControl(QStyle::CE_PushButton, &atOrigin, &p, w);
            p.end();
            face = drawn.get();
            const int cost = std::max(1, button.rect.width() * button.rect.height());
            if (!faces_.insert(key, drawn.release(), cost))
                face = nullptr;
        }
        if (face) {
            painter->drawPixmap(button.rect.topLeft(), *face);
            return;
        }
        painter->save();
        painter->setFont(font);
        style->drawControl(QStyle::CE_PushButton, &button, painter, w);
        painter->restore();
    }

    // The size of the push button drawn for the text: cheaper to measure than an item's text
    // layout, and what the cell must hold.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionButton button;
        button.text = index.data(Qt::DisplayRole).toString();
        button.fontMetrics = option.fontMetrics;
        const QWidget* w = option.widget;
        QStyle* style = w ? w->style() : QApplication::style();
        const QSize text(TextWidth(option, button.text), option.fontMetrics.height());
        // The button stands one pixel inside the cell on every side.
        return style->sizeFromContents(QStyle::CT_PushButton, &button, text, w) + QSize(2, 2);
    }

    // The grid has held the presses that are not to act (DataGrid::TakeButtonPress); a press that
    // reaches a button pushes it, and its release there acts.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                pressed_ = index;
            return false;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool hit = mouse->button() == Qt::LeftButton && pressed_ == index
                && option.rect.contains(mouse->position().toPoint());
            pressed_ = QPersistentModelIndex();
            if (hit)
                act_(*mouse, index.row(), index.column());
            return hit;
        }
        return false;
    }

    // The width of a cell whose button shows `text` whole in `font`.
    int CellWidthFor(const QTableView& view, const QString& text, const QFont& font) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.font = font;
        option.fontMetrics = QFontMetrics(option.font);
        option.widget = &view;
        // The button's contents stand inside its frame by the same margins whatever its width.
        constexpr int Probe = 400;
        QStyleOptionButton button;
        button.rect = QRect(0, 0, Probe, option.fontMetrics.height() * 2);
        button.fontMetrics = option.fontMetrics;
        const int frame = Probe - view.style()->subElementRect(QStyle::SE_PushButtonContents, &button, &view).width();
        // As ShownText measures its room: four pixels inside the contents, the button one inside the cell.
        return TextWidth(option, text) + 4 + frame + 2;
    }

    // The text the cell's button shows, in a cell of the view.
    QString TextIn(const QTableView& view, const QModelIndex& index) const
    {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        option.font = view.font();
        option.fontMetrics = QFontMetrics(option.font);
        option.rect = view.visualRect(index);
        option.widget = &view;
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = index.data(Qt::DisplayRole).toString();
        button.fontMetrics = option.fontMetrics;
        return ShownText(option, button, view.style(), index);
    }

    // A name the button cannot hold is shown by its beginning, which is how people look a name up,
    // with the whole name in the tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const auto* table = qobject_cast<const QTableView*>(view);
        const QString whole = index.data(Qt::DisplayRole).toString();
        if (table && TextIn(*table, index) != whole) {
            QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
            return true;
        }
        QToolTip::hideText();
        return false;
    }

private:
    // The button's text in the grid's font where it fits, else its beginning and an ellipsis: a name
    // drawn in a smaller size, or cut at both ends, is not read at a glance.
    QString ShownText(const QStyleOptionViewItem& option, const QStyleOptionButton& button, const QStyle* style,
                      const QModelIndex& index) const
    {
        const int room = style->subElementRect(QStyle::SE_PushButtonContents, &button, option.widget).width() - 4;
        if (room <= 0 || TextWidth(option, button.text) <= room)
            return button.text;
        if (!grid_->Shortener())
            return option.fontMetrics.elidedText(button.text, Qt::ElideRight, room);
        auto neighbour = [&](int row) {
            return row >= 0 && row < index.model()->rowCount() ? index.model()->index(row, index.column()).data().toString() : QString();
        };
        return grid_->Shortener()(button.text, neighbour(index.row() - 1), neighbour(index.row() + 1),
                                  [&](const QString& text) { return option.fontMetrics.horizontalAdvance(text); }, room);
    }

    // The grid's text colour names the buttons too (the punched-in list is blue). The palette is
    // derived once per palette of the grid: the style keeps the drawn button faces by the palette's
    // identity, and a palette changed for every cell would draw every face anew.
    const QPalette& ButtonPalette(const QPalette& grid) const
    {
        if (!gridPalette_ || gridPalette_->cacheKey() != grid.cacheKey()) {
            gridPalette_ = grid;
            buttonPalette_ = grid;
            buttonPalette_.setColor(QPalette::ButtonText, grid.color(QPalette::Text));
        }
        return buttonPalette_;
    }

    // Every refill of a list measures the same names again in the same font; each is shaped once.
    int TextWidth(const QStyleOptionViewItem& option, const QString& text) const
    {
        if (widthsFont_ != option.font) {
            widthsFont_ = option.font;
            widths_.clear();
        }
        if (const auto known = widths_.constFind(text); known != widths_.cend())
            return *known;
        const int width = option.fontMetrics.horizontalAdvance(text);
        widths_.insert(text, width);
        return width;
    }

    DataGrid* grid_;
    Act act_;
    QPersistentModelIndex pressed_;
    mutable QFont widthsFont_;
    mutable QHash<QString, int> widths_;
    mutable std::optional<QPalette> gridPalette_;
    mutable QPalette buttonPalette_;
    // Drawn buttons by what they show, at most about eight megabytes of them.
    mutable QCache<QString, QPixmap> faces_{2 * 1024 * 1024};
};

// Draws the frozen view's cells as the table draws them; it opens no editor, as the table alone
// edits its cells.
class FrozenPainter : public QStyledItemDelegate {
public:
    FrozenPainter(QTableView* table, QObject* parent)
        : QStyledItemDelegate(parent)
        , table_(table)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (QAbstractItemDelegate* drawn = table_->itemDelegateForIndex(index); drawn && drawn != this)
            drawn->paint(painter, option, index);
        else
            QStyledItemDelegate::paint(painter, option, index);
    }

    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

    // A name the frozen column shows shortened is read whole in the tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        if (event->type() != QEvent::ToolTip || !view)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString whole = index.data(Qt::DisplayRole).toString();
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        if (option.fontMetrics.horizontalAdvance(whole) > option.rect.width() - margins) {
            QToolTip::showText(event->globalPos(), whole, view->viewport(), option.rect);
            return true;
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }

    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&, const QModelIndex&) override
    {
        return false;
    }

private:
    QTableView* table_;
};

} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::StyledPanel);
    caption_ = new QLabel(this);
    caption_->setAlignment(Qt::AlignCenter);
    caption_->setFrameShape(QFrame::Panel);
    caption_->setFrameShadow(QFrame::Raised);
    caption_->setObjectName(QStringLiteral("Caption"));
    caption_->hide();
    view_ = new QTableView(this);
    view_->setWordWrap(false);
    // Sideways a column shows whole or not at all: a column scrolled half out shows the blank end of
    // its left-aligned texts under a heading cut to its last letters, and the names look gone.
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(caption_);
    layout->addWidget(view_, 1);
    // A long caption is cut rather than holding the grid, and with it the window, wide.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    caption_->setMinimumWidth(1);
    view_->viewport()->installEventFilter(this);
    caption_->installEventFilter(this);

    frozen_ = new QTableView(view_);
    frozen_->setObjectName(QStringLiteral("FrozenColumns"));
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setWordWrap(false);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setStretchLastSection(false);
    frozen_->horizontalHeader()->setSectionsClickable(false);
    frozen_->horizontalHeader()->setSectionsMovable(false);
    frozen_->setItemDelegate(new FrozenPainter(view_, frozen_));
    frozen_->viewport()->installEventFilter(this);
    frozen_->hide();
    // Its columns take exactly the widths given them, however narrow, and it never scrolls
    // sideways: a current cell it scrolled to would push the first names' first letters out of it.
    frozen_->horizontalHeader()->setMinimumSectionSize(0);
    connect(frozen_->horizontalScrollBar(), &QScrollBar::valueChanged, frozen_->horizontalScrollBar(), [this](int value) {
        if (value != 0)
            frozen_->horizontalScrollBar()->setValue(0);
    });
    cutCover_ = new QWidget(view_);
    cutCover_->setObjectName(QStringLiteral("CutColumnCover"));
    cutCover_->setAutoFillBackground(true);
    cutCover_->hide();
    connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, view_->verticalScrollBar(), &QScrollBar::setValue);
    connect(view_->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DataGrid::SnapSideways);
    connect(view_->horizontalScrollBar(), &QScrollBar::rangeChanged, this, &DataGrid::PlaceFrozen);
    connect(view_->horizontalHeader(), &QHeaderView::sectionResized, this, &DataGrid::PlaceFrozen);
    connect(view_->horizontalHeader(), &QHeaderView::sectionMoved, this, &DataGrid::PlaceFrozen);

    captionFont_ = headFont_ = oddFont_ = evenFont_ = font();
    SetSwitches(switches_);
}

void DataGrid::SetDataSource(QAbstractItemModel* model)
{
    // Rows given anew are other rows, read their own way.
    frozenHeadings_.clear();
    leastButtonColumn_ = -1;
    leastButtonTexts_.clear();
    if (source_ != model) {
        if (source_)
            disconnect(source_, nullptr, this, nullptr);
        source_ = model;
        if (source_) {
            // A reset loses the view's per-column state, so it is put back from ours.
            connect(source_, &QAbstractItemModel::modelReset, this, &DataGrid::ApplyColumns);
            connect(source_, &QAbstractItemModel::modelReset, this, &DataGrid::CountRowsReplaced);
            connect(source_, &QAbstractItemModel::rowsInserted, this, &DataGrid::CountRowsReplaced);
            connect(source_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::CountRowsReplaced);
            connect(source_, &QAbstractItemModel::columnsInserted, this, &DataGrid::ApplyColumns);
            connect(source_, &QAbstractItemModel::rowsInserted, this, &DataGrid::ScheduleFit);
            connect(source_, &QAbstractItemModel::rowsRemoved, this, &DataGrid::ScheduleFit);
            connect(source_, &QAbstractItemModel::dataChanged, this, &DataGrid::ScheduleFit);
            connect(source_, &QObject::destroyed, this, [this] {
                source_ = nullptr;
                view_->setModel(nullptr);
            });
        }
    }
    Rebind();
}

void DataGrid::ClearDisplay()
{
    if (view_->model())
        CountRowsReplaced();
    view_->setModel(nullptr);
    PlaceFrozen();
}

bool DataGrid::IsDisplayCleared() const
{
    return view_->model() == nullptr;
}

void DataGrid::Rebind()
{
    if (view_->model() != source_) {
        view_->setModel(source_);
        CountRowsReplaced();
    }
    ApplyColumns();
    SetSwitches(switches_);
    PlaceFrozen();
}

void DataGrid::SetCaption(const QString& caption)
{
    captionText_ = caption;
    ShowCaptionText();
    ShowCaptionBar();
}

void DataGrid::ShowCaptionText()
{
    // A caption cut at both ends (a centred text wider than its bar) loses a long name's beginning.
    const int room = caption_->contentsRect().width() - 2 * caption_->margin() - 2;
    const QFontMetrics metrics(caption_->font());
    const bool whole = room <= 0 || metrics.horizontalAdvance(captionText_) <= room;
    caption_->setText(whole ? captionText_ : metrics.elidedText(captionText_, Qt::ElideRight, room));
    caption_->setToolTip(whole ? QString() : captionText_);
}

void DataGrid::SetCaptionBarKept(bool kept)
{
    captionBarKept_ = kept;
    ShowCaptionBar();
}

void DataGrid::ShowCaptionBar()
{
    caption_->setVisible(captionBarKept_ || !captionText_.isEmpty());
    // An empty bar stands one line of its font high, as a captioned one does, so the rows under it
    // stay where they were.
    caption_->setMinimumHeight(captionBarKept_ ? QFontMetrics(caption_->font()).height() + 2 * caption_->frameWidth() : 0);
}

void DataGrid::SetSwitches(const GridSwitches& s)
{
    switches_ = s;
    view_->setEditTriggers(s.AllowUpdate ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                               | QAbstractItemView::AnyKeyPressed
                                         : QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->setVisible(s.RecordSelectors);
    view_->setSelectionBehavior(s.AllowRowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // A plain click highlights its row alone, so the row highlighted is the row the cell pointer
    // is on; rows are added or removed with Ctrl (and, with 2, ranges taken with Shift).
    switch (s.MultiSelect) {
    case 1:
    case 2: view_->setSelectionMode(QAbstractItemView::ExtendedSelection); break;
    default: view_->setSelectionMode(QAbstractItemView::SingleSelection); break;
    }
    view_->horizontalHeader()->setSectionsMovable(s.AllowColMove);
    view_->horizontalHeader()->setSectionsClickable(s.AllowColSelect);
    view_->setTabKeyNavigation(s.TabAction != 0);
    // The grid widens the last column itself: a stretched section would be cut to the room left,
    // however wide its text.
    view_->horizontalHeader()->setStretchLastSection(false);
    if (s.DefColWidth > 0)
        view_->horizontalHeader()->setDefaultSectionSize(ToPixels(s.DefColWidth, this));
    ApplyRowLook();
}

void DataGrid::SetCaptionFont(const QFont& font)
{
    captionFont_ = font;
    caption_->setFont(font);
    ShowCaptionBar();
}

void DataGrid::SetHeadFont(const QFont& font)
{
    headFont_ = font;
    view_->horizontalHeader()->setFont(font);
    ScheduleFit();
}

void DataGrid::SetOddRowFont(const QFont& font)
{
    oddFont_ = font;
    ApplyRowLook();
}

void DataGrid::SetEvenRowFont(const QFont& font)
{
    evenFont_ = font;
    ApplyRowLook();
}

void DataGrid::SetOddRowBackColor(const QColor& color)
{
    oddBack_ = color;
    ApplyRowLook();
}

void DataGrid::SetEvenRowBackColor(const QColor& color)
{
    evenBack_ = color;
    ApplyRowLook();
}

void DataGrid::SetForeColor(const QColor& color)
{
    fore_ = color;
    ApplyRowLook();
}

void DataGrid::ApplyRowLook()
{
    // The view draws all rows in one font; the even rows' font stands for both, as the program
    // always gives the two styles the same one.
    view_->setFont(evenFont_);
    QPalette pal = view_->palette();
    pal.setColor(QPalette::Base, evenBack_);
    pal.setColor(QPalette::AlternateBase, switches_.AlternatingRowStyle ? oddBack_ : evenBack_);
    pal.setColor(QPalette::Text, fore_);
    view_->setPalette(pal);
    view_->setAlternatingRowColors(switches_.AlternatingRowStyle);
    ScheduleFit();
}

void DataGrid::SetRowHeight(double twips)
{
    rowHeight_ = twips;
    QHeaderView* rows = view_->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(std::max(1, ToPixels(twips, this)));
}

bool DataGrid::ColumnHeadersVisible() const
{
    return !view_->horizontalHeader()->isHidden();
}

void DataGrid::SetColumnHeadersVisible(bool visible)
{
    view_->horizontalHeader()->setVisible(visible);
    // A column is as wide as its heading where headings show.
    ScheduleFit();
}

void DataGrid::SetColumnHidden(int column, bool hidden)
{
    if (hidden)
        hidden_.insert(column);
    else
        hidden_.remove(column);
    view_->setColumnHidden(column, hidden);
    ScheduleFit();
}

void DataGrid::SetButtonColumn(int column, bool on)
{
    if (on) {
        buttons_.insert(column);
        if (!view_->itemDelegateForColumn(column))
            view_->setItemDelegateForColumn(
                column, new ButtonDelegate(this, [this](const QMouseEvent& release, int row, int c) { ActOnButton(release, row, c); }));
    } else {
        buttons_.remove(column);
        if (QAbstractItemDelegate* d = view_->itemDelegateForColumn(column)) {
            view_->setItemDelegateForColumn(column, nullptr);
            d->deleteLater();
        }
    }
    // A button needs more room than the same text in a plain cell.
    ScheduleFit();
}

void DataGrid::ApplyColumns()
{
    const int columns = view_->model() ? view_->model()->columnCount() : 0;
    for (int c = 0; c < columns; ++c)
        view_->setColumnHidden(c, hidden_.contains(c));
    ScheduleFit();
}

void DataGrid::ScheduleFit()
{
    fitWaiting_ = true;
    PostWaitingFit();
}

void DataGrid::ScheduleSpread()
{
    spreadWaiting_ = true;
    PostWaitingFit();
}

void DataGrid::PostWaitingFit()
{
    if (fitPosted_)
        return;
    fitPosted_ = true;
    QMetaObject::invokeMethod(this, &DataGrid::RunWaitingFit, Qt::QueuedConnection);
}

void DataGrid::RunWaitingFit()
{
    fitPosted_ = false;
    if (fitWaiting_)
        FitColumns();
    else if (spreadWaiting_)
        SpreadColumns();
}

void DataGrid::FitColumns()
{
    fitWaiting_ = false;
    ++fits_;
    if (const QFont rows = FittingRowFont(); view_->font() != rows)
        view_->setFont(rows);
    const QAbstractItemModel* model = view_->model();
    needed_.clear();
    ownFontWidth_ = 0;
    if (!model)
        return;
    if (view_->font() != evenFont_ && leastButtonColumn_ >= 0 && !view_->isColumnHidden(leastButtonColumn_)) {
        if (const auto* delegate = dynamic_cast<const ButtonDelegate*>(view_->itemDelegateForColumn(leastButtonColumn_))) {
            int cells = 0;
            for (int row = 0; row < model->rowCount(); ++row)
                cells = std::max(cells, delegate->CellWidthFor(*view_, model->index(row, leastButtonColumn_).data().toString(), evenFont_));
            ownFontWidth_ = cells + Surround(evenFont_);
        }
    }
    QHeaderView* head = view_->horizontalHeader();
    // Qt measures the rows in view first, then those around them, up to this many. A list whose
    // widest texts are not known is measured whole: a long name far below the view must not be
    // cut when it is scrolled to.
    head->setResizeContentsPrecision(widest_.isEmpty() ? -1 : 100);
    for (int c = 0; c < model->columnCount(); ++c) {
        if (view_->isColumnHidden(c))
            continue;
        int cells = model->rowCount() > 0 ? static_cast<const QAbstractItemView*>(view_)->sizeHintForColumn(c) : -1;
        // A column that knows its widest text keeps its width with no rows too: the card of an
        // employee without rows stands as wide as the one with, and the first punch moves nothing.
        const auto widest = widest_.constFind(model->headerData(c, Qt::Horizontal).toString());
        if (widest != widest_.cend())
            cells = std::max(cells, CellWidth(*widest, view_->font()));
        needed_.insert(c, ColumnNeed(c, cells, view_->font()));
    }
    SpreadColumns();
}

void DataGrid::SpreadColumns()
{
    spreadWaiting_ = false;
    int last = -1;
    for (auto it = needed_.cbegin(); it != needed_.cend(); ++it)
        last = std::max(last, it.key());
    int used = 0;
    for (auto it = needed_.cbegin(); it != needed_.cend(); ++it) {
        if (it.key() != last)
            used += it.value();
    }
    QHeaderView* head = view_->horizontalHeader();
    for (auto it = needed_.cbegin(); it != needed_.cend(); ++it) {
        int width = it.value();
        if (it.key() == last && switches_.ExtendRightColumn)
            width = std::max(width, view_->viewport()->width() - used);
        // A last column of buttons ends at the view's edge: a button reaching past it would have its
        // caption cut there, where a button that fits draws a caption too long for it smaller.
        if (it.key() == last && buttons_.contains(last) && view_->viewport()->width() > used)
            width = view_->viewport()->width() - used;
        head->resizeSection(it.key(), width);
    }
    // Scrolled to its end, a table wider than its view stands with its last column against the right
    // edge. That column takes the width that makes the first column then in view start at the left
    // edge, whole, as every other step of the scroll bar shows it.
    // Frozen columns stay at the left edge: the first column right of them starts whole there.
    const int frozen = FrozenWidth();
    const int shown = view_->viewport()->width();
    const int over = head->length() - shown;
    int lastShown = -1;
    for (int visual = head->count() - 1; visual >= 0 && lastShown < 0; --visual) {
        if (!head->isSectionHidden(head->logicalIndex(visual)))
            lastShown = head->logicalIndex(visual);
    }
    if (shown <= 0 || over <= 0 || lastShown < 0)
        return;
    int start = head->length();
    for (int visual = 0; visual < head->count(); ++visual) {
        const int logical = head->logicalIndex(visual);
        if (!head->isSectionHidden(logical) && head->sectionPosition(logical) >= over + frozen)
            start = std::min(start, head->sectionPosition(logical));
    }
    head->resizeSection(lastShown, head->sectionSize(lastShown) + start - frozen - over);
}

void DataGrid::SetFrozenHeadings(const QStringList& headings)
{
    frozenHeadings_ = headings;
    ScheduleSpread();
    PlaceFrozen();
}

QList<int> DataGrid::FrozenColumns() const
{
    QList<int> columns;
    const QAbstractItemModel* model = view_->model();
    if (!model || frozenHeadings_.isEmpty())
        return columns;
    const QHeaderView* head = view_->horizontalHeader();
    for (int visual = 0; visual < head->count(); ++visual) {
        const int logical = head->logicalIndex(visual);
        if (head->isSectionHidden(logical))
            continue;
        if (!frozenHeadings_.contains(model->headerData(logical, Qt::Horizontal).toString()))
            break;
        columns.append(logical);
    }
    return columns;
}

QList<std::pair<int, int>> DataGrid::FrozenWidths() const
{
    QList<std::pair<int, int>> widths;
    const QHeaderView* head = view_->horizontalHeader();
    const QList<int> columns = FrozenColumns();
    int whole = 0;
    for (const int column : columns)
        whole += head->sectionSize(column);
    // Right of the frozen columns stays room for the widest other column, so every column can be
    // seen whole beside them; where the frozen columns would not leave it, each is shown narrower
    // by its share, its text ending in an ellipsis.
    int widestOther = 0;
    for (int c = 0; c < head->count(); ++c) {
        if (!head->isSectionHidden(c) && !columns.contains(c))
            widestOther = std::max(widestOther, needed_.value(c, head->sectionSize(c)));
    }
    const int room = std::max(0, view_->viewport()->width() - widestOther);
    for (const int column : columns) {
        const int size = head->sectionSize(column);
        widths.append({column, whole <= room ? size : size * room / whole});
    }
    return widths;
}

int DataGrid::FrozenWidth() const
{
    int width = 0;
    for (const auto& [column, size] : FrozenWidths())
        width += size;
    return width;
}

void DataGrid::PlaceFrozen()
{
    const QList<int> columns = FrozenColumns();
    const auto mode = columns.isEmpty() ? QAbstractItemView::ScrollPerItem : QAbstractItemView::ScrollPerPixel;
    if (view_->horizontalScrollMode() != mode)
        view_->setHorizontalScrollMode(mode);
    QAbstractItemModel* model = view_->model();
    if (frozen_->model() != model)
        frozen_->setModel(model);
    if (view_->selectionModel() && frozen_->selectionModel() != view_->selectionModel())
        frozen_->setSelectionModel(view_->selectionModel());
    if (watchedSelection_ != view_->selectionModel()) {
        if (watchedSelection_)
            disconnect(watchedSelection_, nullptr, this, nullptr);
        watchedSelection_ = view_->selectionModel();
        if (watchedSelection_)
            connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataGrid::KeepCurrentInView);
    }
    CoverCutColumn();
    if (columns.isEmpty() || view_->horizontalScrollBar()->value() <= 0) {
        frozen_->hide();
        return;
    }
    const QHeaderView* head = view_->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c)
        frozen_->setColumnHidden(c, !columns.contains(c));
    int width = 0;
    for (const auto& [column, size] : FrozenWidths()) {
        frozen_->setColumnWidth(column, size);
        width += size;
    }
    frozen_->setFont(view_->font());
    frozen_->setPalette(view_->palette());
    frozen_->setAlternatingRowColors(view_->alternatingRowColors());
    frozen_->setSelectionBehavior(view_->selectionBehavior());
    frozen_->setSelectionMode(view_->selectionMode());
    frozen_->setShowGrid(view_->showGrid());
    frozen_->setVerticalScrollMode(view_->verticalScrollMode());
    frozen_->horizontalHeader()->setFont(head->font());
    frozen_->horizontalHeader()->setVisible(!head->isHidden());
    frozen_->horizontalHeader()->setFixedHeight(head->height());
    QHeaderView* rows = frozen_->verticalHeader();
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(view_->verticalHeader()->defaultSectionSize());
    const QRect shownRows = view_->viewport()->geometry();
    const int top = head->isHidden() ? shownRows.top() : head->geometry().top();
    frozen_->setGeometry(shownRows.left(), top, width, shownRows.bottom() + 1 - top);
    frozen_->show();
    frozen_->raise();
    // Its rows are in step once it has the height that decides how far they scroll.
    frozen_->verticalScrollBar()->setValue(view_->verticalScrollBar()->value());
}

void DataGrid::CoverCutColumn()
{
    const QHeaderView* head = view_->horizontalHeader();
    const int shown = view_->viewport()->width();
    int wholeUntil = -1;
    bool cut = false;
    if (view_->model() && !FrozenColumns().isEmpty()) {
        for (int visual = 0; visual < head->count(); ++visual) {
            const int logical = head->logicalIndex(visual);
            if (head->isSectionHidden(logical) || head->sectionSize(logical) <= 0)
                continue;
            const int left = head->sectionViewportPosition(logical);
            const int right = left + head->sectionSize(logical);
            if (right <= 0 || left >= shown)
                continue;
            if (right <= shown)
                wholeUntil = std::max(wholeUntil, right);
            else
                cut = true;
        }
    }
    // A view too narrow for even one whole column keeps what it shows.
    if (!cut || wholeUntil <= 0) {
        cutCover_->hide();
        return;
    }
    const QRect rows = view_->viewport()->geometry();
    const int top = head->isHidden() ? rows.top() : head->geometry().top();
    QPalette blank = cutCover_->palette();
    blank.setColor(QPalette::Window, view_->palette().color(QPalette::Base));
    cutCover_->setPalette(blank);
    cutCover_->setGeometry(rows.left() + wholeUntil, top, rows.right() + 1 - (rows.left() + wholeUntil), rows.bottom() + 1 - top);
    cutCover_->show();
    cutCover_->raise();
}

void DataGrid::SnapSideways(int value)
{
    const int frozen = FrozenWidth();
    if (snapping_ || frozen <= 0) {
        sideways_ = value;
        PlaceFrozen();
        return;
    }
    QScrollBar* bar = view_->horizontalScrollBar();
    // The offsets at which a column starts right at the frozen columns' edge, the start and the end.
    QList<int> stops{0, bar->maximum()};
    const QHeaderView* head = view_->horizontalHeader();
    for (int c = 0; c < head->count(); ++c) {
        const int at = head->sectionPosition(c) - frozen;
        if (!head->isSectionHidden(c) && at > 0 && at < bar->maximum())
            stops.append(at);
    }
    std::sort(stops.begin(), stops.end());
    int target = value;
    if (!stops.contains(value)) {
        if (value > sideways_)
            target = *std::lower_bound(stops.cbegin(), stops.cend(), value);
        else
            target = *(std::upper_bound(stops.cbegin(), stops.cend(), value) - 1);
    }
    sideways_ = target;
    if (target != value) {
        snapping_ = true;
        bar->setValue(target);
        snapping_ = false;
    }
    PlaceFrozen();
}

void DataGrid::KeepCurrentInView(const QModelIndex& current)
{
    const QList<int> columns = FrozenColumns();
    QScrollBar* bar = view_->horizontalScrollBar();
    if (columns.isEmpty() || !current.isValid() || bar->value() <= 0)
        return;
    // A frozen cell is the table's own at the start, where it is edited in place.
    if (columns.contains(current.column())) {
        bar->setValue(0);
        return;
    }
    const QHeaderView* head = view_->horizontalHeader();
    const int frozen = FrozenWidth();
    if (head->sectionViewportPosition(current.column()) < frozen)
        bar->setValue(head->sectionPosition(current.column()) - frozen);
}

bool DataGrid::PassToTable(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        break;
    case QEvent::Wheel:
        QCoreApplication::sendEvent(view_->viewport(), event);
        return true;
    default:
        return false;
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    // The pointer merely passing over the names is the frozen view's own: its tips.
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton)
        return false;
    const QPointF global = mouse->globalPosition();
    // At the start the table shows the frozen columns where the frozen view showed them.
    if (event->type() != QEvent::MouseMove)
        view_->horizontalScrollBar()->setValue(0);
    const QPointF at = view_->viewport()->mapFromGlobal(global);
    QMouseEvent passed(mouse->type(), at, at, global, mouse->button(), mouse->buttons(), mouse->modifiers(),
                       mouse->source(), mouse->pointingDevice());
    passed.setTimestamp(mouse->timestamp());
    QCoreApplication::sendEvent(view_->viewport(), &passed);
    return true;
}

void DataGrid::SetButtonShortener(ButtonShortener shortener)
{
    shortener_ = std::move(shortener);
    view_->viewport()->update();
}

QString DataGrid::ButtonText(int row, int column) const
{
    const auto* delegate = dynamic_cast<const ButtonDelegate*>(view_->itemDelegateForColumn(column));
    const QAbstractItemModel* model = view_->model();
    if (!model)
        return {};
    const QModelIndex index = model->index(row, column);
    return delegate ? delegate->TextIn(*view_, index) : index.data(Qt::DisplayRole).toString();
}

void DataGrid::SetLeastButtonTexts(int column, const QStringList& texts)
{
    leastButtonColumn_ = column;
    leastButtonTexts_ = texts;
    ScheduleFit();
}

int DataGrid::LeastButtonsNeed(const QFont& body) const
{
    const auto* delegate = dynamic_cast<const ButtonDelegate*>(view_->itemDelegateForColumn(leastButtonColumn_));
    int cells = 0;
    for (const QString& text : leastButtonTexts_)
        cells = std::max(cells, delegate ? delegate->CellWidthFor(*view_, text, body) : CellWidth(text, body));
    return cells + Surround(body);
}

void DataGrid::FitIfWaiting()
{
    if (fitWaiting_)
        FitColumns();
}

int DataGrid::FittedWidth() const
{
    // Rows stepped down for a narrow grid ask for the width their own font needs, so the room
    // given them is never decided by the size they were stepped down to.
    if (ownFontWidth_ > 0)
        return ownFontWidth_;
    int width = 0;
    for (auto it = needed_.cbegin(); it != needed_.cend(); ++it)
        width += it.value();
    return width + Surround(view_->font());
}

int DataGrid::Surround(const QFont& body) const
{
    int width = 0;
    if (const QHeaderView* markers = view_->verticalHeader(); !markers->isHidden()) {
        // The row markers number the rows in the rows' font: room for a thousand of them, so a
        // grid measured while empty still has the room once it is filled.
        const int drawn = markers->font() == body ? markers->sizeHint().width() : 0;
        width += std::max(drawn, MarkersWidth(body, QStringLiteral("8888")));
    }
    return width + ScrollBarAndFrames();
}

int DataGrid::MarkersWidth(const QFont& font, const QString& number) const
{
    const QHeaderView* markers = view_->verticalHeader();
    if (markers->isHidden())
        return 0;
    QStyleOptionHeader option;
    option.initFrom(markers);
    option.orientation = Qt::Vertical;
    // The header measures its sections in bold, the look of the current row's marker.
    QFont bold = font;
    bold.setBold(true);
    option.fontMetrics = QFontMetrics(bold);
    const auto measured = [&](const QString& text) {
        option.text = text;
        return markers->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), markers).width();
    };
    int width = measured(number);
    // The header is as wide as the widest of its first and last hundred numbers as drawn, which
    // may be a pixel wider than the same count of eights where the face kerns or rounds them.
    const QAbstractItemModel* model = view_->model();
    const int rows = model ? model->rowCount() : 0;
    const int first = std::min(rows, 100);
    const auto widen = [&](int row) { width = std::max(width, measured(model->headerData(row, Qt::Vertical).toString())); };
    for (int row = 0; row < first; ++row)
        widen(row);
    for (int row = std::max(first, rows - 100); row < rows; ++row)
        widen(row);
    return width;
}

int DataGrid::ScrollBarAndFrames() const
{
    return view_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_->verticalScrollBar()) + 2 * view_->frameWidth()
        + 2 * frameWidth();
}

int DataGrid::ColumnNeed(int column, int cells, const QFont& body) const
{
    const QHeaderView* head = view_->horizontalHeader();
    int heading = 0;
    if (!head->isHidden()) {
        // A hidden section has no size hint of its own; measured as the header measures a shown
        // one, a column needs the same room hidden or shown, so the card measured while one of
        // its columns is hidden is not too narrow once it shows.
        struct Header : QHeaderView {
            using QHeaderView::sectionSizeFromContents;
        };
        constexpr auto sizeFromContents = &Header::sectionSizeFromContents;
        heading = (head->*sizeFromContents)(column).width();
    }
    // The cell editor draws its text inside a frame and margins of its own, wider than the cell's,
    // and a cursor after it; measured as the line editor measures itself, no wider, so a card at a
    // large grid font still shows every column beside the list.
    QStyleOptionFrame frame;
    frame.initFrom(view_);
    frame.lineWidth = view_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, view_);
    const int lineHeight = QFontMetrics(body).height();
    constexpr int LineEditMargins = 2 * 2;
    constexpr int Cursor = 2;
    const int editorFrame = view_->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(0, lineHeight), view_).width()
        + LineEditMargins + Cursor;
    const int margins = CellWidth(QString(), body);
    const int editorRoom = std::max(0, editorFrame - margins);
    return std::max({heading, cells >= 0 ? cells + editorRoom : 0, head->minimumSectionSize()});
}

int DataGrid::CellWidth(const QString& text, const QFont& body) const
{
    // The focus frame's margins on both sides of the text, and the grid line.
    const int margins = 2 * (view_->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view_) + 1) + 1;
    // Laid out as the item view lays it out: the fractional width, rounded up.
    return static_cast<int>(std::ceil(QFontMetricsF(body).horizontalAdvance(text))) + margins;
}

void DataGrid::SetWidestTexts(const QHash<QString, QString>& widestByHeading)
{
    widest_ = widestByHeading;
    ScheduleFit();
}

int DataGrid::WidthToShow(const QHash<QString, QString>& widestByHeading) const
{
    return ColumnsNeed(widestByHeading, evenFont_) + Surround(evenFont_);
}

int DataGrid::ColumnsNeed(const QHash<QString, QString>& widestByHeading, const QFont& body) const
{
    const QAbstractItemModel* model = view_->model() ? view_->model() : source_;
    int width = 0;
    for (int c = 0; model && c < model->columnCount(); ++c) {
        const auto widest = widestByHeading.constFind(model->headerData(c, Qt::Horizontal).toString());
        if (widest != widestByHeading.cend())
            width += ColumnNeed(c, CellWidth(*widest, body), body);
    }
    return width;
}

void DataGrid::SetLeastRowFontSize(double points)
{
    leastRowPoints_ = points;
    ScheduleFit();
}

QFont DataGrid::FittingRowFont() const
{
    QFont font = evenFont_;
    if (leastRowPoints_ <= 0 || font.pointSizeF() <= 0)
        return font;
    if (widest_.isEmpty()) {
        if (leastButtonColumn_ < 0 || leastButtonTexts_.isEmpty() || width() <= 0)
            return font;
        while (font.pointSizeF() > leastRowPoints_ && LeastButtonsNeed(font) > width())
            font.setPointSizeF(std::max(leastRowPoints_, font.pointSizeF() - 1));
        return font;
    }
    // Measured from the grid's width, never from the view's, which the markers drawn in the rows'
    // font narrow: a size chosen is the one chosen again when measured at it. The markers have
    // room for the rows there are, and never less than for 999, so the cards of nearly every
    // employee stand alike.
    const QAbstractItemModel* model = view_->model();
    const QString number(std::max<qsizetype>(3, QString::number(model ? model->rowCount() : 0).size()), QLatin1Char('8'));
    const auto fits = [&] { return ColumnsNeed(widest_, font) + MarkersWidth(font, number) + ScrollBarAndFrames() <= width(); };
    // A point at a time keeps the rows as near their chosen size as the width allows.
    while (font.pointSizeF() > leastRowPoints_ && !fits())
        font.setPointSizeF(std::max(leastRowPoints_, font.pointSizeF() - 1));
    return font;
}

void DataGrid::CountRowsReplaced()
{
    ++rowsReplaced_;
}

void DataGrid::ActOnButton(const QMouseEvent& release, int row, int column)
{
    const quint64 replaced = rowsReplaced_;
    QElapsedTimer took;
    took.start();
    const QPointer<DataGrid> alive(this);
    emit ButtonClick(row, column);
    if (alive && rowsReplaced_ != replaced)
        rowsShown_.Mark(release, took.elapsed());
}

bool DataGrid::TakeButtonPress(const QMouseEvent& press, const QModelIndex& index)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    const std::pair<int, int> cell(index.row(), index.column());
    const QPoint at = press.position().toPoint();
    const bool whereTheLastWas = (at - lastPoint_).manhattanLength() <= hints->mouseDoubleClickDistance();
    // One press per double-click interval on the same button: a double click on a name would open
    // the card and close it again. The same goes for a press where the last one was: a list
    // scrolled meanwhile has another name under the second. A press on another button acts at once.
    if ((cell == lastCell_ || whereTheLastWas) && lastPress_.Within(press))
        return false;
    // Rows a press replaced (the other list, the employees after the closed periods, the list read
    // again beside the query box) stand under the pointer with other names, or the same ones at
    // other places. Nobody reads them within the double-click interval of their showing: a press
    // made that soon, wherever it lands, was aimed at the rows before. And a press where the one
    // that replaced them was, within twice that time, is the same press made again, as people
    // press twice when a list is slow to answer.
    if (const auto since = rowsShown_.Since(press); since && (*since < interval || (whereTheLastWas && *since < 2 * interval)))
        return false;
    lastPress_.Take(press);
    lastCell_ = cell;
    lastPoint_ = at;
    return true;
}

bool DataGrid::HoldButtonPress(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // The window system makes the second of two quick presses a double click alone, with no
        // press before it; the view would make an unstamped press of it, timed by nothing. So both
        // are judged here, by their own stamps, before the view sees them.
        const auto& mouse = static_cast<const QMouseEvent&>(event);
        if (mouse.button() != Qt::LeftButton)
            return false;
        const QModelIndex index = view_->indexAt(mouse.position().toPoint());
        holdingPress_ = index.isValid() && buttons_.contains(index.column()) && !TakeButtonPress(mouse, index);
        return holdingPress_;
    }
    case QEvent::MouseMove:
        return holdingPress_ && (static_cast<const QMouseEvent&>(event).buttons() & Qt::LeftButton);
    case QEvent::MouseButtonRelease: {
        // A press held is held whole: its release pushes no button either.
        if (!holdingPress_ || static_cast<const QMouseEvent&>(event).button() != Qt::LeftButton)
            return false;
        holdingPress_ = false;
        return true;
    }
    default:
        return false;
    }
}

bool DataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == frozen_->viewport() && PassToTable(event))
        return true;
    if (watched == view_->viewport() && HoldButtonPress(*event))
        return true;
    // The columns need what they needed before; only the last one's share of the width changes,
    // unless the new width calls for rows of another size: then they are measured again at it.
    if (watched == view_->viewport() && event->type() == QEvent::Resize) {
        if (leastRowPoints_ > 0 && FittingRowFont() != view_->font())
            ScheduleFit();
        else
            ScheduleSpread();
        PlaceFrozen();
    }
    if (watched == caption_ && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        ShowCaptionText();
    return QFrame::eventFilter(watched, event);
}

} // namespace widgets
