#pragma once

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QStringList>

#include <functional>

class QLabel;
class QTimer;

class QFontMetrics;

namespace widgets {

// The lines a status text takes in `width` pixels: broken between its items (the runs of text
// between two or more blanks), an item too wide for a line alone between its words; one line
// where it fits.
QStringList WrappedLines(const QString& text, const QFontMetrics& metrics, int width);

// A status bar of sunken panels side by side. A text panel shows what the program writes into
// it; a date or time panel shows the clock's date ("12/7/2026") or time ("3:04 PM") by itself.
// Panels are numbered from 0 in the order added and may carry a key.
class StatusBar : public QFrame {
    Q_OBJECT
public:
    enum class PanelStyle { Text, Date, Time };

    explicit StatusBar(QWidget* parent = nullptr);

    // Adds a panel; a stretch of 0 keeps it to its contents. Returns its index.
    int AddPanel(PanelStyle style, const QString& key = {}, int stretch = 0);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // nullptr for an unknown index or key.
    QLabel* Panel(int index) const;
    QLabel* Panel(const QString& key) const;

    // The clock the date and time panels read; the system clock unless set.
    void SetClock(std::function<QDateTime()> clock);
    void RefreshClock();

signals:
    void PanelClick(int index);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The bar is as high as the text panel that takes the most lines at its width.
    void FitHeight();

    struct Entry {
        QLabel* label;
        PanelStyle style;
        QString key;
    };

    QList<Entry> panels_;
    std::function<QDateTime()> clock_;
    QTimer* timer_ = nullptr;
};

} // namespace widgets
