#pragma once

#include <QMargins>
#include <QRect>
#include <QRegion>
#include <QSize>

class QWidget;

namespace widgets {

// `frame` moved, and made smaller where it is larger, so that all of it lies within `available`.
QRect KeepWithin(const QRect& frame, const QRect& available);

// Where a window of `size` (its frame) opens beside the window framed by `anchor`: to its right
// where there is room, else to its left; where neither side holds it, it is narrowed to the
// roomier side when that leaves it 300 pixels, else it goes against that side's screen edge, over
// the anchor. Level with the anchor's top, always within `available`, never larger than it.
QRect PlaceBeside(const QSize& size, const QRect& anchor, const QRect& available);

// As PlaceBeside, and never over `clear` (the parts of the anchor that must stay in sight, which
// may form an L) while the screen has room beside them: where the window does not fit beside the
// anchor, it opens where the most of it shows clear of them, no higher than the top of `clear`
// and at least 120 pixels each way; where no such place is left, it opens as PlaceBeside puts it.
QRect PlaceClearOf(const QSize& size, const QRect& anchor, const QRegion& clear, const QRect& available);

// The frame a window draws around its client area. Until the window manager has framed a new
// window, a title bar's height is assumed above it, so a window placed on that guess never
// starts with its title bar off the screen.
QMargins FrameMargins(const QWidget& window);

// The available area of the screen the window stands on (the primary screen when it has none).
QRect AvailableArea(const QWidget& window);

// Puts the window's frame, title bar included, at `frameTopLeft`. Until the window manager has
// framed the window its frame is a guess; once the real frame is known the window is moved again,
// so the frame ends exactly where it was asked to be.
void PlaceFrameAt(QWidget& window, const QPoint& frameTopLeft);

// Moves and, where needed, shrinks a top-level window so that its whole frame lies on its screen.
void KeepOnScreen(QWidget& window);

} // namespace widgets
