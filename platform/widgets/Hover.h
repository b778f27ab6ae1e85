#pragma once

#include <functional>

class QWidget;

namespace widgets {

// Calls `enter` when the mouse enters `control` while it is enabled, and `leave` when it leaves,
// for as long as the control lives. Any number of watchers may watch one control.
void OnHover(QWidget* control, std::function<void()> enter, std::function<void()> leave);

} // namespace widgets
