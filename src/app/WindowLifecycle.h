// The main window's life: its first activation (the settings loaded, the
// shipped files provided, the globe set up with the kept session) and its
// close (the position inputs stopped, the user asked about unsaved layers,
// the settings and the session stored), or the close the system asks for.
// It keeps the session: the view, the open layers and the settings written
// as they change.
#pragma once

#include <memory>

class TFormBrumex;
class TGlobeLayer;
class TSessionKeeper;

class TWindowLifecycle {
public:
    explicit TWindowLifecycle(TFormBrumex& form);
    ~TWindowLifecycle();

    TSessionKeeper& Session() const { return *m_session; }

    // False when the settings could not be read: the window then closes.
    bool RunFirstActivation();
    // The close sequence; false when the close is cancelled.
    bool Close();
    // Nothing is asked: the settings and the session are written and the
    // layers' unsaved changes kept as recovery copies for the next start.
    void CloseOnSignal();

private:
    bool LoadSettingsOrEnd();

    // Steps of the first activation and of the close that belong to the
    // receiver, the network client, the survey window, the layer tools and
    // the globe; each one is empty until its component joins the window.
    void ApplyReceiverPort();
    void ApplyNetworkAddress();
    void FreeSurveySlots();
    void SizeIconsGrid();
    // Without a kept session the world layer opens as a layer of the user's.
    void GlobeSetup();
    bool OpenWorldLayer();
    void StopPositionInputs();
    bool CloseLayers();
    // Answers whether the close may go on.
    bool AskToSaveLayer(TGlobeLayer& layer);
    void SaveWaypointLayer();

    TFormBrumex& m_form;
    std::unique_ptr<TSessionKeeper> m_session;
    bool m_settingsLoaded = false;
};
