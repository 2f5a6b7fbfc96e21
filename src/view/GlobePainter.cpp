/*
 * Draws a TGlobe4 by reaching into its canvas, projection, options and handlers. A paint runs
 * through PaintWindow, which either shows the current image and schedules RenderProgressively, or
 * calls Paint. Paint draws the picture (background, far and near side layers with the graticule,
 * OnRender) into the canvas image or straight into the window, and FinishPaint shows it and draws
 * the overlay of animated layers and OnPaint. m_painting blocks nested paints, while the globe's
 * m_stale and m_interrupted decide whether the picture is redrawn and whether another redraw is
 * requested. RenderToCanvas runs the same sequence into another painter with cloned projection and
 * canvas, then puts back the window's state.
 */
#include "view/GlobePainter.h"

#include "geo/GlobeProjection.h"
#include "geo/ProjectionModel.h"
#include "platform/GlobeException.h"
#include "view/Colors.h"
#include "view/Globe4.h"
#include "view/GlobeCanvas.h"
#include "view/GlobeLayerStore.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTimer>
#include <memory>
#include <string>

TGlobePainter::TGlobePainter(TGlobe4& globe)
    : m_globe(globe)
{
}

void TGlobePainter::RenderBackground()
{
    // Without a device context the fill is skipped, but the surface is still drawn through the
    // canvas.
    QPainter* dc = m_globe.m_canvas->DC();
    if (dc) {
        const QRect area(0, 0, m_globe.m_canvas->Width(), m_globe.m_canvas->Height());
        if (m_globe.m_backgroundImage.isNull())
            dc->fillRect(area, m_globe.m_color);
        else
            dc->drawTiledPixmap(area, QPixmap::fromImage(m_globe.m_backgroundImage));
    }
    // A transparent globe has no surface, so its far side stays visible behind it.
    if (m_globe.m_options.contains(TGlobeOption::goTransparentGlobe))
        return;
    const QColor surface = ToQColor(m_globe.m_surfaceColor);
    // A width of 0 gives a cosmetic one-pixel pen in the surface colour.
    m_globe.m_canvas->SelectPen(QPen(surface, 0));
    m_globe.m_canvas->SelectBrush(QBrush(surface));
    m_globe.m_projection->ProjectionModel().PaintSurface();
}

void TGlobePainter::RenderGraticule()
{
    m_globe.m_canvas->SelectPen(
        m_globe.m_projection->FarSidePass ? m_globe.TransparentPenValue : m_globe.GraticulePen);
    m_globe.m_canvas->SelectBrush(Qt::NoBrush);
    m_globe.m_canvas->SetBkTransparent(true);
    // A handler replaces the built-in graticule; it does not add to it.
    if (m_globe.OnPaintGraticule) {
        RunDrawingHandler(m_globe.OnPaintGraticule);
        return;
    }
    m_globe.m_projection->ProjectionModel().PaintGraticule();
}

void TGlobePainter::RenderForeground()
{
    // One frame over both passes: the far side's objects serve the near side.
    const TGlobeObjectCache::TFrame frame(m_globe.ObjectCache());
    // The far side pass draws the layers and, unless the mode is gdNone, the graticule;
    // FarSidePass is reset on both paths.
    if (m_globe.m_options.contains(TGlobeOption::goTransparentGlobe)) {
        m_globe.m_projection->FarSidePass = true;
        try {
            RenderLayers(false);
            if (m_globe.m_graticuleDrawMode != TGraticuleDraw::gdNone)
                RenderGraticule();
        } catch (...) {
            m_globe.m_projection->FarSidePass = false;
            throw;
        }
        m_globe.m_projection->FarSidePass = false;
    }
    // On the near side the mode decides whether the graticule goes under or over the layers.
    if (m_globe.m_graticuleDrawMode == TGraticuleDraw::gdBehind)
        RenderGraticule();
    RenderLayers(false);
    if (m_globe.m_graticuleDrawMode == TGraticuleDraw::gdInFront)
        RenderGraticule();
}

void TGlobePainter::RenderLayers(bool animated)
{
    // false draws the still layers; RenderOverlay passes true for the animated ones.
    m_globe.m_layerStore->RenderLayers(animated);
}

void TGlobePainter::RunDrawingHandler(const std::function<void(TGlobe4*)>& handler)
{
    // A handler may leave the painter in any state; drawing after it must not
    // inherit that state, nor the handler the state of what came before.
    m_globe.m_canvas->ResetDrawState();
    handler(&m_globe);
    m_globe.m_canvas->ResetDrawState();
}

