#include "platform/widgets/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace widgets {

QRect KeepWithin(const QRect& frame, const QRect& available)
{
    QRect r(frame.topLeft(), frame.size().boundedTo(available.size()));
    r.moveLeft(std::clamp(r.left(), available.left(), available.left() + available.width() - r.width()));
    r.moveTop(std::clamp(r.top(), available.top(), available.top() + available.height() - r.height()));
    return r;
}

QRect PlaceBeside(const QSize& size, const QRect& anchor, const QRect& available)
{
    QSize fitted = size.boundedTo(available.size());
    const int roomRight = available.left() + available.width() - (anchor.left() + anchor.width());
    const int roomLeft = anchor.left() - available.left();
    const bool right = roomRight >= fitted.width() || roomRight >= roomLeft;
    const int room = right ? roomRight : roomLeft;
    // A narrower window beside the anchor, scrolled, serves better than a whole one over it.
    constexpr int NarrowestBeside = 300;
    if (room < fitted.width() && room >= NarrowestBeside)
        fitted.setWidth(room);
    int left = 0;
    if (room >= fitted.width())
        left = right ? anchor.left() + anchor.width() : anchor.left() - fitted.width();
    else
        left = right ? available.left() + available.width() - fitted.width() : available.left();
    return KeepWithin(QRect(QPoint(left, anchor.top()), fitted), available);
}

QRect PlaceClearOf(const QSize& size, const QRect& anchor, const QRect& clear, const QRect& available)
{
    const QRect beside = PlaceBeside(size, anchor, available);
    if (clear.isEmpty() || !beside.intersects(clear))
        return beside;
    // Beside `clear`, from its top down: what stands above it (a menu bar) stays in sight too.
    const int below = available.top() + available.height() - clear.top();
    if (below <= 0)
        return beside;
    const QSize sized(size.width(), std::min(size.height(), below));
    const QRect nextTo = PlaceBeside(sized, clear, available);
    if (!nextTo.intersects(clear))
        return nextTo;
    // Too little room for PlaceBeside to narrow it: narrower still, on the roomier side.
    constexpr int Narrowest = 120;
    const int roomRight = available.left() + available.width() - (clear.left() + clear.width());
    const int roomLeft = clear.left() - available.left();
    const int room = std::max(roomRight, roomLeft);
    if (room < Narrowest)
        return beside;
    const QSize fitted(std::min(room, sized.width()), sized.height());
    const int left = roomRight >= roomLeft ? clear.left() + clear.width() : clear.left() - fitted.width();
    return KeepWithin(QRect(QPoint(left, clear.top()), fitted), available);
}

QMargins FrameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins known(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
    if (!known.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return known;
    return QMargins(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window), 0, 0);
}

QRect AvailableArea(const QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

namespace {

// Waits for the window manager's frame, then moves the window so its frame stands where it was
// placed. The frame arrives without an event of its own, so the window is looked at a few times a
// second until the frame has stood still where it belongs; it moves the window at most three
// times and gives up after a few seconds, so it never fights a person moving the window.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, const QPoint& frameTopLeft) : QObject(&window), window_(window), target_(frameTopLeft)
    {
        auto* look = new QTimer(this);
        look->setInterval(50);
        connect(look, &QTimer::timeout, this, &FramePlacer::Look);
        look->start();
    }

private:
    void Look()
    {
        if (++looks_ > 60) {
            deleteLater();
            return;
        }
        if (!window_.isVisible() || window_.frameGeometry() == window_.geometry())
            return;
        // The inside is placed, not the frame: the frame's size is known now, and a frame position
        // handed to the window system while it still settles the frame can land anywhere.
        const QRect frame = window_.frameGeometry();
        // The guessed frame had no side borders: the real one may reach past the screen's edge,
        // and is then moved and narrowed to lie on it.
        const QRect available = AvailableArea(window_);
        const QRect wanted = available.isEmpty() ? QRect(target_, frame.size()) : KeepWithin(QRect(target_, frame.size()), available);
        target_ = wanted.topLeft();
        if (frame == wanted) {
            if (++settled_ >= 3)
                deleteLater();
            return;
        }
        settled_ = 0;
        if (++corrections_ > 3) {
            deleteLater();
            return;
        }
        const QMargins real(window_.geometry().left() - frame.left(), window_.geometry().top() - frame.top(),
                            frame.right() - window_.geometry().right(), frame.bottom() - window_.geometry().bottom());
        window_.setGeometry(wanted.marginsRemoved(real));
    }

    QWidget& window_;
    QPoint target_;
    int looks_ = 0;
    int settled_ = 0;
    int corrections_ = 0;
};

} // namespace

void PlaceFrameAt(QWidget& window, const QPoint& frameTopLeft)
{
    const bool framed = window.frameGeometry() != window.geometry();
    if (framed || QGuiApplication::platformName() == QLatin1String("offscreen")) {
        window.move(frameTopLeft);
        return;
    }
    // An unframed window takes the point as its inside's corner: the frame is guessed around it,
    // then put right once the window manager tells.
    const QMargins guess = FrameMargins(window);
    window.move(frameTopLeft + QPoint(guess.left(), guess.top()));
    new FramePlacer(window, frameTopLeft);
}

void KeepOnScreen(QWidget& window)
{
    const QRect available = AvailableArea(window);
    if (available.isEmpty())
        return;
    const QMargins m = FrameMargins(window);
    const QRect frame = window.geometry().marginsAdded(m);
    const QRect fitted = KeepWithin(frame, available);
    if (fitted != frame)
        window.setGeometry(fitted.marginsRemoved(m));
}

} // namespace widgets
