/*
 * Google tests for the settings window used on its own, without the main window. They check its
 * tabs and choices, which connection group is shown, and how the gpsd address and the serial
 * device are read. They also check which edits reach the receiver through SerialPortChosen and
 * NetworkAddressChosen. The fixture gives the form two query lambdas that read serialActive and
 * networkConnected. A test sets those flags and then shows the form, which disables the fields of
 * an open connection. Device listing reads from temporary directories that stand in as the /dev
 * and /sys roots.
 */
#include "app/FormConfig.h"
#include "common/TestPictures.h"
#include "common/WaitFor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Collects every item text of a combo box in order, so a whole list can be compared at once.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

} // namespace

class FormConfigTest : public ::testing::Test {
protected:
    TFormConfig form;
    // Read through the lambdas installed in SetUp, so a test can flip them between showing the
    // form and hiding it.
    bool serialActive = false;
    bool networkConnected = false;

    void SetUp() override
    {
        // The lambdas capture this, so they read the fixture's flags at the moment they are
        // called, not a copy made here.
        form.SetInputStateQueries([this] { return serialActive; }, [this] { return networkConnected; });
    }
};

TEST_F(FormConfigTest, ShowsItsTabsAndChoices)
{
    EXPECT_EQ(form.windowTitle(), "Brumex - Configuração");
    EXPECT_EQ(form.size(), QSize(389, 317));
    ASSERT_EQ(form.PageControlConfig->count(), 2);
    EXPECT_EQ(form.PageControlConfig->tabText(0), "Globo");
    EXPECT_EQ(form.PageControlConfig->tabText(1), "GPS");
    EXPECT_EQ(Items(form.CbUnMed),
        QStringList({ "Métricas (m , km/h)", "Terrestres (mi , mi/h)", "Náuticas(nm , kt)" }));
    EXPECT_EQ(Items(form.CBFormCoord), QStringList({ "ddd°mm.mmm’;", "ddd°mm’ss.s\";", "ddd°mm’ss\"tt;" }));
    EXPECT_EQ(Items(form.CBPortGPS), QStringList({ "COM1", "COM2", "COM3", "COM4" }));
    EXPECT_EQ(Items(form.ComboBox1), QStringList({ "2400", "4800", "9600", "19200" }));
    EXPECT_EQ(form.ComboBox1->currentText(), "4800");
    EXPECT_TRUE(form.RBSerial->isChecked());
    EXPECT_EQ(form.RBSerial->text(), "Serial");
    EXPECT_EQ(form.RBEthernet->text(), "Ethernet");
}

TEST_F(FormConfigTest, OnlyTheChosenConnectionGroupIsShown)
{
    // Checks that only the chosen button's group box and bevel are shown, and that both others are
    // hidden.
    const auto shown = [this](QRadioButton* chosen) {
        const struct {
            QRadioButton* button;
            QWidget* group;
            QWidget* bevel;
        } choices[] = { { form.RBSerial, form.GBSerial, form.BevelSerial },
            { form.RBEthernet, form.GBEther, form.BevelEther },
            { form.RBGpsd, form.GBGpsd, form.BevelGpsd } };
        for (const auto& c : choices) {
            // !isHidden is used instead of isVisible because the form is never shown here, so
            // isVisible would be false for every widget.
            EXPECT_EQ(!c.group->isHidden(), c.button == chosen) << c.button->text().toStdString();
            EXPECT_EQ(!c.bevel->isHidden(), c.button == chosen) << c.button->text().toStdString();
        }
    };
    shown(form.RBSerial);
    form.RBEthernet->click();
    shown(form.RBEthernet);
    form.RBGpsd->click();
    shown(form.RBGpsd);
    EXPECT_EQ(form.RBGpsd->text(), "gpsd");
    form.RBSerial->click();
    shown(form.RBSerial);
}

