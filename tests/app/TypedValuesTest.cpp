// Impossible values typed into the main window's coordinate fields (the
// object editor's centroid and point grid, the point editor, the chart
// editor) and into the settings dialog's ports: each is refused with a
// message naming the field, the reason and the range, and nothing changes.
#include "MainWindowFixture.h"
#include "ToolDialogs.h"

#include "app/ChartFile.h"
#include "app/ChartTool.h"
#include "app/FormConfig.h"
#include "app/FormEdPonto.h"
#include "app/Formatting.h"
#include "app/GlobeSetup.h"
#include "app/GpsNavigation.h"
#include "app/LayerTools.h"
#include "app/ObjectEditor.h"
#include "app/PanelBasicosBMP.h"
#include "app/PanelEdObjetos.h"
#include "app/StringGrid.h"
#include "app/TypedValues.h"
#include "app/Vars.h"
#include "common/WaitFor.h"
#include "geo/BitmapObject.h"
#include "platform/Cp1252.h"
#include "view/TestBitmap.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <functional>

namespace {

// The range sentence that ends every refused coordinate in the default degrees and decimal minutes
// format; the other formats end with their own range, as the seconds and sixths test shows.
const QString LON_RANGE = "Digite um valor de 180°00.000’W a 180°00.000’E; nada foi alterado.";
const QString LAT_RANGE = "Digite um valor de 90°00.000’S a 90°00.000’N; nada foi alterado.";

// Where a coordinate is typed and how it is applied.
enum class TField { Centroid, PointEditor, Chart, PointCell };

// Each test gets a started main window with file readers registered and one square object, "Ilha",
// at 0,0; chart stays null until a test opens one, and State leaves it out until then.
class TypedValuesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        RegisterFileReaders();
        Start();
        // The object whose centroid and points every coordinate field under test changes.
        object = &AddSquare("Ilha", 1, TGeoPoint { 0, 0, 0 }, GU_DEGREE);
    }
    TPanelEdObjetos& panel() { return *form->PanelEdObjetos; }
    TFormEdPonto& pointEditor() { return *Windows().FormEdPonto; }

    // Selects the object as a user does: the "Ilhas" layer row and its click handler, the object's
    // row and its click, then chain 0 and row 1 of the point grid, which the messages call point 2
    // of chain 0. Type calls it for every field but the chart.
    void ChooseObject()
    {
        form->GridLayers->SetRow(Globe().LayerStore()->LayerByName("Ilhas")->Index());
        form->LayerTools().GridLayersClick();
        form->LabelPosic->clear();
        form->GridObjetos->SetRow(object->ObjectIndex);
        form->GridObjetosClick();
        panel().GridChains->SetRow(0);
        panel().GridPontos->SetRow(1);
    }
    // Writes an 8 by 8 bitmap with every pixel 1, and a chart file placing it at 0,0 with a tenth
    // of a degree for each size, into DataHome, which becomes the chart folder. It then shows and
    // selects the chart, so the chart field has a centroid to keep.
    TBitmapObject& OpenChart()
    {
        const QString folder = DataHome();
        Vars.DirCartasBMP = folder;
        QFile bitmap(folder + "/marca.bmp");
        EXPECT_TRUE(bitmap.open(QIODevice::WriteOnly));
        const std::vector<uint8_t> bytes = TestBitmapBytes(8, 8, [](int, int) { return 1; });
        bitmap.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        bitmap.close();
        WriteChartFile(
            toCp1252(folder + "/Marca.Carta"), { "marca.bmp", 0, 0, GU_DEGREE / 10, GU_DEGREE / 10 });
        TBitmapObject* chart = form->ChartTool->MostraCarta(folder + "/Marca.Carta");
        EXPECT_NE(chart, nullptr);
        form->ChartTool->SelectChart(chart);
        return *chart;
    }

    // Everything a refused value must leave as it was.
    QString State()
    {
        // One string for everything a refusal must keep: each point of chain 0, the object's
        // centroid and, once a chart is open, the chart's centroid. Equal strings before and after
        // mean nothing moved.
        QString state;
        for (int i = 0; i < object->Chains.Chain(0).Count(); ++i) {
            const TGeoPoint p = object->Chains.Chain(0).Point(i);
            state += QString("%1,%2 ").arg(p.Long).arg(p.Lat);
        }
        const TGeoPoint c = object->GetCentroid();
        state += QString("c %1,%2").arg(c.Long).arg(c.Lat);
        if (chart)
            state += QString(" carta %1,%2").arg(chart->GetCentroid().Long).arg(chart->GetCentroid().Lat);
        return state;
    }

    // Types the text into the field's longitude or latitude and applies it
    // as a user does; answers the message shown ("caption|text"), or empty.
    QString Type(TField field, bool longitude, const QString& text)
    {
        // Counts the messages asked so far, so only a box shown by this call is taken as its
        // answer.
        const qsizetype asked = Asked().size();
        // Arms an Ok so any box the click opens gets closed.
        Answer(QMessageBox::Ok);
        switch (field) {
        case TField::Centroid:
            ChooseObject();
            (longitude ? panel().EdCentrLon : panel().EdCentrLat)->setText(text);
            QTest::mouseClick(panel().BtCentrObjOK, Qt::LeftButton);
            break;
        case TField::PointEditor:
            ChooseObject();
            // Opens the point editor on the selected point through its action.
            panel().Posicionar1->trigger();
            (longitude ? pointEditor().EdLonPto : pointEditor().EdLatPto)->setText(text);
            QTest::mouseClick(pointEditor().BtPtoObjOK, Qt::LeftButton);
            break;
        case TField::Chart:
            // The chart field works on the selected chart, so the chart is selected here instead
            // of through ChooseObject.
            form->ChartTool->SelectChart(chart);
            (longitude ? form->PanelBasicosBMP->EdBtCentrLon : form->PanelBasicosBMP->EdBtCentrLat)
                ->setText(text);
            QTest::mouseClick(form->PanelBasicosBMP->BtCentrBMPOK, Qt::LeftButton);
            break;
        case TField::PointCell:
            // Column 1 of the point grid holds the longitude and column 2 the latitude.
            TypeIntoCell(longitude ? 1 : 2, text);
            break;
        }
        (void)WaitFor([&] { return Asked().size() > asked; }, 2000);
        const QString message = Asked().size() > asked ? Asked().last() : QString();
        // The point editor is cancelled so the next call finds it closed.
        if (field == TField::PointEditor)
            pointEditor().BtCancelar->click();
        // Drops the armed answer, which a value taken without a box leaves unused, so it cannot
        // answer a later box.
        DeleteAnswerTimers();
        return message;
    }
    // Typed key by key into the cell of the second point, then Enter.
    void TypeIntoCell(int col, const QString& text)
    {
        ChooseObject();
        // Brings up the objects tab and makes the window active, so the key clicks below reach the
        // grid.
        form->PageControlGPS->setCurrentWidget(form->TabSheetEdObjetos);
        form->activateWindow();
        // A failed ASSERT returns from this helper only; Type still waits and then answers empty.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        panel().GridPontos->SetCol(col);
        panel().GridPontos->setFocus();
        // F2 opens the cell's editor, found next as the grid's QLineEdit child.
        QTest::keyClick(panel().GridPontos, Qt::Key_F2);
        auto* cell = panel().GridPontos->findChild<QLineEdit*>();
        ASSERT_NE(cell, nullptr);
        QString keys = text;
        // Only digits and capital letters are sent as keys: "12°30.000’S" becomes "1230000S".
        keys.remove(QRegularExpression("[^0-9A-Z]"));
        // Typing starts at the first character of the cell.
        cell->setCursorPosition(0);
        QTest::keyClicks(cell, keys);
        // Return ends the edit, and only then is the typed value checked and applied.
        QTest::keyClick(cell, Qt::Key_Return);
    }

    // Set by SetUp; chart is set only by tests that open a chart.
    TGeoDataObject* object = nullptr;
    TBitmapObject* chart = nullptr;
};

} // namespace

