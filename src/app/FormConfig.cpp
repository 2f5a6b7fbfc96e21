/*
 * Builds the settings dialog with a "Globo" tab and a "GPS" tab, and keeps one device path per COM
 * port in m_devices, seeded from DefaultDevice. Edits to the serial port, device, baud or network
 * fields reach the main window through SerialPortChosen and NetworkAddressChosen, but only while
 * the matching input query reports it not in use; ApplySerialPort and ApplyNetworkAddress emit
 * regardless. Each show and each activation runs FormActivate, which rebuilds the device list and
 * enables or disables the fields from those queries. The three radio buttons choose which
 * connection group is visible. The gpsd fields emit nothing and are read on demand through
 * GpsdHost and GpsdPort.
 */
#include "app/FormConfig.h"

#include "app/TypedValues.h"
#include "gps/SerialPorts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Pixel cap on the width of the device drop-down list; longer names are cut at their left end (see
// ListSerialDevices).
constexpr int kMaxDeviceListWidth = 560;

QLineEdit* NumberEdit(const char* name, int max, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setValidator(new QIntValidator(0, max, edit));
    edit->setMaximumWidth(80);
    return edit;
}

QFrame* Bevel(const char* name, QWidget* parent)
{
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QLatin1String(name));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    return bevel;
}

} // namespace

TFormConfig::TFormConfig(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormConfig"));
    setWindowTitle(QStringLiteral("Brumex - Configuração"));
    setFixedSize(389, 317);
    // Must come before the tabs are built, because CreateSerialGroup puts m_devices[0] into the
    // device field.
    for (int i = 0; i < PortCount; ++i)
        m_devices[i] = DefaultDevice(i);

    PageControlConfig = new QTabWidget(this);
    PageControlConfig->setObjectName(QStringLiteral("PageControlConfig"));
    // Tabs drawn as buttons.
    PageControlConfig->setDocumentMode(true);
    PageControlConfig->tabBar()->setDrawBase(false);
    PageControlConfig->setStyleSheet(QStringLiteral(
        "QTabBar::tab { border: 1px solid palette(mid); border-radius: 3px; padding: 3px 14px; margin: 3px; "
        "background: palette(button); }"
        "QTabBar::tab:selected { background: palette(midlight); border-color: palette(dark); }"));
    PageControlConfig->addTab(CreateGloboTab(), QStringLiteral("Globo"));
    PageControlConfig->addTab(CreateGpsTab(), QStringLiteral("GPS"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(PageControlConfig);

    // The toggled connections fire only on a change, and RBSerial was checked before they were
    // made, so the initial visibility has to be set here; without it all three groups would show.
    ShowConnectionGroup();
}

QWidget* TFormConfig::CreateGloboTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheetGlobo"));

    CbUnMed = new QComboBox(tab);
    CbUnMed->setObjectName(QStringLiteral("CbUnMed"));
    CbUnMed->addItems({ QStringLiteral("Métricas (m , km/h)"), QStringLiteral("Terrestres (mi , mi/h)"),
        QStringLiteral("Náuticas(nm , kt)") });

    CBFormCoord = new QComboBox(tab);
    CBFormCoord->setObjectName(QStringLiteral("CBFormCoord"));
    CBFormCoord->addItems({ QStringLiteral("ddd°mm.mmm’;"), QStringLiteral("ddd°mm’ss.s\";"),
        QStringLiteral("ddd°mm’ss\"tt;") });

    // Accepts 0 to 99999999 metres; the dialog starts at 20.
    EdDistCheg = NumberEdit("EdDistCheg", 99999999, tab);
    EdDistCheg->setText(QStringLiteral("20"));

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("Unidades de medida:"), tab));
    layout->addWidget(CbUnMed);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Formato das coordenadas"), tab));
    layout->addWidget(CBFormCoord);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("Distância (metros) para considerar que um"), tab));
    layout->addWidget(new QLabel(QStringLiteral("waypoint foi atingido"), tab));
    layout->addWidget(EdDistCheg);
    layout->addStretch();
    return tab;
}

