/*
 * Shows twelve consecutive months as a grid of day cells and turns clicks and arrow keys into a
 * current date reported by signals. The geometry is not stored: Layout works it out from font,
 * captions, headings and viewport size on each call, and painting, hit testing and scroll ranges
 * all build on it, so they agree. MonthOrigin works in content coordinates; DayRect takes the
 * scroll offset off and DayAt adds it back. A change of font, captions, headings or size must
 * therefore be followed by UpdateScrollBars.
 */
#include "platform/widgets/YearCalendar.h"

#include <QDynamicPropertyChangeEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

namespace widgets {
namespace {

// Six rows cover the worst case: a month of 31 days that starts on a Saturday takes 6 + 31 = 37
// cells, more than the 35 of five rows.
constexpr int kWeekRows = 6;
// A month block: its caption row, the day headings, then the weeks.
constexpr int kMonthRows = kWeekRows + 2;

int Gap(const QFontMetrics& fm)
{
    return std::max(4, fm.height() / 2);
}

// Sunday is the first column.
int ColumnOf(const QDate& date)
{
    // QDate counts Monday as 1 up to Sunday as 7, so the remainder turns Sunday into 0 and leaves
    // Monday to Saturday at 1 to 6.
    return date.dayOfWeek() % 7;
}

QFont Bold(QFont f)
{
    f.setBold(true);
    return f;
}

} // namespace

YearCalendar::YearCalendar(QWidget* parent)
    : QAbstractScrollArea(parent)
    , monthCaptions_({QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                      QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"), QStringLiteral("July"),
                      QStringLiteral("August"), QStringLiteral("September"), QStringLiteral("October"),
                      QStringLiteral("November"), QStringLiteral("December")})
    , dayHeadings_({QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
                    QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")})
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // paintEvent fills the whole viewport with back_ itself.
    viewport()->setAutoFillBackground(false);
    // Gives current_ its first value. It must come after the captions and headings are set,
    // because the scroll ranges are computed from their widths.
    ShowMonths(1, QDate::currentDate().year());
}

void YearCalendar::ShowMonths(int firstMonth, int year)
{
    // A rejected month or year leaves the months, the current date and the scroll ranges as they
    // were.
    if (firstMonth < 1 || firstMonth > 12 || !QDate(year, firstMonth, 1).isValid())
        return;
    firstMonth_ = firstMonth;
    year_ = year;
    // The current date moves without a DateChange signal; Report is called from the mouse and key
    // handlers alone.
    current_ = SpanStart();
    UpdateScrollBars();
    viewport()->update();
}

bool YearCalendar::StepYear(int years)
{
    const int year = year_ + years;
    if (year < 1 || year > 9999)
        return false;
    // Going through ShowMonths also puts the current date back on the first day shown.
    ShowMonths(firstMonth_, year);
    return true;
}

void YearCalendar::SetCurrentDate(const QDate& date)
{
    // SpanEnd is exclusive: with April 2023 as the first month, 1 April 2023 to 31 March 2024 are
    // accepted.
    if (!date.isValid() || date < SpanStart() || date >= SpanEnd())
        return;
    current_ = date;
    viewport()->update();
}

void YearCalendar::SetMonthCaptions(const QStringList& captions)
{
    if (captions.size() != 12)
        return;
    monthCaptions_ = captions;
    // Captions take part in the cell width, so a longer one can widen the content beyond the
    // viewport.
    UpdateScrollBars();
    viewport()->update();
}

void YearCalendar::SetDayHeadings(const QStringList& headings)
{
    if (headings.size() != 7)
        return;
    dayHeadings_ = headings;
    UpdateScrollBars();
    viewport()->update();
}

void YearCalendar::SetBackColor(const QColor& color)
{
    // back_ is not set here. Changing the dynamic property makes Qt send a DynamicPropertyChange
    // event, and event() takes the colour from there, so a direct setProperty call has the same
    // effect.
    setProperty("BackColor", color);
}

bool YearCalendar::event(QEvent* event)
{
    if (event->type() == QEvent::DynamicPropertyChange
        && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "BackColor") {
        const QColor color = property("BackColor").value<QColor>();
        // A property that was removed or holds no colour falls back to white.
        back_ = color.isValid() ? color : QColor(Qt::white);
        viewport()->update();
    }
    return QAbstractScrollArea::event(event);
}

void YearCalendar::SetDayColors(int month, int day, const QColor& back, const QColor& fore)
{
    // The key has no year (25 December is 1225), so colours stay with the same month and day when
    // StepYear changes the year. A colour for 29 February shows in leap years only.
    dayColors_.insert(Key(month, day), {back, fore});
    viewport()->update();
}

void YearCalendar::ClearDayColors(int month, int day)
{
    dayColors_.remove(Key(month, day));
    viewport()->update();
}

void YearCalendar::ClearAllDayColors()
{
    dayColors_.clear();
    viewport()->update();
}

QColor YearCalendar::DayBackColor(int month, int day) const
{
    const auto it = dayColors_.constFind(Key(month, day));
    // An invalid colour tells paintEvent to leave the cell unfilled.
    return it == dayColors_.constEnd() ? QColor() : it->first;
}

QColor YearCalendar::DayForeColor(int month, int day) const
{
    const auto it = dayColors_.constFind(Key(month, day));
    return it == dayColors_.constEnd() || !it->second.isValid() ? QColor(Qt::black) : it->second;
}

// The width is the largest need among two digits, the bold headings and a seventh of the longest
// bold caption with a year. Adding 6 before dividing rounds up: a caption 115 pixels wide needs
// 121 / 7 = 17 per cell, where 16 would cut it off.
QSize YearCalendar::CellSize() const
{
    const QFontMetrics fm(font());
    const QFontMetrics bold(Bold(font()));
    int width = fm.horizontalAdvance(QStringLiteral("00"));
    for (const QString& h : dayHeadings_)
        width = std::max(width, bold.horizontalAdvance(h));
    // The month caption and its year share the seven cells of the month's width.
    for (const QString& m : monthCaptions_)
        width = std::max(width, (bold.horizontalAdvance(m + QStringLiteral(" 0000")) + 6) / 7);
    const int pad = std::max(2, fm.height() / 4);
    return QSize(width + 2 * pad, std::max(fm.height(), bold.height()) + pad);
}

// Tries four arrangements and keeps the one whose cells can grow most relative to the base cell;
// on a tie the earlier one wins. For a viewport of 800 by 600, a base cell of 24 by 20 and a gap
// of 8, four columns give 27.4 by 24, a scale of 1.14, while three columns reach only 0.89 because
// of their height. The cell becomes 27 by 24.
YearCalendar::Grid YearCalendar::Layout() const
{
    const QFontMetrics fm(font());
    const QSize base = CellSize();
    const int gap = Gap(fm);
    const QSize room = viewport()->size();
    Grid best;
    // The scale turns negative when the viewport is smaller than the gaps, so the start value must
    // lie below any result for a candidate to be chosen.
    double bestScale = std::numeric_limits<double>::lowest();
    for (const int columns : {4, 3, 6, 2}) {
        const int rows = 12 / columns;
        const double w = double(room.width() - columns * gap) / (columns * 7);
        const double h = double(room.height() - rows * gap) / (rows * kMonthRows);
        const double scale = std::min(w / base.width(), h / base.height());
        if (scale > bestScale) {
            bestScale = scale;
            best.columns = columns;
            // Never below the base cell: if the room is too small, the content outgrows the
            // viewport and the scroll bars take over.
            best.cell = QSize(std::max(base.width(), int(w)), std::max(base.height(), int(h)));
        }
    }
    best.month = QSize(best.cell.width() * 7 + gap, best.cell.height() * kMonthRows + gap);
    return best;
}

QSize YearCalendar::ContentSize(const Grid& g) const
{
    // Each candidate column count in Layout divides 12, so no month is lost in this division.
    return QSize(g.month.width() * g.columns, g.month.height() * (12 / g.columns));
}

QPoint YearCalendar::MonthOrigin(const Grid& g, int n) const
{
    const int gap = Gap(QFontMetrics(font()));
    // Half the gap goes before the block and half after it. With four columns, month 5 sits in
    // column 1, row 1.
    return QPoint((n % g.columns) * g.month.width() + gap / 2, (n / g.columns) * g.month.height() + gap / 2);
}

QPoint YearCalendar::ScrollOffset() const
{
    return QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void YearCalendar::UpdateScrollBars()
{
    const QSize content = ContentSize(Layout());
    const QSize room = viewport()->size();
    // The range is the part of the content that does not fit; a range of zero means there is
    // nothing to scroll.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
}

QRect YearCalendar::DayRect(const QDate& date) const
{
    if (!date.isValid() || date < SpanStart() || date >= SpanEnd())
        return {};
    const Grid g = Layout();
    // Counts months from the first one shown: from April 2023, February 2024 is 12 + 2 - 4 = 10.
    const int n = (date.year() - year_) * 12 + date.month() - firstMonth_;
    const int first = ColumnOf(QDate(date.year(), date.month(), 1));
    // 1 February 2024 is a Thursday, column 4, so the 10th is cell 4 + 9 = 13: column 6 of the
    // second week, below the caption and heading rows.
    const int cell = first + date.day() - 1;
    const QPoint origin = MonthOrigin(g, n) - ScrollOffset();
    return QRect(origin.x() + (cell % 7) * g.cell.width(), origin.y() + (2 + cell / 7) * g.cell.height(),
                 g.cell.width(), g.cell.height());
}

QDate YearCalendar::DayAt(const QPoint& viewportPos) const
{
    const Grid g = Layout();
    const QPoint at = viewportPos + ScrollOffset();
    for (int n = 0; n < 12; ++n) {
        const QPoint origin = MonthOrigin(g, n);
        const int x = at.x() - origin.x();
        // Taking off the caption and heading rows makes y negative there, so a click on them hits
        // no day.
        const int y = at.y() - origin.y() - 2 * g.cell.height();
        // Negative values must go before the divisions below, which round towards zero and would
        // count them as the first column or row.
        if (x < 0 || y < 0 || x >= 7 * g.cell.width() || y >= kWeekRows * g.cell.height())
            continue;
        const QDate first = SpanStart().addMonths(n);
        // The reverse of DayRect: second week, column 6 in February 2024 gives 7 + 6 - 4 + 1 = 10.
        const int day = (y / g.cell.height()) * 7 + x / g.cell.width() - ColumnOf(first) + 1;
        if (day < 1 || day > first.daysInMonth())
            return {};
        return QDate(first.year(), first.month(), day);
    }
    return {};
}

QSize YearCalendar::sizeHint() const
{
    const QSize cell = CellSize();
    const int gap = Gap(QFontMetrics(font()));
    // Four columns by three rows at the smallest cell size.
    return QSize((cell.width() * 7 + gap) * 4, (cell.height() * kMonthRows + gap) * 3);
}

QSize YearCalendar::minimumSizeHint() const
{
    const QSize cell = CellSize();
    // Room for one month; the others are reached by scrolling.
    return QSize(cell.width() * 7, cell.height() * kMonthRows);
}

void YearCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), back_);
    const Grid g = Layout();
    const QPoint offset = ScrollOffset();
    const QFont plain = font();
    const QFont bold = Bold(font());
    for (int n = 0; n < 12; ++n) {
        const QDate first = SpanStart().addMonths(n);
        const QPoint origin = MonthOrigin(g, n) - offset;
        const int width = 7 * g.cell.width();
        painter.setPen(Qt::black);
        painter.setFont(bold);
        painter.drawText(QRect(origin, QSize(width, g.cell.height())), Qt::AlignCenter,
                         monthCaptions_.value(first.month() - 1) + QLatin1Char(' ') + QString::number(first.year()));
        for (int c = 0; c < 7; ++c)
            painter.drawText(QRect(origin + QPoint(c * g.cell.width(), g.cell.height()), g.cell), Qt::AlignCenter,
                             dayHeadings_.value(c));
        painter.setFont(plain);
        for (int day = 1; day <= first.daysInMonth(); ++day) {
            const QDate date(first.year(), first.month(), day);
            // DayRect already has the scroll offset taken off, so it must not be subtracted again.
            const QRect cell = DayRect(date);
            const QColor back = DayBackColor(date.month(), day);
            const QColor fore = DayForeColor(date.month(), day);
            if (back.isValid())
                painter.fillRect(cell.adjusted(1, 1, -1, -1), back);
            painter.setPen(fore);
            painter.drawText(cell, Qt::AlignCenter, QString::number(day));
            if (date == current_) {
                // The frame takes the day's own text colour, so it shows on any back colour.
                painter.setPen(QPen(fore, 1, hasFocus() ? Qt::SolidLine : Qt::DotLine));
                // A one pixel outline reaches one pixel further right and down than its rectangle,
                // so 2 is taken off there to keep it on the edge of the coloured area.
                painter.drawRect(cell.adjusted(1, 1, -2, -2));
            }
        }
    }
}