TEST_F(TypedValuesTest, ImpossibleCoordinatesAreRefusedWithTheirReason)
{
    // Each expected message has the caption "Valor recusado", then the field, the value as typed,
    // a single reason and the range of that coordinate.
    const struct {
        bool longitude;
        const char* typed;
        QString message;
    } cases[] = {
        { true, "195°00.005’S",
            "Valor recusado|Longitude do centroide: o valor \"195°00.005’S\" foi recusado porque termina em "
            "S, e uma "
            "longitude termina em E ou W. "
                + LON_RANGE },
        { true, "195°00.005’W",
            "Valor recusado|Longitude do centroide: o valor \"195°00.005’W\" foi recusado porque passa de "
            "180°. "
                + LON_RANGE },
        { true, "180°00.001’E",
            "Valor recusado|Longitude do centroide: o valor \"180°00.001’E\" foi recusado porque passa de "
            "180°. "
                + LON_RANGE },
        { false, "91°00.000’N",
            "Valor recusado|Latitude do centroide: o valor \"91°00.000’N\" foi recusado porque passa de 90°. "
                + LAT_RANGE },
        { false, "10°75.000’N",
            "Valor recusado|Latitude do centroide: o valor \"10°75.000’N\" foi recusado porque tem 75 "
            "minutos; o "
            "máximo é 59. "
                + LAT_RANGE },
        { false, "10°00.000’E",
            "Valor recusado|Latitude do centroide: o valor \"10°00.000’E\" foi recusado porque termina em E, "
            "e uma "
            "latitude termina em N ou S. "
                + LAT_RANGE },
        { false, "10°00.000’",
            "Valor recusado|Latitude do centroide: o valor \"10°00.000’\" foi recusado porque está "
            "incompleto. "
                + LAT_RANGE },
    };
    // ChooseObject runs before State so the snapshot is taken with the same selection Type will
    // use.
    for (const auto& c : cases) {
        ChooseObject();
        const QString before = State();
        EXPECT_EQ(Type(TField::Centroid, c.longitude, c.typed), c.message);
        EXPECT_EQ(State(), before) << c.typed;
    }
    // The limits themselves are places.
    EXPECT_EQ(Type(TField::Centroid, true, "180°00.000’W"), "");
    EXPECT_EQ(object->GetCentroid().Long, -GU_180_DEGREE);
    EXPECT_EQ(Type(TField::Centroid, false, "90°00.000’S"), "");
    EXPECT_EQ(object->GetCentroid().Lat, -GU_90_DEGREE);
}

