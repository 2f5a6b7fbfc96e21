/*
 * Builds the program's windows and wires them together. The main window is made first and owns the
 * handle; each other window gets it as parent. A TAppWindows record collects all the pointers and
 * is handed to the main window once every window exists. The survey window is then hooked to the
 * main window's navigation, so position reports reach it only while it is open and visible.
 */
#include "app/AppWindows.h"

#include "app/FormBrumex.h"
#include "app/FormConfig.h"
#include "app/FormDirSelect.h"
#include "app/FormEdPointPres.h"
#include "app/FormEdPoliPres.h"
#include "app/FormEdPonto.h"
#include "app/FormPresenters.h"
#include "app/FormRotas.h"
#include "app/Formatting.h"
#include "app/GpsNavigation.h"
#include "app/SurveyLink.h"
#include "survey/FormRastr.h"

std::vector<QWidget*> TAppWindows::InCreationOrder() const
{
    // Same order as CreateAppWindows makes them, main window first.
    return { FormBrumex, FormConfig, FormEdPointPres, FormEdPoliPres, FormEdPonto, FormPresenters,
        FormDirSelect, FormRastr, FormRotas };
}

std::unique_ptr<TFormBrumex> CreateAppWindows()
{
    auto main = std::make_unique<TFormBrumex>();
    TAppWindows windows;
    windows.FormBrumex = main.get();
    windows.FormConfig = new TFormConfig(main.get());
    FollowFormatChoicesOf(windows.FormConfig);
    windows.FormEdPointPres = new TFormEdPointPres(main.get());
    windows.FormEdPoliPres = new TFormEdPoliPres(main.get());
    windows.FormEdPonto = new TFormEdPonto(main.get());
    windows.FormPresenters = new TFormPresenters(main.get());
    windows.FormDirSelect = new TFormDirSelect(main.get());
    windows.FormRastr = new TFormRastr(std::make_unique<TSurveyLink>(*main), main.get());
    windows.FormRotas = new TFormRotas(main.get());
    // Comes after both editors are made, so the presenters window never receives a null editor.
    windows.FormPresenters->SetEditors(windows.FormEdPointPres, windows.FormEdPoliPres);
    // Called only once every pointer in `windows` is set, so the main window gets a complete set.
    main->SetWindows(windows);
    // While the survey window is open and on the screen it takes the
    // position reports.
    TFormRastr* survey = windows.FormRastr;
    // The lambdas keep a raw pointer to the survey window. That is valid because the survey window
    // has the main window as parent, and the main window owns Navigation.
    main->Navigation->SurveyVisible = [survey] { return survey->IsOpen() && survey->isVisible(); };
    main->Navigation->OnSurveyReport
        = [survey](bool warning, TDateTime time, double lat, double lon, double speed, double course,
              double mag) { survey->GPSMinGPSData(warning, time, lat, lon, speed, course, mag); };
    return main;
}