void YearCalendar::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void YearCalendar::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // Both size hints depend on the font, so the parent layout has to ask for them again.
        updateGeometry();
        UpdateScrollBars();
        viewport()->update();
    }
}

// The distances are not needed: the repaint reads the new scroll bar values.
void YearCalendar::scrollContentsBy(int, int)
{
    viewport()->update();
}

void YearCalendar::Report(const QDate& date)
{
    // The day of the week goes out in QDate's numbering, Monday 1 to Sunday 7, not as the column
    // drawn.
    emit DateChange(date.dayOfWeek(), date.day(), date.month(), date.year());
}

void YearCalendar::mousePressEvent(QMouseEvent* event)
{
    const QDate date = DayAt(event->position().toPoint());
    if (!date.isValid())
        return;
    SetCurrentDate(date);
    // Set before the signals go out, so a release handled while a slot is still running finds it.
    pressedOnDay_ = true;
    Report(date);
    emit MouseDown(event->button(), event->modifiers());
}

// Qt sends press, release, double click, release. The first release has cleared the flag by now,
// so the second click gets its own DateChange and MouseDown.
void YearCalendar::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A second click stands for one press, whether or not its press came before this event.
    if (!pressedOnDay_)
        mousePressEvent(event);
}

void YearCalendar::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a press on a day is followed by its release.
    if (!pressedOnDay_)
        return;
    pressedOnDay_ = false;
    emit MouseUp(event->button(), event->modifiers());
}

void YearCalendar::keyPressEvent(QKeyEvent* event)
{
    int days = 0;
    switch (event->key()) {
    case Qt::Key_Left: days = -1; break;
    case Qt::Key_Right: days = 1; break;
    case Qt::Key_Up: days = -7; break;
    case Qt::Key_Down: days = 7; break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const QDate date = current_.addDays(days);
    // A step out of the months shown is dropped without a signal; the view does not turn to
    // another year.
    if (date < SpanStart() || date >= SpanEnd())
        return;
    SetCurrentDate(date);
    // The day moved to scrolls into view.
    const QRect cell = DayRect(date);
    const QRect room = viewport()->rect();
    // The cell is in viewport coordinates, so its distance from the left edge is what the scroll
    // value lacks to bring it there. The scroll bar limits the value to its range.
    if (cell.left() < room.left() || cell.right() > room.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + cell.left() - room.left());
    if (cell.top() < room.top() || cell.bottom() > room.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + cell.top() - room.top());
    Report(date);
}

} // namespace widgets
