// The settings dialog. It has no OK or Cancel button: its controls are the
// live settings that the other windows read at the moment of use, and they are
// stored when the program closes.
#pragma once

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class TPortField;
template <typename T> struct TTyped;

class TFormConfig : public QDialog {
    Q_OBJECT
public:
    explicit TFormConfig(QWidget* parent = nullptr);

    // Serial port names "COM1".."COM4" and the device each one opens.
    static constexpr int PortCount = 4;
    static QString PortName(int comIndex);
    static int ComIndex(const QString& portName); // -1 for any other text
    static QString DefaultDevice(int comIndex);
    QString Device(int comIndex) const;
    void SetDevice(int comIndex, const QString& device);

    // The dialog asks the main window's position inputs whether they are in
    // use; fields of an input in use are disabled and its changes held back.
    // Without queries both inputs count as closed.
    void SetInputStateQueries(std::function<bool()> serialActive, std::function<bool()> networkConnected);
    void SetGpsdStateQuery(std::function<bool()> gpsdActive);

    // The network and gpsd ports typed, when they are port numbers (1 to
    // 65535); a finished edit outside that range is refused.
    std::optional<quint16> NetworkPort() const;
    std::optional<quint16> GpsdPort() const;
    // The gpsd port, or the refusal of what is typed.
    TTyped<quint16> TypedGpsdPort() const;
    // The gpsd host typed; "localhost" when the field is empty.
    QString GpsdHost() const;

    // Hand the chosen port or network address to the position inputs, whether
    // or not they are in use (the first activation of the main window).
    void ApplySerialPort();
    void ApplyNetworkAddress();

    // Where the serial devices are looked for ("/dev" and "/sys"; a test
    // folder in tests), and the list of them under the device field, made
    // anew each time the dialog is activated.
    void SetDeviceRoots(const QString& devRoot, const QString& sysRoot);
    void ListSerialDevices();

    // Show the group of the chosen connection, hide the others'.
    void ShowConnectionGroup();

    QTabWidget* PageControlConfig;
    // Tab "Globo".
    QComboBox* CbUnMed;
    QComboBox* CBFormCoord;
    QLineEdit* EdDistCheg;
    // Tab "GPS".
    QRadioButton* RBSerial;
    QRadioButton* RBEthernet;
    QRadioButton* RBGpsd;
    QFrame* BevelSerial;
    QFrame* BevelEther;
    QFrame* BevelGpsd;
    QGroupBox* GBSerial;
    QComboBox* CBPortGPS;
    QComboBox* CBDispGPS;
    QLineEdit* EdDispGPS; // CBDispGPS's text
    QComboBox* ComboBox1;
    QGroupBox* GBEther;
    QLineEdit* EdIPGPS;
    QLineEdit* EdPortGPS;
    // gpsd, the daemon that shares a receiver between programs.
    QGroupBox* GBGpsd;
    QLineEdit* EdHostGpsd;
    QLineEdit* EdPortGpsd;

signals:
    // The serial receiver's port: comIndex 0..3 for "COM1".."COM4".
    void SerialPortChosen(int comIndex, const QString& device);
    // The network position feed's host and port.
    void NetworkAddressChosen(const QString& host, int port);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* CreateGloboTab();
    QWidget* CreateGpsTab();
    QGroupBox* CreateSerialGroup();
    QGroupBox* CreateEtherGroup();
    QGroupBox* CreateGpsdGroup();

    bool SerialActive() const { return m_serialActive && m_serialActive(); }
    bool NetworkConnected() const { return m_networkConnected && m_networkConnected(); }
    bool GpsdActive() const { return m_gpsdActive && m_gpsdActive(); }
    void FormActivate();
    void CBPortGPSChange();
    void EdDispGPSChange();
    void EdIPGPSChange();

    std::array<QString, PortCount> m_devices;
    QString m_devRoot = QStringLiteral("/dev");
    QString m_sysRoot = QStringLiteral("/sys");
    std::function<bool()> m_serialActive;
    std::function<bool()> m_networkConnected;
    std::function<bool()> m_gpsdActive;
    TPortField* m_portGps = nullptr;
    TPortField* m_portGpsd = nullptr;
};
