#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QDate>
#include <QHash>
#include <QStringList>

#include <utility>

namespace widgets {

// Twelve months of one year, from a first month on, with a back and fore colour per day.
// A click on a day makes it the current date, reports the date change (also when the day was
// already current), then the mouse down with its button and modifiers; the mouse up follows on
// release. The arrow keys move the current date between days and report the date change only.
// Cells grow with the widget's font, so a day's number always fits its coloured cell; when the
// widget is smaller than the months need, it scrolls.
class YearCalendar : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit YearCalendar(QWidget* parent = nullptr);

    // The months shown: twelve from `firstMonth` (1..12) of `year` on. The current date becomes
    // the first day of the first month, so it always lies in the first month shown.
    void ShowMonths(int firstMonth, int year);
    // The same months one year back (-1) or on (+1); false, changing nothing, past years 1 to 9999.
    bool StepYear(int years);
    int FirstMonth() const { return firstMonth_; }
    int Year() const { return year_; }
    // The first day shown and the day after the last one.
    QDate SpanStart() const { return QDate(year_, firstMonth_, 1); }
    QDate SpanEnd() const { return SpanStart().addYears(1); }

    QDate CurrentDate() const { return current_; }
    // Ignored for a day outside the months shown.
    void SetCurrentDate(const QDate& date);

    // Twelve captions, January first; a list of another length is ignored.
    void SetMonthCaptions(const QStringList& captions);
    QStringList MonthCaptions() const { return monthCaptions_; }
    // Seven headings, Sunday first.
    void SetDayHeadings(const QStringList& headings);
    // The colour between the days; kept in the "BackColor" property, as the 3-D controls keep theirs.
    QColor BackColor() const { return back_; }
    void SetBackColor(const QColor& color);

    // A day is addressed by month and day within the months shown. A day without colour has an
    // invalid back colour and a black fore colour.
    void SetDayColors(int month, int day, const QColor& back, const QColor& fore);
    void ClearDayColors(int month, int day);
    void ClearAllDayColors();
    QColor DayBackColor(int month, int day) const;
    QColor DayForeColor(int month, int day) const;

    // Where a day of the months shown is drawn, in the viewport's coordinates (scroll taken into
    // account); empty for a day not shown.
    QRect DayRect(const QDate& date) const;
    // The shown day under a point of the viewport; invalid when none.
    QDate DayAt(const QPoint& viewportPos) const;
    // The smallest cell in which every day number and heading fits in the widget's font.
    QSize CellSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void DateChange(int dayOfWeek, int day, int month, int year);
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Grid {
        int columns = 4;
        QSize cell;
        QSize month; // one month block: caption row, heading row, six week rows
    };
    Grid Layout() const;
    QSize ContentSize(const Grid& g) const;
    // Top-left corner of the n-th month block (0..11) in content coordinates.
    QPoint MonthOrigin(const Grid& g, int n) const;
    QPoint ScrollOffset() const;
    void UpdateScrollBars();
    void Report(const QDate& date);
    static int Key(int month, int day) { return month * 100 + day; }

    int firstMonth_ = 1;
    int year_ = 2000;
    QDate current_;
    bool pressedOnDay_ = false;
    QStringList monthCaptions_;
    QStringList dayHeadings_;
    QColor back_ = Qt::white;
    QHash<int, std::pair<QColor, QColor>> dayColors_;
};

} // namespace widgets
