// The main window uses the screen it opens on, its lists grow with it, and
// it opens again where the user left it.
#include "MainWindowFixture.h"

#include "app/FormBrumex.h"
#include "app/Settings.h"
#include "app/StringGrid.h"
#include "app/WindowPlacement.h"

#include <QFrame>

namespace {

TEST(WindowPlacement, AFirstStartUsesMostOfTheScreenCentred)
{
    const QSize designed(837, 625);
    const struct {
        QRect available;
        QRect expected;
    } cases[] = {
        { { 0, 0, 1280, 900 }, { 128, 90, 1024, 720 } },
        // A second screen to the right of the first.
        { { 1280, 0, 1920, 1050 }, { 1280 + 192, 105, 1536, 840 } },
        // A small screen: the designed size, as far as the screen allows.
        { { 0, 0, 1024, 700 }, { 93, 37, 837, 625 } },
        { { 0, 0, 800, 600 }, { 0, 0, 800, 600 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowPlacement::FirstStartGeometry(designed, c.available), c.expected)
            << c.available.width();
}

TEST(WindowPlacement, TheBottomPanelGrowsWithATallWindow)
{
    EXPECT_EQ(WindowPlacement::BottomPanelHeight(500), 87);
    EXPECT_EQ(WindowPlacement::BottomPanelHeight(625), 87);
    EXPECT_EQ(WindowPlacement::BottomPanelHeight(925), 187);
}

class WindowPlacementTest : public MainWindowFixture { };

TEST_F(WindowPlacementTest, TheListsGrowWithTheWindowAndItsPlaceIsKept)
{
    Start();
    const int rowsBefore = form->GridLayers->height();
    form->resize(1000, 925);
    QApplication::processEvents();
    EXPECT_EQ(form->PanelBaixo->height(), 187);
    EXPECT_GE(form->GridLayers->height(), rowsBefore + 90);
    Picture(*form, "tall-window");

    // Within the session's write delay, a window opened from the store has that size.
    const auto reopenedSize = [this] {
        QWidget reopened;
        WindowPlacement::Place(reopened, Store()->value(WindowGeometryKey).toByteArray());
        return reopened.size();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return reopenedSize() == QSize(1000, 925); }, 20000));
}

TEST_F(WindowPlacementTest, ADamagedStoredPlaceOpensAsAFirstStart)
{
    QWidget window;
    window.resize(837, 625);
    WindowPlacement::Place(window, "not a window geometry");
    EXPECT_EQ(window.geometry(),
        WindowPlacement::FirstStartGeometry({ 837, 625 }, window.screen()->availableGeometry()));
}

} // namespace
