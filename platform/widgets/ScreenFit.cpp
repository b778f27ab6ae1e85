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

QRect PlaceClearOf(const QSize& size, const QRect& anchor, const QRegion& clear, const QRect& available)
{
    const QRect beside = PlaceBeside(size, anchor, available);
    if (clear.isEmpty() || !clear.intersects(beside))
        return beside;
    // Each place starts at a corner left free by the parts kept clear: right of or below one of
    // them, never above their top, so what stands above them (a menu bar) stays in sight too. From
    // there it reaches as far as the window's size, the screen and the first part kept clear allow.
    const QSize wanted = size.boundedTo(available.size());
    const int right = available.left() + available.width();
    const int bottom = available.top() + available.height();
    QList<int> lefts{available.left()};
    QList<int> tops{clear.boundingRect().top()};
    for (const QRect& part : clear) {
        lefts << part.left() + part.width();
        tops << part.top() + part.height();
    }
    constexpr int Narrowest = 120;
    QRect best;
    qint64 bestShown = 0;
    for (const int left : lefts) {
        for (const int top : tops) {
            QRect place(left, top, std::min(wanted.width(), right - left), std::min(wanted.height(), bottom - top));
            if (place.width() < Narrowest || place.height() < Narrowest || clear.contains(place.topLeft()))
                continue;
            // A part in the way cuts the place short on its right, else below.
            for (const QRect& part : clear) {
                if (!part.intersects(place))
                    continue;
                if (part.left() > place.left())
                    place.setRight(part.left() - 1);
                else
                    place.setBottom(part.top() - 1);
            }
            if (place.width() < Narrowest || place.height() < Narrowest || clear.intersects(place))
                continue;
            const qint64 shown = qint64(place.width()) * place.height();
            if (shown > bestShown) {
                best = place;
                bestShown = shown;
            }
        }
    }
    return best.isNull() ? beside : best;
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
