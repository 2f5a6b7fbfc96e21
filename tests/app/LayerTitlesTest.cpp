// Titles from real data: a shapefile, a MIF file or a file GDAL reads,
// opened from the window's "Abrir", asks which of its columns gives the
// titles; the grid and the globe then show them.
#include "MainWindowFixture.h"
#include "ToolDialogs.h"

#include "app/LayerTools.h"
#include "app/StringGrid.h"
#include "app/TitleColumnDialog.h"
#include "app/Vars.h"
#include "formats/TitleColumns.h"
#include "geo/GeoMath.h"
#include "platform/Cp1252.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Fixture that opens data files through the window's "Abrir" command and answers the title column
// dialog from each test; `dialogs` counts how many times that dialog was shown, so a test can
// check that no question was asked.
class LayerTitlesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The map folder is created before Start(), so that every test has a place to copy its
        // data files into.
        folder = DataHome() + "/mapas";
        QDir().mkpath(folder);
        Start();
    }
    // Copies one data set under a new base name, one file for each suffix, and returns the path
    // with the first suffix. For example, CopyData("ne_110m_countries", {".shp", ".shx", ".dbf"},
    // "paises") returns folder + "/paises.shp", so the suffix to open must come first. A failed
    // copy is only an EXPECT, so the test carries on and fails later, when it opens the file.
    QString CopyData(const QString& name, std::initializer_list<const char*> suffixes, const QString& as)
    {
        for (const char* suffix : suffixes)
            EXPECT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/") + name + suffix,
                folder + "/" + as + suffix));
        return folder + "/" + as + *suffixes.begin();
    }
    // Opens the file from the layer menu; the title dialog, when it shows,
    // is answered by `answer`.
    TGlobeLayer* Open(const QString& file, std::function<void(TTitleColumnDialog&)> answer)
    {
        // Both answers are registered before the trigger because the file dialog and the title
        // dialog are modal and run inside trigger(). A lambda that is registered afterwards would
        // never run.
        AnswerFileDialog(*form->ODBrumex, file);
        OnNextModal<TTitleColumnDialog>([this, answer](TTitleColumnDialog& dialog) {
            ++dialogs;
            answer(dialog);
        });
        form->AbrirLayer->trigger();
        // The store names a layer after the bare file name in CP-1252, so the lookup uses the same
        // form. The result is nullptr when the opening was given up.
        return Globe().LayerStore()->LayerByName(toCp1252(QFileInfo(file).fileName()));
    }
    // The dialog's rows as "column|first values".
    static QStringList Rows(const TTitleColumnDialog& dialog)
    {
        // Column 0 of each list item holds the column name and column 1 holds its sample values.
        // The first item is the "(sem título)|" row that the tests expect.
        QStringList rows;
        for (int i = 0; i < dialog.ListaColunas->topLevelItemCount(); ++i)
            rows << dialog.ListaColunas->topLevelItem(i)->text(0) + "|"
                    + dialog.ListaColunas->topLevelItem(i)->text(1);
        return rows;
    }
    // Clicks the row of the column (-1: no titles) and OK, as a user does.
    static void ChooseColumn(TTitleColumnDialog& dialog, int column)
    {
        QTreeWidget& list = *dialog.ListaColunas;
        // Row 0 of the list is the "no titles" row, so the item is column + 1. For example, -1
        // picks row 0, and 1 picks row 2, which is "name" in the countries shapefile.
        QTreeWidgetItem* item = list.topLevelItem(column + 1);
        // The item is scrolled into view first, because a click at the rectangle of an item
        // outside the viewport would not reach it.
        list.scrollToItem(item);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(item).center());
        dialog.findChild<QPushButton*>("BtOK")->click();
    }
    // Whether object row `row` of the grid shows `title`.
    bool GridShows(int row, const QString& title)
    {
        // Both sides are painted into equal white 100x16 images. Equal pixels therefore show that
        // the grid's cell handler paints exactly what DrawCellText paints for the expected title.
        const auto cell = [](const std::function<void(QPainter&, const QRect&)>& paint) {
            QImage image(100, 16, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            paint(painter, image.rect());
            return image;
        };
        return cell([&](QPainter& p, const QRect& r) {
            form->LayerTools().GridObjetosDrawCell(p, 0, row, r);
        }) == cell([&](QPainter& p, const QRect& r) { TStringGrid::DrawCellText(p, r, title); });
    }
    // Dark pixels of letters over the land's light fill.
    static int Letters(const QImage& picture)
    {
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100;
        return dark;
    }
    void LookAtSouthAmerica()
    {
        Projection().SetYRotation(-58);
        Projection().SetXRotation(-18);
        // South America fills the view.
        Projection().SetScaleFactor(7.0L / GU_DEGREE);
        // The redraw and the event processing make the next picture show the new rotation and
        // scale.
        Globe().Redraw();
        QApplication::processEvents();
    }

    QString folder;
    int dialogs = 0;
};