TEST_F(FormConfigTest, GpsdAddressDefaultsToLocalhostAndTakesPortsFrom1To65535)
{
    EXPECT_EQ(form.GpsdHost(), "localhost");
    EXPECT_EQ(form.GpsdPort(), 2947);
    const struct {
        const char* typed;
        std::optional<quint16> port;
    } cases[] = { { "1", 1 }, { "65535", 65535 }, { "0", std::nullopt }, { "", std::nullopt },
        { "65536", std::nullopt } };
    for (const auto& c : cases) {
        form.EdPortGpsd->setText(c.typed);
        EXPECT_EQ(form.GpsdPort(), c.port) << c.typed;
    }
    // The host is trimmed, and a blank host falls back to localhost.
    form.EdHostGpsd->setText("  ");
    EXPECT_EQ(form.GpsdHost(), "localhost");
    form.EdHostGpsd->setText(" 10.0.0.7 ");
    EXPECT_EQ(form.GpsdHost(), "10.0.0.7");

    bool gpsdActive = true;
    // With gpsd reported active, showing the form locks both gpsd fields.
    form.SetGpsdStateQuery([&] { return gpsdActive; });
    form.show();
    EXPECT_FALSE(form.EdHostGpsd->isEnabled());
    EXPECT_FALSE(form.EdPortGpsd->isEnabled());
}

TEST_F(FormConfigTest, ListsThePluggedInReceiversStableNamesFirstAndStillTakesATypedPath)
{
    QTemporaryDir dev, sys;
    ASSERT_TRUE(dev.isValid() && sys.isValid());
    QDir(dev.path()).mkpath("serial/by-id");
    // A directory named like a device must not be listed.
    QDir(dev.path()).mkpath("ttyUSB7"); // a folder is no device
    // Opening a file for writing creates it empty. tty, ttyprintk and sda must be left out of the
    // list, and so must ttyS1, by its type file below.
    for (const char* name : { "ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "tty", "ttyprintk", "sda" })
        QFile(dev.filePath(name)).open(QIODevice::WriteOnly);
    // The by-id links point at ttyACM0 and ttyUSB2, and they come first in the expected list,
    // Prolific before u-blox.
    QFile::link(dev.filePath("ttyACM0"), dev.filePath("serial/by-id/usb-u-blox_AG_GNSS_receiver-if00"));
    QFile::link(dev.filePath("ttyUSB2"), dev.filePath("serial/by-id/usb-Prolific_USB-Serial-if00-port0"));
    // No UART behind ttyS1.
    for (const auto& [name, type] : { std::pair { "ttyS0", "4" }, std::pair { "ttyS1", "0" } }) {
        // Each serial port gets a class/tty/<name>/type file under the /sys root; ttyS0 reads "4"
        // and ttyS1 reads "0".
        QDir(sys.path()).mkpath(QStringLiteral("class/tty/") + name);
        QFile file(sys.filePath(QStringLiteral("class/tty/%1/type").arg(name)));
        file.open(QIODevice::WriteOnly);
        file.write(type);
    }
    form.SetDeviceRoots(dev.path(), sys.path());
    form.PageControlConfig->setCurrentIndex(1);
    form.show();
    const QString d = dev.path();
    // After the links come the plain devices: ttyUSB2 before ttyUSB10, an order by number, not by
    // text (which would put 10 first), then ttyACM0, then ttyS0.
    EXPECT_EQ(Items(form.CBDispGPS),
        QStringList({ d + "/serial/by-id/usb-Prolific_USB-Serial-if00-port0",
            d + "/serial/by-id/usb-u-blox_AG_GNSS_receiver-if00", d + "/ttyUSB2", d + "/ttyUSB10",
            d + "/ttyACM0", d + "/ttyS0" }));
    EXPECT_EQ(form.EdDispGPS->text(), "/dev/ttyUSB0") << "listing keeps the device typed";

    QSignalSpy chosen(&form, &TFormConfig::SerialPortChosen);
    form.CBDispGPS->showPopup();
    QWidget* popup = form.CBDispGPS->view()->window();
    // The popup is waited for before the pictures are taken, so they show the open list.
    ASSERT_TRUE(WaitFor([popup] { return popup->isVisible(); }));
    SaveTestPicture(form, "settings-gps-ports");
    SaveTestPicture(*popup, "settings-gps-port-list");
    form.CBDispGPS->hidePopup();
    form.CBDispGPS->setCurrentIndex(1);
    // setCurrentIndex does not emit textActivated, which Qt sends only for a user's choice, so the
    // choice is emitted by hand.
    emit form.CBDispGPS->textActivated(form.CBDispGPS->itemText(1));
    // Port index 0 is current, so the chosen entry becomes port 0's device.
    EXPECT_EQ(form.Device(0), d + "/serial/by-id/usb-u-blox_AG_GNSS_receiver-if00");
    ASSERT_FALSE(chosen.isEmpty());
    EXPECT_EQ(chosen.last()[1].toString(), form.Device(0));

    // A path that is not in the list is still taken as typed.
    form.EdDispGPS->selectAll();
    QTest::keyClicks(form.EdDispGPS, "/dev/rfcomm0");
    EXPECT_EQ(form.Device(0), "/dev/rfcomm0");
}

TEST_F(FormConfigTest, PortChoiceReachesAClosedReceiverOnly)
{
    QSignalSpy chosen(&form, &TFormConfig::SerialPortChosen);
    // Changing the port emits once, with the new index and that port's device, which the device
    // box then shows.
    form.CBPortGPS->setCurrentIndex(1);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0][0].toInt(), 1);
    EXPECT_EQ(chosen[0][1].toString(), "/dev/ttyACM0");
    EXPECT_EQ(form.EdDispGPS->text(), "/dev/ttyACM0");

    // Reported open, the receiver locks the port and device fields when the form is shown, and
    // neither the port nor the baud choice emits.
    serialActive = true;
    form.show();
    EXPECT_FALSE(form.CBPortGPS->isEnabled());
    EXPECT_FALSE(form.EdDispGPS->isEnabled());
    form.CBPortGPS->setCurrentIndex(3);
    form.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(chosen.size(), 1);
    form.hide();

    serialActive = false;
    form.show();
    EXPECT_TRUE(form.CBPortGPS->isEnabled());
    form.ComboBox1->setCurrentIndex(2); // the baud choice runs the same handler
    ASSERT_EQ(chosen.size(), 2);
    // The second emission carries port index 3, the choice made while the receiver was open.
    EXPECT_EQ(chosen[1][0].toInt(), 3);
}

