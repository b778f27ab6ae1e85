#pragma once

class QAbstractButton;

namespace widgets {

// Makes `button` take one press per double-click interval of the system (its style hints): a
// second press of the mouse or of the Space key that comes within that time after the press the
// button took, a double click above all, is swallowed, so the button acts once. A press after the
// interval acts again. Times are the events' own, as the window system stamped them; an event
// without a stamp is timed by a steady clock. Holds for as long as the button lives.
void TakeOnePressPerDoubleClick(QAbstractButton* button);

} // namespace widgets