TEST_F(LayerTitlesTest, ShapefileTitlesFromTheChosenColumnInTheGridAndOnTheGlobe)
{
    const QString file = CopyData("ne_110m_countries", { ".shp", ".shx", ".dbf" }, "paises");
    QStringList rows;
    // -2 is neither a column nor -1 (no titles), so it tells apart a dialog that never ran.
    int preselected = -2;
    TGlobeLayer* layer = Open(file, [&](TTitleColumnDialog& dialog) {
        rows = Rows(dialog);
        preselected = dialog.ChosenColumn();
        EXPECT_EQ(dialog.windowTitle(), "Títulos dos objetos");
        EXPECT_TRUE(
            dialog.findChild<QLabel*>()->text().contains("De qual coluna de paises.shp vêm os títulos"));
        SaveTestPicture(dialog, "title-column-dialog");
        ChooseColumn(dialog, 1);
    });
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(dialogs, 1);
    // The dialog offers the no-title row first, then each column with its first three values
    // joined by "; ".
    EXPECT_EQ(rows, (QStringList { "(sem título)|", "id|242; 834; 732", "name|Fiji; Tanzania; W. Sahara" }));
    EXPECT_EQ(preselected, 1) << "the column called name";
    TGlobeObjectSource& objects = layer->ObjectSource();
    EXPECT_EQ(objects.GetObject(0).Title, "Fiji");
    // Choosing the layer's row and calling the click handler fills the object grid with this
    // layer's objects before the cells are compared.
    form->GridLayers->SetRow(layer->Index());
    form->LayerTools().GridLayersClick();
    EXPECT_TRUE(GridShows(0, "Fiji"));
    EXPECT_TRUE(GridShows(1, "Tanzania"));

    LookAtSouthAmerica();
    const QImage titled = GlobePicture("shapefile-titles");
    // The same view without titles: the letters are what differs.
    form->CbTitVis->click();
    QApplication::processEvents();
    const QImage untitled = GlobePicture("shapefile-without-titles");
    // A margin of 300 dark pixels keeps the check clear of small drawing differences between the
    // two pictures.
    EXPECT_GT(Letters(titled), Letters(untitled) + 300) << "Brazil, Bolivia, Peru... written on the globe";
}

TEST_F(LayerTitlesTest, MifTitlesAreTheChosenValueNotTheWholeLine)
{
    const QString file = CopyData("ne_50m_countries", { ".mif", ".mid" }, "paises50");
    QStringList rows;
    TGlobeLayer* layer = Open(file, [&](TTitleColumnDialog& dialog) {
        rows = Rows(dialog);
        // OK without a click keeps the preselected column, so the titles below come from "name".
        dialog.findChild<QPushButton*>("BtOK")->click();
    });
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(rows, (QStringList { "(sem título)|", "id|716; 894; 887", "name|Zimbabwe; Zambia; Yemen" }));
    TGlobeObjectSource& objects = layer->ObjectSource();
    // Titles are kept in CP-1252, so the title is converted before it is compared with a Unicode
    // string. Object 189 is the one with a non-ASCII letter.
    EXPECT_EQ(fromCp1252(objects.GetObject(189).Title), "Côte d'Ivoire");
    EXPECT_EQ(objects.GetObject(0).Title, "Zimbabwe");
    form->GridLayers->SetRow(layer->Index());
    form->LayerTools().GridLayersClick();
    EXPECT_TRUE(GridShows(189, "Côte d'Ivoire"));
}

TEST_F(LayerTitlesTest, NoTitlesCancelAndFilesWithoutColumns)
{
    const QString shapefile = CopyData("ne_110m_countries", { ".shp", ".shx", ".dbf" }, "paises");
    // Cancel: the opening is given up, nothing stays open.
    const int before = Globe().LayerStore()->Count();
    EXPECT_EQ(Open(shapefile,
                  [](TTitleColumnDialog& dialog) { dialog.findChild<QPushButton*>("BtCancelar")->click(); }),
        nullptr);
    EXPECT_EQ(Globe().LayerStore()->Count(), before);

    TGlobeLayer* layer = Open(shapefile, [](TTitleColumnDialog& dialog) { ChooseColumn(dialog, -1); });
    ASSERT_NE(layer, nullptr);
    // Choosing -1 leaves each object with the default title.
    EXPECT_EQ(layer->ObjectSource().GetObject(0).Title, "New Object");

    // A shapefile without its table has no columns to ask about.
    const QString bare = CopyData("ne_50m_land", { ".shp", ".shx" }, "terras");
    // The counter is reset so that only the opening of the bare shapefile is counted. Its answer
    // would reject the dialog if the dialog did appear.
    dialogs = 0;
    ASSERT_NE(Open(bare, [](TTitleColumnDialog& dialog) { dialog.reject(); }), nullptr);
    EXPECT_EQ(dialogs, 0);
}

TEST_F(LayerTitlesTest, GdalLayerOffersItsAttributes)
{
    const QString file = folder + "/mapa.geojson";
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/gdal/mapa.geojson"), file));
    QStringList rows;
    TGlobeLayer* layer = Open(file, [&](TTitleColumnDialog& dialog) {
        rows = Rows(dialog);
        // In this file "nome" is column 0, so choosing column 1 takes the titles from "codigo".
        // That is why object 1 gets "2".
        ChooseColumn(dialog, 1);
    });
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(rows,
        (QStringList {
            "(sem título)|", "nome|Rio de Janeiro; Via Dutra; Baía de Guanabara", "codigo|1; 2; 3" }));
    EXPECT_EQ(layer->ObjectSource().GetObject(1).Title, "2");
}

} // namespace
