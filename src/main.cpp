// Brumex: the nine windows are created in order, the main window is shown, and
// from then on everything happens in event handlers until it closes, or until
// the system asks the program to end, which closes it without questions.
#include "app/AppPaths.h"
#include "app/AppWindows.h"
#include "app/BrumexApplication.h"
#include "app/FormBrumex.h"
#include "app/Settings.h"
#include "app/TerminationSignals.h"
#include "app/WindowPlacement.h"

#include <QSettings>

int main(int argc, char** argv)
{
    TBrumexApplication app(argc, argv);
    TAppPaths::DataDir(); // created at the first start
    std::unique_ptr<TFormBrumex> mainWindow = CreateAppWindows();
    TTerminationSignals termination;
    QObject::connect(&termination, &TTerminationSignals::Received, mainWindow.get(), [&mainWindow] {
        mainWindow->CloseOnSignal();
        QCoreApplication::quit();
    });
    WindowPlacement::Place(*mainWindow, OpenSettings()->value(WindowGeometryKey).toByteArray());
    mainWindow->show();
    mainWindow->activateWindow();
    return app.exec();
}