QWidget* TFormConfig::CreateGpsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheetGPS"));

    RBSerial = new QRadioButton(QStringLiteral("Serial"), tab);
    RBSerial->setObjectName(QStringLiteral("RBSerial"));
    RBSerial->setChecked(true);
    RBEthernet = new QRadioButton(QStringLiteral("Ethernet"), tab);
    RBEthernet->setObjectName(QStringLiteral("RBEthernet"));
    RBGpsd = new QRadioButton(QStringLiteral("gpsd"), tab);
    RBGpsd->setObjectName(QStringLiteral("RBGpsd"));
    BevelSerial = Bevel("BevelSerial", tab);
    BevelEther = Bevel("BevelEther", tab);
    BevelGpsd = Bevel("BevelGpsd", tab);

    auto* choice = new QGridLayout;
    choice->addWidget(RBSerial, 0, 0);
    choice->addWidget(RBEthernet, 0, 1);
    choice->addWidget(RBGpsd, 0, 2);
    choice->addWidget(BevelSerial, 1, 0);
    choice->addWidget(BevelEther, 1, 1);
    choice->addWidget(BevelGpsd, 1, 2);

    auto* layout = new QVBoxLayout(tab);
    layout->addWidget(new QLabel(QStringLiteral("Tipo de comunicação"), tab));
    layout->addLayout(choice);
    layout->addWidget(CreateSerialGroup());
    layout->addWidget(CreateEtherGroup());
    layout->addWidget(CreateGpsdGroup());
    layout->addStretch();

    // A switch fires toggled twice, once for the button turned off and once for the one turned on.
    // ShowConnectionGroup reads all three states, so both calls end the same.
    for (QRadioButton* button : { RBSerial, RBEthernet, RBGpsd })
        connect(button, &QRadioButton::toggled, this, [this] { ShowConnectionGroup(); });
    return tab;
}

