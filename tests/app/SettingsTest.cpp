/*
 * Checks how settings travel between the store and the config dialog, the main window, and the
 * globals Vars and Survey. Loading happens at the main window's first activation, which is why
 * Start pairs CreateWindows with FormActivate, and saving happens in FormClose. A second
 * activation reloads nothing, and a close before any activation writes no file. Most unreadable
 * values fall back to a default one by one, while an unreadable survey counter or switch ends the
 * load with one message and leaves the store untouched at close. Stored reads every value back as
 * text, so numbers and flags compare as "2" or "true".
 */
#include "app/Settings.h"
#include "AppFixture.h"
#include "app/FormConfig.h"
#include "app/Vars.h"
#include "survey/SurveyState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <functional>

namespace {

// Raw bytes of the store file, empty when it cannot be opened, so two reads show whether a close
// rewrote it.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class SettingsTest : public AppFixture {
protected:
    TFormConfig& Config() { return *Windows().FormConfig; }

    // A program start: the windows are created and the main window activated.
    TFormBrumex& Start()
    {
        TFormBrumex& brumex = CreateWindows();
        brumex.FormActivate();
        return brumex;
    }

    void Store(const QString& name, const QVariant& value) { AppFixture::Store()->setValue(name, value); }
    QString Stored(const QString& name) { return AppFixture::Store()->value(name).toString(); }
};

TEST_F(SettingsTest, FirstStartWritesEveryDefault)
{
    Start();
    // The environment file's default path lies under the data home.
    const QString arqEnv = DataHome() + "/Morvenko/Brumex/GlEnv";
    const std::pair<QString, QString> expected[] = {
        { "UnMed", "0" },
        { "GPSSerial", "true" },
        { "IPGPS", "192.168.0.10" },
        { "PtGPS", "23" },
        { "GPSD", "false" },
        { "HostGPSD", "localhost" },
        { "PtGPSD", "2947" },
        { "DistCheg", "20" },
        { "FormCoord", "0" },
        { "EscWaypt", "35" },
        { "PortGPS", "COM1" },
        { "EspLon", "15" },
        { "EspLat", "15" },
        { "Sobrepor", "false" },
        { "SombraNoite", "false" },
        { "DirCartasBMP", "Cartas/" },
        { "DirLayers", "Layers/" },
        { "DirWayPoints", "WayPoints/" },
        { "DirRotas", "Rotas/" },
        { "ArqEnv", arqEnv },
        { "AnimarGlobo", "true" },
        { "MemorizarLayers", "true" },
        { "O1", "0" },
        { "O2", "0" },
        { "O3", "0" },
        { "R1", "false" },
        { "R2", "false" },
        { "R3", "false" },
        { "L1", "false" },
        { "L2", "false" },
        { "L3", "false" },
        { "DispCOM1", "/dev/ttyUSB0" },
        { "DispCOM2", "/dev/ttyACM0" },
        { "DispCOM3", "/dev/ttyS0" },
        { "DispCOM4", "/dev/ttyS1" },
    };
    // and the main window's size and place
    EXPECT_TRUE(AppFixture::Store()->contains(WindowGeometryKey));
    // The 35 listed keys plus the window geometry make 36 top-level keys, so any extra key written
    // at the first start fails here.
    EXPECT_EQ(AppFixture::Store()->childKeys().size(), std::size(expected) + 1);
    for (const auto& [name, value] : expected)
        EXPECT_EQ(Stored(name), value) << name.toStdString();

    // The dialog shows what the defaults stand for: UnMed 0 as the first unit entry, PortGPS as
    // COM1, and the serial radio checked because GPSSerial is true.
    EXPECT_EQ(Config().CbUnMed->currentText(), "Métricas (m , km/h)");
    EXPECT_EQ(Config().CBFormCoord->currentText(), "ddd°mm.mmm’;");
    EXPECT_EQ(Config().CBPortGPS->currentText(), "COM1");
    EXPECT_EQ(Config().EdDispGPS->text(), "/dev/ttyUSB0");
    EXPECT_EQ(Config().EdIPGPS->text(), "192.168.0.10");
    EXPECT_EQ(Config().EdPortGPS->text(), "23");
    EXPECT_EQ(Config().EdDistCheg->text(), "20");
    EXPECT_TRUE(Config().RBSerial->isChecked());
    EXPECT_EQ(Vars.DirLayers, "Layers/");
    EXPECT_EQ(Vars.ArqEnv, arqEnv);
    EXPECT_TRUE(Vars.AnimarGlobo);
}