TEST_F(TypedValuesTest, EveryCoordinateFieldRefusesTheSameWay)
{
    // The chart is opened first so State covers the chart's centroid for every field.
    chart = &OpenChart();
    const struct {
        TField field;
        const char* name;
    } fields[] = {
        { TField::Centroid, "do centroide" },
        { TField::PointEditor, "do ponto 2 da cadeia 0" },
        { TField::Chart, "do ponto de inserção da carta" },
        { TField::PointCell, "do ponto 2 da cadeia 0" },
    };
    // Each field refuses a longitude ending in S and a latitude past 90°, and its messages differ
    // from the others only in the field name.
    for (const auto& f : fields) {
        const QString before = State();
        EXPECT_EQ(Type(f.field, true, "195°00.005’S"),
            QString("Valor recusado|Longitude %1: o valor \"195°00.005’S\" foi recusado porque termina em S, "
                    "e uma "
                    "longitude termina em E ou W. ")
                    .arg(f.name)
                + LON_RANGE);
        EXPECT_EQ(State(), before) << f.name;
        EXPECT_EQ(Type(f.field, false, "91°00.000’N"),
            QString("Valor recusado|Latitude %1: o valor \"91°00.000’N\" foi recusado porque passa de 90°. ")
                    .arg(f.name)
                + LAT_RANGE);
        EXPECT_EQ(State(), before) << f.name;
    }
    // A possible value typed into a cell is taken.
    EXPECT_EQ(Type(TField::PointCell, false, "12°30.000’S"), "");
    // South is negative: 12°30’S is stored as minus 12 degrees and 30 minutes in GU units.
    EXPECT_EQ(object->Chains.Chain(0).Point(1).Lat, -(12 * GU_DEGREE + 30 * GU_MINUTE));
}

