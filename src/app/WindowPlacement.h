// Where the main window opens and how its panels share its height: where
// the user left it, or, at the first start, over most of the screen; the
// layer and object lists below the globe grow with a tall window.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// The share of the screen's free area that a first start uses, when that
// is more than the size the window was laid out for.
constexpr double FirstStartShare = 0.8;

// The window's place at a first start: the larger of `designed` and the
// share of `available`, never beyond `available`, centred on it.
QRect FirstStartGeometry(QSize designed, const QRect& available);

// Puts the window where `stored` (QWidget::saveGeometry) says, or, when
// nothing usable is stored, at its first-start place on its screen.
void Place(QWidget& window, const QByteArray& stored);

// The height of the panel below the globe: as laid out for the designed
// window height, and a third of every pixel the window has beyond it.
int BottomPanelHeight(int windowHeight);

} // namespace WindowPlacement
