#include "app/SidePanelSlide.h"

#include <QCoreApplication>
#include <QToolButton>
#include <QWidget>

namespace {

// A panel this narrow or narrower counts as closed: the click opens it.
constexpr int ClosedAtMost = 50;
// Opening moves 3 pixels a step up to the first width, 2 up to the second,
// then 1 up to the open width.
constexpr int OpenFastUntil = 200;
constexpr int OpenMediumUntil = 250;
// Closing moves 3 pixels a step down to the first width, 2 down to the
// second, then 1 down to the closed width.
constexpr int CloseFastUntil = 70;
constexpr int CloseMediumUntil = ClosedAtMost;

} // namespace

TSidePanelSlide::TSidePanelSlide(QWidget& panel, QToolButton& button, std::function<void()> redrawGlobe)
    : m_panel(panel)
    , m_button(button)
    , m_redrawGlobe(std::move(redrawGlobe))
{
}

void TSidePanelSlide::Toggle()
{
    // The slide lets other events run between its steps; a second click
    // meanwhile would start a slide inside the slide.
    if (m_sliding)
        return;
    m_sliding = true;
    m_width = m_panel.width();
    if (m_width <= ClosedAtMost)
        Open();
    else
        Close();
    m_sliding = false;
}

void TSidePanelSlide::Open()
{
    while (m_width < OpenFastUntil)
        Step(3);
    while (m_width < OpenMediumUntil)
        Step(2);
    while (m_width < OpenWidth)
        Step(1);
    m_button.setText(QStringLiteral("<"));
}

void TSidePanelSlide::Close()
{
    while (m_width > CloseFastUntil)
        Step(-3);
    while (m_width > CloseMediumUntil)
        Step(-2);
    while (m_width > ClosedWidth)
        Step(-1);
    m_button.setText(QStringLiteral(">"));
}

void TSidePanelSlide::Step(int delta)
{
    m_width += delta;
    m_panel.setFixedWidth(m_width);
    QCoreApplication::processEvents();
    m_redrawGlobe();
}
