/*
 * Gives each test a private settings file and data folder, fresh global state, and a guard against
 * dialogs left open. SetUp redirects XDG_DATA_HOME and QSettings into the temporary folder before
 * any window exists. TearDown closes a leftover modal and destroys the windows before it restores
 * the environment. The answer helpers set one-shot reactions to the next modal and record what
 * they saw in lists shared with their callbacks.
 */
#include "AppFixture.h"
#include "ToolDialogs.h"
#include "common/AnswerTimer.h"

#include "app/BrumexApplication.h"
#include "app/Vars.h"
#include "survey/SurveyState.h"

#include "formats/GlobeLYRWriter.h"
#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "platform/Cp1252.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <functional>

void AppFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    TBrumexApplication::SetIdentity();
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", DataHome().toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path() + "/config");
    Vars = TVars {};
    Survey = TSurveyState {};
    QObject::connect(&m_modalGuard, &QTimer::timeout, [this] { GuardModal(); });
    // Checked every 100 ms by GuardModal.
    m_modalGuard.start(100);
}

void AppFixture::TearDown()
{
    m_modalGuard.stop();
    if (QWidget* modal = QApplication::activeModalWidget())
        CloseModal(*modal, "still open when the test ended");
    m_main.reset();
    qputenv("XDG_DATA_HOME", m_oldDataHome);
}

void AppFixture::GuardModal()
{
    QWidget* modal = QApplication::activeModalWidget();
    // A different modal, or none, restarts the clock, so each dialog is timed from when it was
    // first seen.
    if (modal != m_modalSeen) {
        m_modalSeen = modal;
        m_modalSeenFor.start();
        return;
    }
    if (!modal)
        return;
    const bool failed = HasFailure();
    // A dialog seen for 1 s after the test has failed, or for 60 s otherwise, is closed and fails
    // the test.
    if (m_modalSeenFor.elapsed() < (failed ? 1000 : 60000))
        return;
    CloseModal(*modal, failed ? "left open after a failure" : "open for a minute with no answer");
}

void AppFixture::CloseModal(QWidget& modal, const char* why)
{
    ADD_FAILURE() << "dialog \"" << modal.windowTitle().toStdString() << "\" " << why << "; closed";
    // reject() lets a waiting exec() return; other widgets are simply closed.
    if (auto* dialog = qobject_cast<QDialog*>(&modal))
        dialog->reject();
    else
        modal.close();
}

std::unique_ptr<QSettings> AppFixture::Store() const
{
    auto settings
        = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, "Morvenko", "Brumex");
    settings->beginGroup("Conf");
    return settings;
}

QString AppFixture::StoreFile() const
{
    // The native user-scope file that QSettings places under the path set in SetUp, for
    // organization Morvenko and application Brumex.
    return m_dir.path() + "/config/Morvenko/Brumex.conf";
}

TFormBrumex& AppFixture::CreateWindows()
{
    m_main = CreateAppWindows();
    return *m_main;
}

void AppFixture::CloseNextModal()
{
    QTimer* timer = NewAnswerTimer(10);
    // The timer is the connection's context, so deleteLater also ends the connection. It keeps
    // firing until a modal appears, handles only that one, then removes itself. The list is a
    // shared copy of m_modalTexts.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, texts = m_modalTexts] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            texts->append(box->text());
        modal->close();
        timer->deleteLater();
    });
}

void AppFixture::Answer(QMessageBox::StandardButton button)
{
    OnNextModal<QMessageBox>([button, asked = m_asked](QMessageBox& box) {
        asked->append(box.windowTitle() + "|" + box.text());
        // The box must offer this button; clicking it closes the box with that answer.
        box.button(button)->click();
    });
}

void AppFixture::ChooseFile(const QString& file)
{
    OnNextModal<QFileDialog>([file](QFileDialog& dialog) { ChooseInFileDialog(dialog, file); });
}

QString AppFixture::WriteSquaresLayer(const QString& file, int squares)
{
    TGlobe4 scratch;
    TGlobeLayer& layer = scratch.LayerStore()->CreateLayer("TGlobeLayer");
    for (int i = 0; i < squares; ++i) {
        auto* object = new TGeoDataObject(&layer.ObjectSource());
        object->Title = "Q" + std::to_string(i);
        // Square i spans longitudes x to x + 5° and latitudes 0 to 5°: i = 0 gives x = -60°, and i
        // = 3 gives 0°. Each sum is done in 64 bits.
        const int32_t x = (i * 20 - 60) * GU_DEGREE, d = 5 * GU_DEGREE;
        for (const auto& [dx, dy] : { std::pair { 0, 0 }, { d, 0 }, { d, d }, { 0, d } })
            object->Chains.Chain(0).Add(MakeGeoPoint(int64_t { x } + dx, dy));
        object->State.include(TGlobeObjectState::osClosed);
        object->Changed();
    }
    TGlobeLYRWriter writer(layer);
    // A failed write is reported, but the name is still returned.
    EXPECT_TRUE(writer.WriteToFile(toCp1252(file)));
    return file;
}