TEST_F(TypedValuesTest, SecondsAndSixthsHaveTheirRangesInTheOtherFormats)
{
    const struct {
        int format;
        const char* typed;
        const char* message;
    } cases[] = {
        { 1, "10°20’75.00\"N",
            "Valor recusado|Latitude do centroide: o valor \"10°20’75.00\"N\" foi recusado porque tem 75 "
            "segundos; o "
            "máximo é 59. Digite um valor de 90°00’00.00\"S a 90°00’00.00\"N; nada foi alterado." },
        { 2, "10°20’30”07N",
            "Valor recusado|Latitude do centroide: o valor \"10°20’30”07N\" foi recusado porque tem 7 sextos "
            "de "
            "segundo; o máximo é 5. Digite um valor de 90°00’00”00S a 90°00’00”00N; nada foi alterado." },
    };
    for (const auto& c : cases) {
        // Index 1 of the settings dialog's format combo gives seconds with hundredths and index 2
        // sixths of a second, as each message's range shows; it is set before the object is
        // chosen.
        Windows().FormConfig->CBFormCoord->setCurrentIndex(c.format);
        ChooseObject();
        const QString before = State();
        EXPECT_EQ(Type(TField::Centroid, false, c.typed), c.message);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(TypedValuesTest, RefusalBoxPicture)
{
    ChooseObject();
    // Armed before the click, since the click opens the refusal box; it saves the picture and then
    // presses Ok so the click can return.
    OnNextModal<QMessageBox>([](QMessageBox& box) {
        SaveTestPicture(box, "refusal");
        box.button(QMessageBox::Ok)->click();
    });
    panel().EdCentrLon->setText("195°00.005’S");
    QTest::mouseClick(panel().BtCentrObjOK, Qt::LeftButton);
}

TEST_F(TypedValuesTest, PortsOutside1To65535AreRefusedAndTheFieldGoesBack)
{
    TFormConfig& config = *Windows().FormConfig;
    // The dialog is shown with Ethernet chosen so its port edits can take focus and keys.
    config.RBEthernet->setChecked(true);
    config.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&config));
    const struct {
        QLineEdit* edit;
        const char* field;
        const char* typed;
        const char* reason;
    } cases[] = {
        { config.EdPortGPS, "Porta do GPS", "99999", "passa de 65535" },
        { config.EdPortGPS, "Porta do GPS", "0", "é menor que 1" },
        { config.EdPortGPS, "Porta do GPS", "", "não é um número" },
        { config.EdPortGpsd, "Porta do gpsd", "70000", "passa de 65535" },
    };
    for (const auto& c : cases) {
        // Only the connection of the edit under test is checked: gpsd for its port, Ethernet for
        // the GPS port.
        config.RBGpsd->setChecked(c.edit == config.EdPortGpsd);
        config.RBEthernet->setChecked(c.edit == config.EdPortGPS);
        const QString before = c.edit->text();
        // The port the navigation feed uses, which a refused value must leave as it was.
        const quint16 feedPort = form->Navigation->Feed.GPSTelnet.Port;
        const qsizetype asked = Asked().size();
        Answer(QMessageBox::Ok);
        config.activateWindow();
        c.edit->setFocus();
        // The old text is selected and deleted first, so the empty case leaves the edit empty and
        // is refused as not a number.
        c.edit->selectAll();
        QTest::keyClick(c.edit, Qt::Key_Delete);
        QTest::keyClicks(c.edit, c.typed);
        // Return submits the value; the refusal box must appear within 5000 ms or the test stops.
        QTest::keyClick(c.edit, Qt::Key_Return);
        ASSERT_TRUE(WaitFor([&] { return Asked().size() > asked; }, 5000)) << c.typed;
        EXPECT_EQ(Asked().last(),
            QString("Valor recusado|%1: o valor \"%2\" foi recusado porque %3. Digite um número de 1 a "
                    "65535; nada "
                    "foi alterado.")
                .arg(c.field, c.typed, c.reason));
        // The edit goes back to the text it had before typing.
        EXPECT_EQ(c.edit->text(), before);
        EXPECT_EQ(form->Navigation->Feed.GPSTelnet.Port, feedPort);
    }
    // A port in range is taken at once.
    config.EdPortGPS->setText("2000");
    EXPECT_EQ(form->Navigation->Feed.GPSTelnet.Port, 2000);
    EXPECT_EQ(config.NetworkPort(), 2000);
}