TEST_F(FormConfigTest, PortNamesOutsideTheListLeaveThePortUnchanged)
{
    // Only the four listed names match, case-sensitively: "COM4" is index 3, while "com1", "COM5"
    // and "" give -1.
    EXPECT_EQ(TFormConfig::ComIndex("COM4"), 3);
    EXPECT_EQ(TFormConfig::ComIndex("COM5"), -1);
    EXPECT_EQ(TFormConfig::ComIndex("com1"), -1);
    EXPECT_EQ(TFormConfig::ComIndex(""), -1);
}

TEST_F(FormConfigTest, EachPortKeepsItsOwnDevice)
{
    QSignalSpy chosen(&form, &TFormConfig::SerialPortChosen);
    // Index 2 is COM3.
    form.CBPortGPS->setCurrentIndex(2);
    form.EdDispGPS->selectAll();
    QTest::keyClicks(form.EdDispGPS, "/dev/ttyUSB3");
    EXPECT_EQ(form.Device(2), "/dev/ttyUSB3");
    EXPECT_EQ(chosen.last()[1].toString(), "/dev/ttyUSB3");
    form.CBPortGPS->setCurrentIndex(0);
    // Each port keeps its own device, so switching away and back restores /dev/ttyUSB3 for index 2
    // and leaves port 0 on /dev/ttyUSB0.
    EXPECT_EQ(form.EdDispGPS->text(), "/dev/ttyUSB0");
    form.CBPortGPS->setCurrentIndex(2);
    EXPECT_EQ(form.EdDispGPS->text(), "/dev/ttyUSB3");
}

TEST_F(FormConfigTest, AddressChangesReachADisconnectedClientOnly)
{
    QSignalSpy chosen(&form, &TFormConfig::NetworkAddressChosen);
    // Each edit emits once, so two edits give two emissions, and the last one carries both current
    // values.
    form.EdPortGPS->setText("2323");
    form.EdIPGPS->setText("10.0.0.5");
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen[1][0].toString(), "10.0.0.5");
    EXPECT_EQ(chosen[1][1].toInt(), 2323);

    form.EdPortGPS->clear(); // no port number, nothing to hand over
    EXPECT_EQ(chosen.size(), 2);

    // Reported connected, the client locks both fields on show, and a new port emits nothing.
    networkConnected = true;
    form.show();
    EXPECT_FALSE(form.EdIPGPS->isEnabled());
    EXPECT_FALSE(form.EdPortGPS->isEnabled());
    form.EdPortGPS->setText("23");
    EXPECT_EQ(chosen.size(), 2);
}

TEST_F(FormConfigTest, PortFieldTakesOnlyPortNumbers)
{
    form.EdPortGPS->clear();
    // The field keeps the digits and drops the rest: "8x0-" becomes "80".
    QTest::keyClicks(form.EdPortGPS, "8x0-");
    EXPECT_EQ(form.EdPortGPS->text(), "80");
}
