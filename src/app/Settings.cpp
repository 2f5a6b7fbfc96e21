#include "app/Settings.h"

#include "app/AppPaths.h"
#include "app/FormBrumex.h"
#include "app/FormConfig.h"
#include "app/MapTool.h"
#include "app/Vars.h"
#include "survey/SurveyState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <cmath>
#include <optional>

namespace {

// Returns the stored value, writing `whenMissing` first when there is none.
QVariant Stored(QSettings& s, const QString& name, const QVariant& whenMissing)
{
    // Writing the default here means the store file lists every key after the first load, even
    // ones never changed.
    if (!s.contains(name))
        s.setValue(name, whenMissing);
    return s.value(name);
}

// Lists in the settings file (a hand-edited comma) are not single values.
bool IsSingle(const QVariant& v)
{
    // A hand-edited comma makes QSettings return a QStringList, which converts to no single text
    // and so counts as unreadable.
    return v.typeId() != QMetaType::QStringList && v.canConvert<QString>();
}

std::optional<int> ToInt(const QVariant& v)
{
    bool ok = false;
    // Text is trimmed first, so " 42 " gives 42; "4x" or a list leaves ok false and gives nothing.
    const int value = IsSingle(v) ? v.toString().trimmed().toInt(&ok) : 0;
    return ok ? std::optional(value) : std::nullopt;
}

std::optional<bool> ToBool(const QVariant& v)
{
    // Accepts "true" and "false" in any case, or any integer, where "0" is false and "2" is true;
    // "yes" is unreadable.
    if (!IsSingle(v))
        return std::nullopt;
    const QString text = v.toString().trimmed().toLower();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    if (const std::optional<int> number = ToInt(v))
        return *number != 0;
    return std::nullopt;
}

std::optional<double> ToDouble(const QVariant& v)
{
    bool ok = false;
    // The C locale fixes the decimal point whatever the user's locale is, so "3.5" reads as 3.5
    // everywhere.
    const double value = IsSingle(v) ? QLocale::c().toDouble(v.toString().trimmed(), &ok) : 0;
    // A text that converts to infinity or NaN is rejected along with text that does not convert.
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

int ReadInt(QSettings& s, const QString& name, int whenMissing, int whenUnreadable)
{
    // A missing key yields whenMissing after it is stored; a present key that fails ToInt yields
    // whenUnreadable.
    return ToInt(Stored(s, name, whenMissing)).value_or(whenUnreadable);
}

// An item index or track bar position; one outside [min, max] is unreadable.
int ReadInRange(QSettings& s, const QString& name, int whenMissing, int whenUnreadable, int min, int max)
{
    const int value = ReadInt(s, name, whenMissing, whenUnreadable);
    // For "PtGPS" a stored 0 is outside [1, 65535] and becomes 23; the unreadable fallback may
    // differ from the missing one, as with "FormCoord" (0 missing, 1 unreadable).
    return value >= min && value <= max ? value : whenUnreadable;
}

bool ReadBool(QSettings& s, const QString& name, bool whenMissing, bool whenUnreadable)
{
    return ToBool(Stored(s, name, whenMissing)).value_or(whenUnreadable);
}

// Text values; an empty text counts as unreadable.
QString ReadText(QSettings& s, const QString& name, const QString& whenMissing, const QString& whenUnreadable)
{
    const QVariant v = Stored(s, name, whenMissing);
    // A stored list gives an empty text and so the unreadable fallback.
    const QString text = IsSingle(v) ? v.toString() : QString();
    return text.isEmpty() ? whenUnreadable : text;
}

[[noreturn]] void Unreadable(const QSettings& s, const QString& name)
{
    // The message quotes the key, the store's file and the raw text, so the user can find and
    // correct the entry.
    throw ESettingsError(QStringLiteral("O valor \"%1\" das configurações em %2 não pôde ser lido: \"%3\".")
                             .arg(name, s.fileName(), s.value(name).toString())
                             .toStdString());
}

// Odometer values have no fallback: a reading the user relies on is not
// replaced by a guess.
double StrictDouble(QSettings& s, const QString& name)
{
    // A missing odometer is first stored as 0.0, so only a present but malformed value reaches
    // Unreadable.
    if (const std::optional<double> value = ToDouble(Stored(s, name, 0.0)))
        return *value;
    Unreadable(s, name);
}

bool StrictBool(QSettings& s, const QString& name)
{
    // A missing flag is stored as false; only malformed text throws.
    if (const std::optional<bool> value = ToBool(Stored(s, name, false)))
        return *value;
    Unreadable(s, name);
}

QString DeviceName(int comIndex)
{
    // One key per port, "Disp" followed by that port's name, shared by LoadSerialPort and
    // CurrentSettings.
    return QStringLiteral("Disp") + TFormConfig::PortName(comIndex);
}

void LoadConnection(QSettings& s, TFormConfig& config)
{
    // Serial wins over gpsd: serial true selects RBSerial, serial false with gpsd true selects
    // RBGpsd, both false select RBEthernet.
    const bool serial = ReadBool(s, QStringLiteral("GPSSerial"), true, true);
    // gpsd is a network source: it counts only when the serial port is not chosen.
    const bool gpsd = ReadBool(s, QStringLiteral("GPSD"), false, false);
    (serial ? config.RBSerial : gpsd ? config.RBGpsd : config.RBEthernet)->setChecked(true);
    // Called once the radio button has been set.
    config.ShowConnectionGroup();
    config.EdIPGPS->setText(
        ReadText(s, QStringLiteral("IPGPS"), QLatin1String(DefaultIPGPS), QLatin1String(DefaultIPGPS)));
    // The port is validated as a number from 1 to 65535 before it becomes the edit's text.
    config.EdPortGPS->setText(QString::number(ReadInRange(s, QStringLiteral("PtGPS"), 23, 23, 1, 65535)));
    config.EdHostGpsd->setText(
        ReadText(s, QStringLiteral("HostGPSD"), QStringLiteral("localhost"), QStringLiteral("localhost")));
    config.EdPortGpsd->setText(
        QString::number(ReadInRange(s, QStringLiteral("PtGPSD"), 2947, 2947, 1, 65535)));
}

void LoadSerialPort(QSettings& s, TFormConfig& config)
{
    for (int i = 0; i < TFormConfig::PortCount; ++i) {
        const QString device = TFormConfig::DefaultDevice(i);
        // Each port's device defaults to TFormConfig::DefaultDevice for that index, also when the
        // stored text is empty.
        config.SetDevice(i, ReadText(s, DeviceName(i), device, device));
    }
    const QString port
        = ReadText(s, QStringLiteral("PortGPS"), QStringLiteral("COM1"), QStringLiteral("COM1"));
    // A negative ComIndex result falls back to the first item of the combo box.
    config.CBPortGPS->setCurrentIndex(std::max(0, TFormConfig::ComIndex(port)));
}

void LoadGraticule(QSettings& s, TFormBrumex& brumex)
{
    // The step handlers run once each, whether or not the text changed.
    {
        // The blocker silences the edit's signals while the text is set, so the change handler
        // below runs exactly once instead of also firing from setText.
        const QSignalBlocker blockLon(brumex.EditLon);
        brumex.EditLon->setText(QString::number(ReadInt(s, QStringLiteral("EspLon"), 15, 15)));
    }
    brumex.MapTool->EditLonChange();
    {
        const QSignalBlocker blockLat(brumex.EditLat);
        brumex.EditLat->setText(QString::number(ReadInt(s, QStringLiteral("EspLat"), 15, 15)));
    }
    // Called explicitly for the same reason as EditLonChange above.
    brumex.MapTool->EditLatChange();
    brumex.CheckBoxSobreporLinhas->setChecked(ReadBool(s, QStringLiteral("Sobrepor"), false, false));
    brumex.MapTool->CheckBoxSobreporLinhasClick();
    const bool shadow = ReadBool(s, QStringLiteral("SombraNoite"), false, false);
    (shadow ? brumex.SpeedButtonComSombra : brumex.SpeedButtonSemSombra)->setChecked(true);
    // The handler is chosen from the button's state after setChecked, so the map tool matches what
    // the buttons show.
    if (brumex.SpeedButtonComSombra->isChecked())
        brumex.MapTool->SpeedButtonComSombraClick();
    else
        brumex.MapTool->SpeedButtonSemSombraClick();
}

void LoadFiles(QSettings& s)
{
    // Each folder falls back to its default both when missing and when empty.
    const auto folder = [&s](const char* name, const char* byDefault) {
        return ReadText(s, QLatin1String(name), QLatin1String(byDefault), QLatin1String(byDefault));
    };
    Vars.DirCartasBMP = folder("DirCartasBMP", DefaultDirCartasBMP);
    Vars.DirLayers = folder("DirLayers", DefaultDirLayers);
    Vars.DirWayPoints = folder("DirWayPoints", DefaultDirWayPoints);
    Vars.DirRotas = folder("DirRotas", DefaultDirRotas);
    Vars.ArqEnv = ReadText(s, QStringLiteral("ArqEnv"), DefaultArqEnv(), DefaultArqEnv());
    Vars.AnimarGlobo = ReadBool(s, QStringLiteral("AnimarGlobo"), true, true);
}

void LoadMenus(QSettings& s, TFormBrumex& brumex)
{
    brumex.MemorizarLayers->setChecked(ReadBool(s, QStringLiteral("MemorizarLayers"), true, true));
}

void LoadOdometers(QSettings& s)
{
    // Strict reads: any malformed value throws and stops the load here, leaving the later odometer
    // fields unset.
    Survey.O1 = StrictDouble(s, QStringLiteral("O1"));
    Survey.O2 = StrictDouble(s, QStringLiteral("O2"));
    Survey.O3 = StrictDouble(s, QStringLiteral("O3"));
    Survey.R1 = StrictBool(s, QStringLiteral("R1"));
    Survey.R2 = StrictBool(s, QStringLiteral("R2"));
    Survey.R3 = StrictBool(s, QStringLiteral("R3"));
    Survey.L1 = StrictBool(s, QStringLiteral("L1"));
    Survey.L2 = StrictBool(s, QStringLiteral("L2"));
    Survey.L3 = StrictBool(s, QStringLiteral("L3"));
}

std::optional<int> FieldInt(const QLineEdit* edit)
{
    // Uses ToInt on the edit's text, so " 20 " gives 20 and an empty edit gives nothing.
    return ToInt(edit->text());
}

} // namespace

std::unique_ptr<QSettings> OpenSettings()
{
    // Native format in the user's scope, keyed by organisation and application names.
    auto settings = std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Morvenko"), QStringLiteral("Brumex"));
    // Every key in this file is relative to the "Conf" group begun here.
    settings->beginGroup(QStringLiteral("Conf"));
    return settings;
}

QString DefaultArqEnv()
{
    return TAppPaths::DataFile(QStringLiteral("GlEnv"));
}

bool LoadSettings(TFormConfig& config, TFormBrumex& brumex)
{
    std::unique_ptr<QSettings> settings = OpenSettings();
    QSettings& s = *settings;
    // A store that cannot be opened loads nothing and leaves every control as it was.
    if (s.status() != QSettings::NoError)
        return false;

    config.CbUnMed->setCurrentIndex(
        ReadInRange(s, QStringLiteral("UnMed"), 0, 0, 0, config.CbUnMed->count() - 1));
    LoadConnection(s, config);
    config.EdDistCheg->setText(QString::number(ReadInt(s, QStringLiteral("DistCheg"), 20, 20)));
    config.CBFormCoord->setCurrentIndex(
        ReadInRange(s, QStringLiteral("FormCoord"), 0, 1, 0, config.CBFormCoord->count() - 1));
    // The slider's own minimum and maximum bound the stored position; a value outside them becomes
    // 35.
    brumex.TBEscWaypt->setValue(ReadInRange(
        s, QStringLiteral("EscWaypt"), 35, 35, brumex.TBEscWaypt->minimum(), brumex.TBEscWaypt->maximum()));
    LoadSerialPort(s, config);
    LoadGraticule(s, brumex);
    LoadFiles(s);
    LoadMenus(s, brumex);
    LoadOdometers(s);
    return true;
}

TSettingsValues CurrentSettings(const TFormConfig& config, const TFormBrumex& brumex)
{
    TSettingsValues current;
    auto& v = current.Values;
    v.append({ QStringLiteral("UnMed"), config.CbUnMed->currentIndex() });
    v.append({ QStringLiteral("GPSSerial"), config.RBSerial->isChecked() });
    v.append({ QStringLiteral("IPGPS"), config.EdIPGPS->text() });
    // An invalid port appends no pair, so WriteSettings leaves the previously stored "PtGPS"
    // untouched and the message explains why.
    if (const std::optional<quint16> port = config.NetworkPort())
        v.append({ QStringLiteral("PtGPS"), *port });
    else
        current.Problems << QStringLiteral(
            "A porta do GPS \"%1\" não é um número de 1 a 65535; a porta gravada antes foi mantida.")
                                .arg(config.EdPortGPS->text());
    v.append({ QStringLiteral("GPSD"), config.RBGpsd->isChecked() });
    v.append({ QStringLiteral("HostGPSD"), config.EdHostGpsd->text() });
    if (const std::optional<quint16> port = config.GpsdPort())
        v.append({ QStringLiteral("PtGPSD"), *port });
    else
        current.Problems << QStringLiteral(
            "A porta do gpsd \"%1\" não é um número de 1 a 65535; a porta gravada antes foi mantida.")
                                .arg(config.EdPortGpsd->text());
    v.append({ QStringLiteral("FormCoord"), config.CBFormCoord->currentIndex() });
    // A distance that is not a whole number is stored as 20.
    v.append({ QStringLiteral("DistCheg"), FieldInt(config.EdDistCheg).value_or(20) });
    v.append({ QStringLiteral("EscWaypt"), brumex.TBEscWaypt->value() });
    v.append({ QStringLiteral("PortGPS"), config.CBPortGPS->currentText() });
    for (int i = 0; i < TFormConfig::PortCount; ++i)
        v.append({ DeviceName(i), config.Device(i) });
    // A spacing that is not a whole number is stored as 0.
    v.append({ QStringLiteral("EspLon"), FieldInt(brumex.EditLon).value_or(0) });
    v.append({ QStringLiteral("EspLat"), FieldInt(brumex.EditLat).value_or(0) });
    v.append({ QStringLiteral("Sobrepor"), brumex.CheckBoxSobreporLinhas->isChecked() });
    v.append({ QStringLiteral("SombraNoite"), brumex.SpeedButtonComSombra->isChecked() });
    v.append({ QStringLiteral("DirCartasBMP"), Vars.DirCartasBMP });
    v.append({ QStringLiteral("DirLayers"), Vars.DirLayers });
    v.append({ QStringLiteral("DirWayPoints"), Vars.DirWayPoints });
    v.append({ QStringLiteral("DirRotas"), Vars.DirRotas });
    v.append({ QStringLiteral("ArqEnv"), Vars.ArqEnv });
    v.append({ QStringLiteral("AnimarGlobo"), Vars.AnimarGlobo });
    v.append({ QStringLiteral("MemorizarLayers"), brumex.MemorizarLayers->isChecked() });
    // The geometry is stored as the byte array saveGeometry returns.
    v.append({ WindowGeometryKey, brumex.saveGeometry() });
    v.append({ QStringLiteral("O1"), Survey.O1 });
    v.append({ QStringLiteral("O2"), Survey.O2 });
    v.append({ QStringLiteral("O3"), Survey.O3 });
    v.append({ QStringLiteral("R1"), Survey.R1 });
    v.append({ QStringLiteral("R2"), Survey.R2 });
    v.append({ QStringLiteral("R3"), Survey.R3 });
    v.append({ QStringLiteral("L1"), Survey.L1 });
    v.append({ QStringLiteral("L2"), Survey.L2 });
    v.append({ QStringLiteral("L3"), Survey.L3 });
    return current;
}

QStringList SaveSettings(const TFormConfig& config, const TFormBrumex& brumex)
{
    // Gathers and writes in one pass; the returned messages include those from CurrentSettings.
    return WriteSettings(CurrentSettings(config, brumex));
}

QStringList WriteSettings(const TSettingsValues& current)
{
    std::unique_ptr<QSettings> settings = OpenSettings();
    QSettings& s = *settings;
    const QString notSaved
        = QStringLiteral("Não foi possível gravar as configurações em %1.").arg(s.fileName());
    // Both an error on opening and a read-only store give the single "not saved" message, and
    // nothing is written.
    if (s.status() != QSettings::NoError || !s.isWritable())
        return { notSaved };
    for (const auto& [name, value] : current.Values)
        s.setValue(name, value);
    // Syncing here makes write errors visible in status() right away rather than when the store is
    // destroyed.
    s.sync();
    // Value problems are kept alongside a failed sync, so the user sees both.
    QStringList problems = current.Problems;
    if (s.status() != QSettings::NoError)
        problems << notSaved;
    return problems;
}