QGroupBox* TFormConfig::CreateSerialGroup()
{
    GBSerial = new QGroupBox;
    GBSerial->setObjectName(QStringLiteral("GBSerial"));

    CBPortGPS = new QComboBox(GBSerial);
    CBPortGPS->setObjectName(QStringLiteral("CBPortGPS"));
    // Items are added in index order, so a combo index equals the comIndex that CBPortGPSChange
    // and EdDispGPSChange use with m_devices.
    for (int i = 0; i < PortCount; ++i)
        CBPortGPS->addItem(PortName(i));

    // The receivers plugged in are listed; any other path can be typed.
    CBDispGPS = new QComboBox(GBSerial);
    CBDispGPS->setObjectName(QStringLiteral("CBDispGPS"));
    CBDispGPS->setEditable(true);
    // NoInsert keeps typed paths out of the list; EdDispGPS is the combo's own line edit.
    CBDispGPS->setInsertPolicy(QComboBox::NoInsert);
    CBDispGPS->setToolTip(QStringLiteral("Dispositivo aberto pela porta escolhida"));
    EdDispGPS = CBDispGPS->lineEdit();
    EdDispGPS->setObjectName(QStringLiteral("EdDispGPS"));
    // The first item added makes index 0 current, so the field starts with COM1's device.
    EdDispGPS->setText(m_devices[0]);

    ComboBox1 = new QComboBox(GBSerial);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(
        { QStringLiteral("2400"), QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200") });
    ComboBox1->setCurrentText(QStringLiteral("4800"));

    auto* form = new QFormLayout(GBSerial);
    form->addRow(QStringLiteral("Porta (COM) do GPS"), CBPortGPS);
    form->addRow(QStringLiteral("Dispositivo"), CBDispGPS);
    form->addRow(QStringLiteral("Velocidade (Baud) do GPS"), ComboBox1);

    connect(CBPortGPS, &QComboBox::currentIndexChanged, this, &TFormConfig::CBPortGPSChange);
    // A baud change also runs CBPortGPSChange, which emits the port and device again.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TFormConfig::CBPortGPSChange);
    // textEdited fires only when the user types, so the setText calls in CBPortGPSChange,
    // SetDevice and ListSerialDevices never write back into m_devices; textActivated covers
    // picking a listed device.
    connect(EdDispGPS, &QLineEdit::textEdited, this, &TFormConfig::EdDispGPSChange);
    connect(CBDispGPS, &QComboBox::textActivated, this, &TFormConfig::EdDispGPSChange);
    return GBSerial;
}

QGroupBox* TFormConfig::CreateEtherGroup()
{
    GBEther = new QGroupBox;
    GBEther->setObjectName(QStringLiteral("GBEther"));

    EdIPGPS = new QLineEdit(GBEther);
    EdIPGPS->setObjectName(QStringLiteral("EdIPGPS"));
    EdPortGPS = NumberEdit("EdPortGPS", 65535, GBEther);
    EdPortGPS->setText(QStringLiteral("23"));
    m_portGps = new TPortField(*EdPortGPS, QStringLiteral("Porta do GPS"));

    auto* form = new QFormLayout(GBEther);
    form->addRow(QStringLiteral("End IP do GPS"), EdIPGPS);
    form->addRow(QStringLiteral("Porta do GPS"), EdPortGPS);

    // textChanged also fires on setText, but the default "23" was set before this connection, so
    // nothing is emitted during construction.
    connect(EdIPGPS, &QLineEdit::textChanged, this, &TFormConfig::EdIPGPSChange);
    connect(EdPortGPS, &QLineEdit::textChanged, this, &TFormConfig::EdIPGPSChange);
    return GBEther;
}

QGroupBox* TFormConfig::CreateGpsdGroup()
{
    GBGpsd = new QGroupBox;
    GBGpsd->setObjectName(QStringLiteral("GBGpsd"));

    EdHostGpsd = new QLineEdit(QStringLiteral("localhost"), GBGpsd);
    EdHostGpsd->setObjectName(QStringLiteral("EdHostGpsd"));
    EdPortGpsd = NumberEdit("EdPortGpsd", 65535, GBGpsd);
    EdPortGpsd->setText(QStringLiteral("2947"));
    m_portGpsd = new TPortField(*EdPortGpsd, QStringLiteral("Porta do gpsd"));

    auto* form = new QFormLayout(GBGpsd);
    form->addRow(QStringLiteral("Servidor gpsd"), EdHostGpsd);
    form->addRow(QStringLiteral("Porta do gpsd"), EdPortGpsd);
    return GBGpsd;
}

std::optional<quint16> TFormConfig::NetworkPort() const
{
    return m_portGps->Port();
}

std::optional<quint16> TFormConfig::GpsdPort() const
{
    return m_portGpsd->Port();
}

TTyped<quint16> TFormConfig::TypedGpsdPort() const
{
    return m_portGpsd->Typed();
}

QString TFormConfig::GpsdHost() const
{
    const QString host = EdHostGpsd->text().trimmed();
    // Whitespace-only input also gives "localhost": "  " trims to "".
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

QString TFormConfig::PortName(int comIndex)
{
    // comIndex 0 gives "COM1", 3 gives "COM4".
    return QStringLiteral("COM%1").arg(comIndex + 1);
}

int TFormConfig::ComIndex(const QString& portName)
{
    for (int i = 0; i < PortCount; ++i) {
        // Exact, case-sensitive match: "com1" or "COM5" gives -1.
        if (portName == PortName(i))
            return i;
    }
    return -1;
}

QString TFormConfig::DefaultDevice(int comIndex)
{
    static const char* const devices[PortCount]
        = { "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyS0", "/dev/ttyS1" };
    // comIndex must be 0 to PortCount-1 because it indexes the array directly.
    return QLatin1String(devices[comIndex]);
}

QString TFormConfig::Device(int comIndex) const
{
    // at() throws std::out_of_range for an index outside 0 to 3.
    return m_devices.at(comIndex);
}

void TFormConfig::SetDevice(int comIndex, const QString& device)
{
    m_devices.at(comIndex) = device;
    // Only the current port's device is on screen; another port's path is just stored until that
    // port is chosen.
    if (comIndex == CBPortGPS->currentIndex())
        EdDispGPS->setText(device);
}

void TFormConfig::SetInputStateQueries(
    std::function<bool()> serialActive, std::function<bool()> networkConnected)
{
    m_serialActive = std::move(serialActive);
    m_networkConnected = std::move(networkConnected);
}

void TFormConfig::SetGpsdStateQuery(std::function<bool()> gpsdActive)
{
    m_gpsdActive = std::move(gpsdActive);
}

void TFormConfig::ShowConnectionGroup()
{
    const bool serial = RBSerial->isChecked();
    const bool ether = RBEthernet->isChecked();
    const bool gpsd = RBGpsd->isChecked();
    BevelSerial->setVisible(serial);
    GBSerial->setVisible(serial);
    BevelEther->setVisible(ether);
    GBEther->setVisible(ether);
    BevelGpsd->setVisible(gpsd);
    GBGpsd->setVisible(gpsd);
}

void TFormConfig::ApplySerialPort()
{
    // The index comes from the combo's text; -1 means no emission.
    const int comIndex = ComIndex(CBPortGPS->currentText());
    if (comIndex >= 0)
        emit SerialPortChosen(comIndex, m_devices[comIndex]);
}

void TFormConfig::ApplyNetworkAddress()
{
    // Emits nothing while the typed port does not parse as a valid port.
    if (const std::optional<quint16> port = NetworkPort())
        emit NetworkAddressChosen(EdIPGPS->text(), *port);
}

void TFormConfig::showEvent(QShowEvent* event)
{
    // Runs before the base handler, so the list and enabled states are current when the dialog
    // appears; the activation that follows usually runs it again.
    FormActivate();
    QDialog::showEvent(event);
}

void TFormConfig::changeEvent(QEvent* event)
{
    // ActivationChange fires on both gaining and losing focus; isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
    QDialog::changeEvent(event);
}

void TFormConfig::SetDeviceRoots(const QString& devRoot, const QString& sysRoot)
{
    m_devRoot = devRoot;
    m_sysRoot = sysRoot;
}

void TFormConfig::ListSerialDevices()
{
    // clear() and setCurrentIndex(-1) would empty the line edit, so the typed text is saved first
    // and restored at the end. Example: "/dev/ttyUSB1" is not in the new list, findText returns
    // -1, and setText puts it back.
    const QString typed = EdDispGPS->text();
    // The blocker stops the combo's signals during the rebuild, so the selection changes are not
    // taken for user picks.
    const QSignalBlocker block(CBDispGPS);
    CBDispGPS->clear();
    const QStringList devices = listSerialDevices(m_devRoot, m_sysRoot);
    CBDispGPS->addItems(devices);
    CBDispGPS->setCurrentIndex(CBDispGPS->findText(typed));
    // Stable names are long and differ at their end: the list is as wide as
    // they need (up to a limit) and cuts what is left at the left.
    int widest = 0;
    for (const QString& device : devices)
        widest = std::max(widest, CBDispGPS->fontMetrics().horizontalAdvance(device));
    CBDispGPS->view()->setTextElideMode(Qt::ElideLeft);
    // Widest name plus 24 pixels, capped at 560: a widest of 600 pixels gives 560, with the left
    // part elided.
    CBDispGPS->view()->setMinimumWidth(std::min(widest + 24, kMaxDeviceListWidth));
    EdDispGPS->setText(typed);
}

void TFormConfig::FormActivate()
{
    ListSerialDevices();
    // Without a query installed, SerialActive is false and the fields stay enabled.
    CBPortGPS->setEnabled(!SerialActive());
    CBDispGPS->setEnabled(!SerialActive());
    EdIPGPS->setEnabled(!NetworkConnected());
    EdPortGPS->setEnabled(!NetworkConnected());
    EdHostGpsd->setEnabled(!GpsdActive());
    EdPortGpsd->setEnabled(!GpsdActive());
}

void TFormConfig::CBPortGPSChange()
{
    const int comIndex = CBPortGPS->currentIndex();
    // currentIndex is -1 only when the combo is empty.
    if (comIndex >= 0)
        EdDispGPS->setText(m_devices[comIndex]);
    // While the serial input is in use, the choice stays in the dialog and is not sent.
    if (!SerialActive())
        ApplySerialPort();
}

void TFormConfig::EdDispGPSChange()
{
    const int comIndex = CBPortGPS->currentIndex();
    if (comIndex < 0)
        return;
    // Stored per port, so switching to another port and back shows this text again.
    m_devices[comIndex] = EdDispGPS->text();
    if (!SerialActive())
        ApplySerialPort();
}

void TFormConfig::EdIPGPSChange()
{
    if (!NetworkConnected())
        ApplyNetworkAddress();
}
