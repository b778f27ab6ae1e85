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

// The moment a change a press made stood on the screen, told on the clocks of the presses that
// follow it: the window system's (the stamp of the event that made the change, and the time the
// change took after it was handled) and a steady clock for events without a stamp.
class ChangeShown {
public:
    ChangeShown();
    // The change `act` made stands now; handling it took `tookMs`.
    void Mark(const QInputEvent& act, qint64 tookMs);
    // Milliseconds from that moment to `press`, negative for a press made while the change was
    // being made; none when no change stood on the press's clock, or that clock has turned over.
    std::optional<qint64> Since(const QInputEvent& press) const;

private:
    QElapsedTimer clock_;
    std::optional<qint64> stamped_;
    std::optional<qint64> unstamped_;
};

// Makes `button` take one press per double-click interval of the system (its style hints): a
// second press of the mouse or of the Space key that comes within that time after the press the
// button took, a double click above all, is swallowed, so the button acts once. A press after the
// interval acts again. Times are the events' own, as the window system stamped them; an event
// without a stamp is timed by a steady clock. Holds for as long as the button lives.
void TakeOnePressPerDoubleClick(QAbstractButton* button);

} // namespace widgets
