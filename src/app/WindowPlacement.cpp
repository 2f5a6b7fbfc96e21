/*
 * Picks the main window's first geometry: the stored one when Qt can restore it, otherwise a
 * rectangle centred on the screen's free area and sized from it. It also derives the bottom
 * panel's height from the window's height.
 */
#include "app/WindowPlacement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace WindowPlacement {

namespace {
constexpr int DesignedWindowHeight = 625;
constexpr int DesignedBottomPanelHeight = 87;
constexpr int BottomPanelShareOfExtraHeight = 3; // one pixel in three
} // namespace

QRect FirstStartGeometry(QSize designed, const QRect& available)
{
    const QSize share(
        qRound(available.width() * FirstStartShare), qRound(available.height() * FirstStartShare));
    // Each side takes the larger of the designed size and the share, then is capped by the free
    // area: designed 1000x625 on a 1920x1040 area gives the share 1536x832, which wins on both
    // sides.
    const QSize size = designed.expandedTo(share).boundedTo(available.size());
    QRect placed({}, size);
    placed.moveCenter(available.center());
    return placed;
}

void Place(QWidget& window, const QByteArray& stored)
{
    if (!stored.isEmpty() && window.restoreGeometry(stored))
        return;
    if (const QScreen* screen = window.screen())
        window.setGeometry(FirstStartGeometry(window.size(), screen->availableGeometry()));
}

int BottomPanelHeight(int windowHeight)
{
    // A 925-pixel window gives 87 + 300 / 3 = 187; a window of 625 pixels or less keeps 87.
    return DesignedBottomPanelHeight
        + std::max(0, windowHeight - DesignedWindowHeight) / BottomPanelShareOfExtraHeight;
}

} // namespace WindowPlacement
