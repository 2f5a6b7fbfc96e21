// The paint sequence of a TGlobe4: the picture (background, layers,
// graticule, then OnRender), drawn into the off-screen image only when it is
// stale, and over it each time it is shown the animated layers and OnPaint.
// A long redraw may run outside the paint so that the window shows it
// growing; another device gets the same sequence in one go.
#pragma once

#include <functional>

class QPainter;
class QRect;
class TGlobe4;

class TGlobePainter {
public:
    explicit TGlobePainter(TGlobe4& globe);

    // The window's paint event.
    void PaintWindow();
    // Draws the globe on another device at its resolution; the window's view
    // is left as it was.
    // Raises EGlobeException when a buffered picture does not fit in memory.
    void RenderToCanvas(QPainter& target, const QRect& rect, bool buffered);
    // Shows the picture drawn so far while a long redraw runs outside a paint.
    void ShowPictureSoFar();
    // While another device is drawn on, the window's scroll bars stay put.
    bool RenderingToCanvas() const { return m_renderingToCanvas; }

private:
    void Paint(QPainter& window);
    void FinishPaint(QPainter& window);
    void RenderProgressively();
    // The picture: background, layers and graticule, then OnRender.
    void RenderPicture();
    // What goes over the picture each time it is shown: the animated layers,
    // then OnPaint.
    void RenderOverlay();
    void RenderBackground();
    void RenderGraticule();
    void RenderForeground();
    // The layers of one pass (animated or not), bottom up.
    void RenderLayers(bool animated);
    void RunDrawingHandler(const std::function<void(TGlobe4*)>& handler);

    TGlobe4& m_globe;
    bool m_painting = false;
    bool m_renderingToCanvas = false;
    bool m_progressivePending = false;
    bool m_progressiveRendering = false;
};