void TGlobePainter::RenderPicture()
{
    RenderBackground();
    RenderForeground();
    // OnRender is skipped when the drawing was interrupted.
    if (!m_globe.m_interrupted && m_globe.OnRender)
        RunDrawingHandler(m_globe.OnRender);
}

void TGlobePainter::RenderOverlay()
{
    // The overlay starts from a reset state, whatever the picture left behind.
    m_globe.m_canvas->ResetDrawState();
    RenderLayers(true);
    if (!m_globe.m_interrupted && m_globe.OnPaint)
        RunDrawingHandler(m_globe.OnPaint);
}

void TGlobePainter::PaintWindow()
{
    // A paint that arrives while one is running is ignored.
    if (m_painting)
        return;
    QPainter window(m_globe.viewport());
    const bool buffered = m_globe.m_options.contains(TGlobeOption::goDoubleBuffered);
    // Taken while a progressive render runs, or when a buffered picture is stale and the periodic
    // update time is at least 1.
    if (m_progressiveRendering || (m_globe.m_stale && buffered && m_globe.m_periodicUpdateTime >= 1)) {
        // The picture is being drawn outside the paint so that it can be
        // shown while it grows; meanwhile the window shows the image as is.
        window.drawImage(0, 0, m_globe.m_canvas->Image());
        if (!m_progressiveRendering && !m_progressivePending) {
            m_progressivePending = true;
            // A zero-delay timer runs the render from the event loop; the pending flag keeps more
            // than one from being queued.
            QTimer::singleShot(0, &m_globe, [this] { RenderProgressively(); });
        }
        return;
    }
    Paint(window);
}

void TGlobePainter::Paint(QPainter& window)
{
    m_painting = true;
    m_globe.m_interrupted = false;
    const bool buffered = m_globe.m_options.contains(TGlobeOption::goDoubleBuffered);
    // Buffered painting draws into the canvas image; unbuffered painting draws straight into the
    // window.
    if (buffered)
        m_globe.m_canvas->BeginImageDraw(nullptr);
    else
        m_globe.m_canvas->AttachDC(&window);
    m_globe.m_canvas->ResetDrawState();
    try {
        // A buffered picture that is still current is reused; unbuffered painting always draws it
        // again.
        if (m_globe.m_stale || !buffered)
            RenderPicture();
    } catch (...) {
        FinishPaint(window);
        throw;
    }
    FinishPaint(window);
}

void TGlobePainter::FinishPaint(QPainter& window)
{
    // Runs whatever the drawing raised: the window keeps its painter and the
    // painting flag never sticks.
    struct Done {
        TGlobePainter& painter;
        ~Done()
        {
            TGlobe4& globe = painter.m_globe;
            globe.m_canvas->AttachDC(nullptr);
            painter.m_painting = false;
            if (globe.m_interrupted)
                globe.Redraw();
            else
                globe.ObjectCache().RecalcCacheMemory();
        }
    } done { *this };
    // The buffered image is copied to the window before the zoom rectangle and the overlay go on
    // top.
    if (m_globe.m_options.contains(TGlobeOption::goDoubleBuffered)) {
        window.drawImage(0, 0, m_globe.m_canvas->Image());
        m_globe.m_canvas->EndImageDraw(&window);
    }
    m_globe.DrawZoomRectangle(window);
    // Cleared before the overlay, so the picture counts as current even if the overlay throws.
    m_globe.m_stale = false;
    RenderOverlay();
}

void TGlobePainter::RenderProgressively()
{
    m_progressivePending = false;
    // Checked again when the timer fires: the picture may have been drawn, or a paint may have
    // begun, in the meantime.
    if (!m_globe.m_stale || m_painting)
        return;
    m_progressiveRendering = true;
    m_painting = true;
    m_globe.m_interrupted = false;
    m_globe.m_canvas->BeginImageDraw(nullptr);
    m_globe.m_canvas->ResetDrawState();
    struct Done {
        TGlobePainter& painter;
        ~Done()
        {
            painter.m_globe.m_canvas->EndImageDraw(nullptr);
            painter.m_progressiveRendering = false;
            painter.m_painting = false;
        }
    };
    {
        // The guard ends the image drawing and clears both flags even if the picture throws.
        Done done { *this };
        RenderPicture();
        // An interrupted picture stays stale, so a later paint tries again.
        m_globe.m_stale = m_globe.m_interrupted;
    }
    // Shows the finished picture with the animated layers and OnPaint on top.
    m_globe.viewport()->repaint();
}

