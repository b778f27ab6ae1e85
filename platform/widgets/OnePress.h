#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <optional>

class QAbstractButton;
class QInputEvent;

namespace widgets {

// The clock of the one-press rule: tells whether a press comes within the system's double-click
// interval (its style hints) after the press taken last. Times are the events' own, as the window
// system stamped them; an event without a stamp is timed by a steady clock.
class PressInterval {
public:
    PressInterval();
    // True when `press` comes within the interval after the press taken last.
    bool Within(const QInputEvent& press) const;
    // Counts `press` as the press taken last.
    void Take(const QInputEvent& press);

private:
    quint64 At(const QInputEvent& press) const;

    QElapsedTimer clock_;
    std::optional<quint64> lastStamped_;
    std::optional<quint64> lastUnstamped_;
};

// Makes `button` take one press per double-click interval of the system (its style hints): a
// second press of the mouse or of the Space key that comes within that time after the press the
// button took, a double click above all, is swallowed, so the button acts once. A press after the
// interval acts again. Times are the events' own, as the window system stamped them; an event
// without a stamp is timed by a steady clock. Holds for as long as the button lives.
void TakeOnePressPerDoubleClick(QAbstractButton* button);

} // namespace widgets
