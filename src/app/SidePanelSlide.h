// The side panel beside the globe slides open or closed at a click on its
// button: fast while far from its end and slower near it, the globe redrawn
// at every step so that it follows the panel's edge.
#pragma once

#include <functional>

class QToolButton;
class QWidget;

class TSidePanelSlide {
public:
    // Wide enough for the page control's three tabs and the compass.
    static constexpr int OpenWidth = 277;
    // Closed, only the slide button shows.
    static constexpr int ClosedWidth = 19;

    TSidePanelSlide(QWidget& panel, QToolButton& button, std::function<void()> redrawGlobe);

    // Opens a closed panel, closes an open one.
    void Toggle();

private:
    void Open();
    void Close();
    void Step(int delta);

    QWidget& m_panel;
    QToolButton& m_button;
    std::function<void()> m_redrawGlobe;
    int m_width = 0;
    bool m_sliding = false;
};