void TGlobePainter::ShowPictureSoFar()
{
    // Repainting during a progressive render makes PaintWindow show the image drawn so far.
    if (m_progressiveRendering)
        m_globe.viewport()->repaint();
}

void TGlobePainter::RenderToCanvas(QPainter& target, const QRect& rect, bool buffered)
{
    // Nested calls and empty rectangles do nothing.
    if (m_renderingToCanvas || rect.width() < 1 || rect.height() < 1)
        return;
    m_renderingToCanvas = true;
    std::unique_ptr<TGlobeProjection> projection = m_globe.m_projection->Clone();
    std::unique_ptr<TGlobeCanvas> canvas = m_globe.m_canvas->Clone();
    // The clones take the place of the window's projection and canvas, so drawing elsewhere leaves
    // them untouched; Restore swaps them back.
    std::swap(projection, m_globe.m_projection);
    std::swap(canvas, m_globe.m_canvas);
    const TGlobeOptionsSet options = m_globe.m_options;
    const TRect viewExtent = m_globe.m_viewExtent;
    const bool stale = m_globe.m_stale;
    // The pixel density comes from the target device, or from the screen when there is none.
    const int ppi = target.device() ? target.device()->logicalDpiX() : m_globe.m_canvas->ScreenPPI();
    struct Restore {
        TGlobePainter& painter;
        QPainter& target;
        std::unique_ptr<TGlobeProjection>& projection;
        std::unique_ptr<TGlobeCanvas>& canvas;
        TGlobeOptionsSet options;
        TRect viewExtent;
        bool stale;
        // Runs on both the normal and the exception path: the painter's saved state, the window's
        // objects, options, view extent and stale flag all come back.
        ~Restore()
        {
            TGlobe4& globe = painter.m_globe;
            target.restore();
            globe.m_canvas->AttachDC(nullptr);
            std::swap(projection, globe.m_projection);
            std::swap(canvas, globe.m_canvas);
            globe.m_options = options;
            globe.m_viewExtent = viewExtent;
            globe.m_stale = stale;
            painter.m_renderingToCanvas = false;
        }
    } restore { *this, target, projection, canvas, options, viewExtent, stale };
    // A picture (the render command, benchmarks, tests) of 32 bits a pixel
    // is drawn into as it is: no image of our own, no copy or conversion.
    QImage* picture = buffered && target.device() && target.device()->devType() == QInternal::Image
            && target.worldTransform().isIdentity() && !target.hasClipping()
        ? static_cast<QImage*>(target.device())
        : nullptr;
    // A picture the canvas cannot draw into at this rectangle falls back to an image of its own.
    if (picture && !TGlobeCanvas::CanDrawInto(*picture, rect))
        picture = nullptr;
    // Interruption is turned off so the picture is always drawn to the end.
    m_globe.m_options.exclude(TGlobeOption::goInterruptable);
    target.save();
    // All drawing below is relative to the rectangle's corner; Restore's target.restore undoes
    // this.
    target.translate(rect.topLeft());
    if (picture) {
        m_globe.m_options.include(TGlobeOption::goDoubleBuffered);
        m_globe.m_canvas->SetCanvasSize(rect.width(), rect.height());
        m_globe.m_canvas->OutputPPI = ppi;
        m_globe.m_canvas->BeginImageDrawInto(*picture, rect.topLeft());
    } else if (buffered) {
        m_globe.m_options.include(TGlobeOption::goDoubleBuffered);
        m_globe.m_canvas->SetImageSize(rect.width(), rect.height(), ppi);
        // A picture that did not fit in memory would come out blank.
        if (m_globe.m_canvas->Image().isNull())
            throw EGlobeException("Not enough memory for a picture of " + std::to_string(rect.width()) + "x"
                + std::to_string(rect.height()) + " pixels");
        m_globe.m_canvas->BeginImageDraw(nullptr);
    } else {
        m_globe.m_options.exclude(TGlobeOption::goDoubleBuffered);
        m_globe.m_canvas->AttachDC(&target);
        m_globe.m_canvas->SetCanvasSize(rect.width(), rect.height());
        m_globe.m_canvas->OutputPPI = ppi;
    }
    // The window's own sequence, drawn in one go.
    m_globe.m_interrupted = false;
    m_globe.m_canvas->ResetDrawState();
    RenderPicture();
    RenderOverlay();
    if (buffered) {
        m_globe.m_canvas->EndImageDraw(nullptr);
        if (!picture)
            target.drawImage(0, 0, m_globe.m_canvas->Image());
    }
}