TEST_F(SettingsTest, ChangedValuesSurviveARestart)
{
    TFormBrumex& first = Start();
    Config().CbUnMed->setCurrentIndex(2);
    Config().RBEthernet->setChecked(true);
    Config().EdIPGPS->setText("10.1.2.3");
    Config().EdPortGPS->setText("4001");
    Config().EdDistCheg->setText("75");
    Config().CBFormCoord->setCurrentIndex(2);
    Config().CBPortGPS->setCurrentIndex(2);
    // Device 2 belongs to the third port, COM3, selected just above. After the restart the device
    // field shows it, while device 0 keeps its /dev/ttyUSB0 default.
    Config().SetDevice(2, "/dev/serial/by-id/usb-gps");
    first.TBEscWaypt->setValue(60);
    first.EditLon->setText("30");
    first.EditLat->setText("10");
    first.CheckBoxSobreporLinhas->setChecked(true);
    // Clicking the shadow button is what sets SombraNoite, which is checked below both as a flag
    // and as which of the two buttons is down.
    first.SpeedButtonComSombra->click();
    Vars.DirLayers = "/srv/layers/";
    Vars.AnimarGlobo = false;
    Survey.O1 = 12.75;
    Survey.O3 = -3.5;
    Survey.R2 = true;
    Survey.L3 = true;
    ASSERT_TRUE(first.FormClose());
    // Windows and globals are reset after the close, so every value below can only have come from
    // the store.
    DestroyWindows();
    Vars = TVars {};
    Survey = TSurveyState {};

    TFormBrumex& second = Start();
    EXPECT_EQ(Config().CbUnMed->currentIndex(), 2);
    EXPECT_TRUE(Config().RBEthernet->isChecked());
    // The Ethernet choice also decides which group box is visible.
    EXPECT_FALSE(Config().GBEther->isHidden());
    EXPECT_TRUE(Config().GBSerial->isHidden());
    EXPECT_EQ(Config().EdIPGPS->text(), "10.1.2.3");
    EXPECT_EQ(Config().EdPortGPS->text(), "4001");
    EXPECT_EQ(Config().EdDistCheg->text(), "75");
    EXPECT_EQ(Config().CBFormCoord->currentIndex(), 2);
    EXPECT_EQ(Config().CBPortGPS->currentText(), "COM3");
    EXPECT_EQ(Config().EdDispGPS->text(), "/dev/serial/by-id/usb-gps");
    EXPECT_EQ(Config().Device(0), "/dev/ttyUSB0");
    EXPECT_EQ(second.TBEscWaypt->value(), 60);
    EXPECT_EQ(second.EditLon->text(), "30");
    EXPECT_EQ(second.EditLat->text(), "10");
    EXPECT_TRUE(second.CheckBoxSobreporLinhas->isChecked());
    EXPECT_TRUE(second.SpeedButtonComSombra->isChecked());
    EXPECT_FALSE(second.SpeedButtonSemSombra->isChecked());
    EXPECT_TRUE(Vars.SombraNoite);
    EXPECT_EQ(Vars.DirLayers, "/srv/layers/");
    EXPECT_FALSE(Vars.AnimarGlobo);
    EXPECT_EQ(Survey.O1, 12.75);
    EXPECT_EQ(Survey.O3, -3.5);
    EXPECT_TRUE(Survey.R2);
    EXPECT_FALSE(Survey.R1);
    EXPECT_TRUE(Survey.L3);
}

TEST_F(SettingsTest, UnreadableValuesTakeTheirFallback)
{
    // Each case stores one unreadable value before the start and checks what the widget or global
    // shows instead. FormCoord falls back to index 1, not to the 0 a first start writes. Ports out
    // of range fall back: 70000 for PtGPS, and both 0 and 65536 for PtGPSD. Flags stored as text
    // differ: "1" reads as true, while "0" and "sim" read as false.
    const struct {
        const char* name;
        QVariant stored;
        std::function<void(const TFormConfig&, const TFormBrumex&)> check;
    } cases[] = {
        { "FormCoord", "dois", [](auto& c, auto&) { EXPECT_EQ(c.CBFormCoord->currentIndex(), 1); } },
        { "FormCoord", 7, [](auto& c, auto&) { EXPECT_EQ(c.CBFormCoord->currentIndex(), 1); } },
        { "UnMed", 3, [](auto& c, auto&) { EXPECT_EQ(c.CbUnMed->currentIndex(), 0); } },
        { "GPSSerial", "talvez", [](auto& c, auto&) { EXPECT_TRUE(c.RBSerial->isChecked()); } },
        { "IPGPS", "", [](auto& c, auto&) { EXPECT_EQ(c.EdIPGPS->text(), "192.168.0.10"); } },
        { "PtGPS", "telnet", [](auto& c, auto&) { EXPECT_EQ(c.EdPortGPS->text(), "23"); } },
        { "PtGPS", 70000, [](auto& c, auto&) { EXPECT_EQ(c.EdPortGPS->text(), "23"); } },
        { "PtGPSD", 0, [](auto& c, auto&) { EXPECT_EQ(c.EdPortGpsd->text(), "2947"); } },
        { "PtGPSD", 65536, [](auto& c, auto&) { EXPECT_EQ(c.EdPortGpsd->text(), "2947"); } },
        { "HostGPSD", "", [](auto& c, auto&) { EXPECT_EQ(c.EdHostGpsd->text(), "localhost"); } },
        { "EscWaypt", 500, [](auto&, auto& b) { EXPECT_EQ(b.TBEscWaypt->value(), 35); } },
        { "PortGPS", "COM9", [](auto& c, auto&) { EXPECT_EQ(c.CBPortGPS->currentText(), "COM1"); } },
        { "DispCOM2", "", [](auto& c, auto&) { EXPECT_EQ(c.Device(1), "/dev/ttyACM0"); } },
        { "EspLon", "x", [](auto&, auto& b) { EXPECT_EQ(b.EditLon->text(), "15"); } },
        { "Sobrepor", "sim", [](auto&, auto& b) { EXPECT_FALSE(b.CheckBoxSobreporLinhas->isChecked()); } },
        { "SombraNoite", "1", [](auto&, auto& b) { EXPECT_TRUE(b.SpeedButtonComSombra->isChecked()); } },
        { "DirLayers", "", [](auto&, auto&) { EXPECT_EQ(Vars.DirLayers, "Layers/"); } },
        { "DirWayPoints", QStringList { "a", "b" },
            [](auto&, auto&) { EXPECT_EQ(Vars.DirWayPoints, "WayPoints/"); } },
        { "ArqEnv", "", [](auto&, auto&) { EXPECT_TRUE(Vars.ArqEnv.endsWith("/Morvenko/Brumex/GlEnv")); } },
        { "AnimarGlobo", "0", [](auto&, auto&) { EXPECT_FALSE(Vars.AnimarGlobo); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store file is removed and the globals reset, so each case starts with only its one
        // value stored.
        QFile::remove(StoreFile());
        Vars = TVars {};
        Survey = TSurveyState {};
        Store(c.name, c.stored);
        TFormBrumex& brumex = Start();
        c.check(Config(), brumex);
        DestroyWindows();
    }
}

TEST_F(SettingsTest, UnreadableArrivalDistanceLeavesThePortAlone)
{
    // The arrival distance falls back on its own; the port stored beside it is still read.
    Store("DistCheg", "perto");
    Store("PtGPS", 4001);
    Start();
    EXPECT_EQ(Config().EdDistCheg->text(), "20");
    EXPECT_EQ(Config().EdPortGPS->text(), "4001");
}

TEST_F(SettingsTest, UnreadableOdometerEndsWithoutTouchingTheStore)
{
    Store("UnMed", 2);
    Store("O2", "doze");
    CloseNextModal();
    TFormBrumex& brumex = Start();
    // The unreadable odometer gives one message naming the key in quotes and its value, and
    // FirstActivation stays true.
    ASSERT_EQ(ModalTexts().size(), 1);
    EXPECT_TRUE(ModalTexts()[0].contains("\"O2\"")) << ModalTexts()[0].toStdString();
    EXPECT_TRUE(ModalTexts()[0].contains("doze"));
    EXPECT_TRUE(Vars.FirstActivation);

    // The store's bytes are compared across the close: a load that ended this way saves nothing,
    // so the bad value and the others remain as they were.
    const QByteArray before = FileBytes(StoreFile());
    EXPECT_TRUE(brumex.FormClose());
    EXPECT_EQ(FileBytes(StoreFile()), before);
    EXPECT_EQ(Stored("O2"), "doze");
    EXPECT_EQ(Stored("UnMed"), "2");
}

TEST_F(SettingsTest, UnreadableSurveySwitchEndsToo)
{
    Store("L2", "ligado");
    CloseNextModal();
    Start();
    ASSERT_EQ(ModalTexts().size(), 1);
    // The survey switch L2 ends the load the same way and stays stored.
    EXPECT_TRUE(ModalTexts()[0].contains("\"L2\""));
    EXPECT_EQ(Stored("L2"), "ligado");
}

TEST_F(SettingsTest, PortThatIsNotANumberKeepsTheStoredPortAndSavesTheRest)
{
    Store("PtGPS", 4001);
    TFormBrumex& brumex = Start();
    Config().EdPortGPS->clear();
    Config().CbUnMed->setCurrentIndex(1);
    // Empty fields are stored differently: the empty arrival distance saves its default 20, the
    // empty longitude spacing saves 0, and the empty port keeps the stored 4001 with one message
    // about the port.
    Config().EdDistCheg->clear();
    brumex.EditLon->setText("");
    Survey.O1 = 7.25;
    CloseNextModal();
    EXPECT_TRUE(brumex.FormClose());
    ASSERT_EQ(ModalTexts().size(), 1);
    EXPECT_TRUE(ModalTexts()[0].contains("porta"));
    EXPECT_EQ(Stored("PtGPS"), "4001");
    EXPECT_EQ(Stored("UnMed"), "1");
    EXPECT_EQ(Stored("DistCheg"), "20");
    EXPECT_EQ(Stored("EspLon"), "0");
    EXPECT_EQ(Stored("O1"), "7.25");
}

TEST_F(SettingsTest, StoreThatCannotBeOpenedLoadsAndSavesNothing)
{
    // A folder where the settings file should be cannot be read or written.
    ASSERT_TRUE(QDir().mkpath(StoreFile()));
    TFormBrumex& brumex = Start();
    // Nothing is loaded: the IP field and DirLayers stay empty. The port field and the waypoint
    // scale show 23 and 35 without any value read, and FirstActivation is false.
    EXPECT_EQ(Config().EdIPGPS->text(), "");
    EXPECT_EQ(Config().EdPortGPS->text(), "23");
    EXPECT_EQ(brumex.TBEscWaypt->value(), 35);
    EXPECT_EQ(Vars.DirLayers, "");
    EXPECT_FALSE(Vars.FirstActivation);

    // The failed save gives one message naming the store path, and the folder is left as it was.
    CloseNextModal();
    EXPECT_TRUE(brumex.FormClose());
    ASSERT_EQ(ModalTexts().size(), 1);
    EXPECT_TRUE(ModalTexts()[0].contains(StoreFile()));
    EXPECT_TRUE(QFileInfo(StoreFile()).isDir());
}

TEST_F(SettingsTest, SecondActivationLoadsNothing)
{
    TFormBrumex& brumex = Start();
    // Values stored after the first activation are not picked up by the second.
    Store("UnMed", 2);
    Store("EscWaypt", 80);
    brumex.FormActivate();
    EXPECT_EQ(Config().CbUnMed->currentIndex(), 0);
    EXPECT_EQ(brumex.TBEscWaypt->value(), 35);
}

TEST_F(SettingsTest, CloseBeforeTheFirstActivationWritesNothing)
{
    TFormBrumex& brumex = CreateWindows();
    // A close with no activation writes no store file at all.
    EXPECT_TRUE(brumex.FormClose());
    EXPECT_FALSE(QFile::exists(StoreFile()));
}

TEST_F(SettingsTest, TheGpsdChoiceSurvivesARestart)
{
    TFormBrumex& first = Start();
    Config().RBGpsd->setChecked(true);
    Config().EdHostGpsd->setText("gps.local");
    Config().EdPortGpsd->setText("12947");
    ASSERT_TRUE(first.FormClose());
    DestroyWindows();
    // Only Vars is reset here; the gpsd fields come back from the store.
    Vars = TVars {};

    Start();
    EXPECT_TRUE(Config().RBGpsd->isChecked());
    // The gpsd choice shows its own group box and hides the other two, and GpsdPort returns the
    // port as the number 12947.
    EXPECT_FALSE(Config().GBGpsd->isHidden());
    EXPECT_TRUE(Config().GBEther->isHidden());
    EXPECT_TRUE(Config().GBSerial->isHidden());
    EXPECT_EQ(Config().EdHostGpsd->text(), "gps.local");
    EXPECT_EQ(Config().GpsdPort(), 12947);
}
