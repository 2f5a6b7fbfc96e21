// The globe side of the main window: what the first activation sets up on
// the globe, the layer steps of the close with their save prompts, the
// environment file of the last run, and saved layer files with their backups.
#include "AppFixture.h"

#include "app/AppPaths.h"
#include "app/GlobeSetup.h"
#include "app/LayerSave.h"
#include "app/Vars.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeLYRWriter.h"
#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeProjection.h"
#include "platform/Cp1252.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobeUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>

namespace {

// Each test gets a fresh main window with the startup flight turned off and an empty "mapas"
// folder under the data home, where the tests' layer files are written.
class GlobeSetupTest : public AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        RegisterLayerFileClasses();
        // FormActivate reads this flag, so it has to be off before any test activates the form;
        // the animation tests set it back on themselves.
        Vars.AnimarGlobo = false;
        form = &CreateWindows();
        layers = DataHome() + "/mapas";
        QDir().mkpath(layers);
    }
    TGlobe4& Globe() { return *form->Globo; }
    TGlobeLayerStore& Store() { return *Globe().LayerStore(); }

    // The name is relative to the "mapas" folder, so "b/rios.v2.lyr" lands in a subfolder. The
    // returned path is what the tests open and compare, and the file holds as many objects as
    // squares: two squares read back as 2.
    QString WriteLayerFile(const QString& name, int squares)
    {
        return WriteSquaresLayer(layers + "/" + name, squares);
    }
    // OpenLayerFile takes the name as CP-1252 bytes and returns the layer's index in the store, or
    // a negative number when the open fails.
    TGlobeLayer& Open(const QString& file)
    {
        const int index = OpenLayerFile(Globe(), toCp1252(file));
        EXPECT_GE(index, 0);
        return Store().Layers(index);
    }
    // Reads the file into a separate globe, so the window's store and its layers stay untouched.
    // Returns -1 when the file can't be opened, which tells a missing file apart from an empty
    // layer.
    int ObjectCount(const QString& file)
    {
        TGlobe4 scratch;
        const int index = OpenLayerFile(scratch, toCp1252(file));
        return index < 0 ? -1 : scratch.LayerStore()->Layers(index).ObjectSource().Count();
    }
    // A file that can't be read gives an empty array, so a backup that was never written doesn't
    // match the earlier content.
    static QByteArray Bytes(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    TFormBrumex* form = nullptr;
    QString layers;
};

TEST_F(GlobeSetupTest, FirstActivationMakesTheSpecialLayersAndMarkers)
{
    form->FormActivate();
    // The first activation makes exactly five layers, in the order of SPECIAL_LAYERS.
    ASSERT_EQ(Store().Count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Store().Layers(i).Name(), SPECIAL_LAYERS[static_cast<size_t>(i)]);
        EXPECT_TRUE(IsSpecialLayer(Store().Layers(i)));
        // Hiding the pencil's layer marks it; the close never asks for it.
        EXPECT_EQ(Store().Layers(i).Modified(), i == 3) << i;
    }
    EXPECT_FALSE(Store().LayerByName("LayLapis")->Visible());
    EXPECT_TRUE(Store().LayerByName("Trilha")->Visible());
    EXPECT_TRUE(Store().LayerByName("LayWaypt")->ShowTitles());
    ASSERT_NE(Vars.LapisObject, nullptr);
    EXPECT_EQ(Vars.LapisObject->Title, "Lapis");
    TGlobeLayer& lapis = *Store().LayerByName("LayLapis");
    EXPECT_EQ(Vars.LapisObject->ObjectSource(), lapis.AttachedSource());
    auto* pencil = dynamic_cast<TPointPresenter*>(lapis.FindPresenter(Vars.LapisObject->PresenterID()));
    ASSERT_NE(pencil, nullptr);
    EXPECT_EQ(pencil->PointType, TPointPresenterType::ppImage);
    EXPECT_EQ(pencil->PointSize(), 35);
    // The bottom-left pixel of the pencil's image must be fully transparent.
    EXPECT_EQ(qAlpha(pencil->Image().pixel(0, pencil->Image().height() - 1)), 0);
    TGlobeLayer& track = *Store().LayerByName("Trilha");
    auto* moving = dynamic_cast<TPointPresenter*>(track.FindPresenter(Vars.PrMovelID));
    ASSERT_NE(moving, nullptr);
    EXPECT_EQ(moving->Name, "PrMovel");
    EXPECT_EQ(moving->SymbolIndex, 81);
    auto* trail = dynamic_cast<TPolylinePresenter*>(track.FindPresenter(Vars.PrTrilhaID));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->PolyPen.PenStyle(), TPenStyle::psDot);
    EXPECT_EQ(trail->PolyPen.PenColor(), 0xFF0000);
    auto* route
        = dynamic_cast<TPolylinePresenter*>(Store().LayerByName("LayWaypt")->FindPresenter(Vars.PrRotaID));
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->PolyPen.PenWidth(), 3);
    EXPECT_TRUE(form->SpeedButtonEsferica->isChecked());
}

TEST_F(GlobeSetupTest, AnimationWithoutAWorldLayerIsSkipped)
{
    Vars.AnimarGlobo = true;
    form->FormActivate();
    EXPECT_EQ(Store().LayerByName("TGWorld.lyr"), nullptr);
    EXPECT_EQ(Store().Count(), 5);
}

// The world layer has to be in the resolved "Layers/" folder that DirLayers names. The store is
// cleared first, so the flight runs over that layer alone.
TEST_F(GlobeSetupTest, AnimationRunsOverTheWorldLayerAndEndsOnTheTarget)
{
    QDir().mkpath(TAppPaths::Resolve(QStringLiteral("Layers/")));
    WriteLayerFile("TGWorld.lyr", 3);
    QFile::copy(layers + "/TGWorld.lyr", TAppPaths::Resolve(QStringLiteral("Layers/")) + "/TGWorld.lyr");
    TGlobe4& globe = Globe();
    Vars.DirLayers = QStringLiteral("Layers/");
    globe.LayerStore()->Clear();
    int32_t farthest = 0;
    // Each zoom during the flight keeps the highest altitude seen so far, so the test sees how far
    // out the flight starts, not just where it ends.
    globe.OnZoomed
        = [&](TGlobe4*, TGlobeRoot*) { farthest = std::max(farthest, globe.Projection().Altitude()); };
    StartupAnimation(globe);
    EXPECT_EQ(farthest, 3100000) << "the flight starts far out in space";
    EXPECT_EQ(globe.Projection().Altitude(), 12550);
    EXPECT_NEAR(globe.Projection().XRotation(), -23.547, 1e-9);
    EXPECT_NEAR(globe.Projection().YRotation(), -46.636, 1e-9);
}

TEST_F(GlobeSetupTest, CloseWithoutMemorizingDeletesTheEnvironment)
{
    form->FormActivate();
    // Opening the file for writing creates it empty, so the deletion at the close can be seen.
    QFile(Vars.ArqEnv).open(QIODevice::WriteOnly);
    form->MemorizarLayers->setChecked(false);
    EXPECT_TRUE(form->FormClose());
    EXPECT_FALSE(QFile::exists(Vars.ArqEnv));
    EXPECT_EQ(Store().Count(), 0);
}

TEST_F(GlobeSetupTest, EnvironmentKeepsTheUsersLayersButNotTheSpecialOnes)
{
    const QString a = WriteLayerFile("rios.lyr", 2), b = WriteLayerFile("estradas.lyr", 3);
    form->FormActivate();
    Open(a);
    Open(b);
    Globe().Projection().SetXRotation(-10);
    form->MemorizarLayers->setChecked(true);
    EXPECT_TRUE(form->FormClose());
    ASSERT_TRUE(QFile::exists(Vars.ArqEnv));

    // Rebuilding the window and resetting Vars to its defaults drops everything the first run left
    // in memory. Whatever comes back can only come from the environment file.
    DestroyWindows();
    Vars = TVars {};
    Vars.AnimarGlobo = false;
    form = &CreateWindows();
    form->FormActivate();
    // Seven layers are the two user layers, in the order they were opened, followed by the five
    // special ones.
    ASSERT_EQ(Store().Count(), 7);
    EXPECT_EQ(Store().Layers(0).Name(), "rios.lyr");
    EXPECT_EQ(Store().Layers(1).ObjectSource().Count(), 3);
    EXPECT_EQ(Store().Layers(2).Name(), "Cartas");
    EXPECT_NEAR(Globe().Projection().XRotation(), -10, 1e-9);
}

TEST_F(GlobeSetupTest, LayerSavedAtTheCloseIsWrittenAtOnce)
{
    const QString file = WriteLayerFile("rios.lyr", 2);
    const QByteArray before = Bytes(file);
    form->FormActivate();
    TGlobeLayer& layer = Open(file);
    // Giving the layer's source as the parent adds a third object to the two squares.
    new TGeoDataObject(&layer.ObjectSource());
    layer.SetModified(true);
    // Queues the reply to the next save prompt. Asked() then returns each prompt as "title|text".
    Answer(QMessageBox::Yes);
    form->MemorizarLayers->setChecked(false);
    ASSERT_TRUE(form->FormClose());
    EXPECT_EQ(Asked(), QStringList { "Layer não salvo!|Deseja salvar o Layer rios.lyr antes de fecha-lo ?" });
    EXPECT_EQ(ObjectCount(file), 3);
    // The backup holds the bytes the file had before this save.
    EXPECT_EQ(Bytes(BackupFileName(file)), before);
}

TEST_F(GlobeSetupTest, EachSaveKeepsThePreviousVersionAsTheBackup)
{
    const QString file = WriteLayerFile("rios.lyr", 2);
    form->FormActivate();
    TGlobeLayer& layer = Open(file);
    const QByteArray first = Bytes(file);
    new TGeoDataObject(&layer.ObjectSource());
    // Each save first moves the current file to the backup, so after two saves the backup holds
    // the second version, not the first.
    SaveLayerFile(layer, file);
    EXPECT_EQ(ObjectCount(file), 3);
    EXPECT_EQ(Bytes(BackupFileName(file)), first);
    const QByteArray second = Bytes(file);
    new TGeoDataObject(&layer.ObjectSource());
    SaveLayerFile(layer, file);
    EXPECT_EQ(ObjectCount(file), 4);
    EXPECT_EQ(Bytes(BackupFileName(file)), second);
    // The layer reads the file it wrote, under the same name.
    EXPECT_EQ(layer.Name(), "rios.lyr");
    EXPECT_EQ(layer.ObjectSource().Count(), 4);
    EXPECT_FALSE(layer.Modified());
}

TEST_F(GlobeSetupTest, CancelKeepsEverything)
{
    const QString file = WriteLayerFile("rios.lyr", 2);
    form->FormActivate();
    QFile(Vars.ArqEnv).open(QIODevice::WriteOnly);
    TGlobeLayer& layer = Open(file);
    layer.SetModified(true);
    Answer(QMessageBox::Cancel);
    // Cancel makes FormClose return false and leaves all six layers (one user layer plus the five
    // special ones), the modified flag and the environment file as they were.
    EXPECT_FALSE(form->FormClose());
    EXPECT_EQ(Asked().size(), 1);
    EXPECT_EQ(Store().Count(), 6);
    EXPECT_TRUE(layer.Modified());
    EXPECT_TRUE(QFile::exists(Vars.ArqEnv));
    // Answering No closes without saving, so the file still holds its two squares.
    Answer(QMessageBox::No);
    EXPECT_TRUE(form->FormClose());
    EXPECT_EQ(ObjectCount(file), 2);
}

TEST_F(GlobeSetupTest, LayersSharingTheirFirstNamePartKeepSeparateBackups)
{
    QDir().mkpath(layers + "/b");
    const QString one = WriteLayerFile("rios.lyr", 1);
    const QString other = WriteLayerFile("b/rios.v2.lyr", 4);
    // The backup name depends on the full path. Files in different folders that share "rios" get
    // different backups, and so does a file whose name already ends in ".old".
    EXPECT_NE(BackupFileName(one), BackupFileName(other));
    EXPECT_NE(BackupFileName(one), BackupFileName(layers + "/rios.lyr.old"));
    // A path through ".." that reaches the same file gives the same backup name.
    EXPECT_EQ(BackupFileName(one), BackupFileName(layers + "/../mapas/rios.lyr"));
}

TEST_F(GlobeSetupTest, AShapefileSourceIsSavedAsALayerFileAndNeverOverwritten)
{
    const QString shp = layers + "/paises.shp";
    // A shapefile is read from its .shp, .shx and .dbf together, so all three are copied.
    for (const char* suffix : { ".shp", ".shx", ".dbf" })
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/ne_110m_countries") + suffix,
            layers + "/paises" + suffix));
    QFile original(shp);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray before = original.readAll();
    original.close();
    form->FormActivate();
    TGlobeLayer& layer = Open(shp);
    const int count = layer.ObjectSource().Count();
    const QString target = QFileInfo(layers + "/paises.lyr").absoluteFilePath();
    // A layer opened from a shapefile has no layer file yet, so LayerFileOf is empty. The
    // suggested file is the absolute path of a .lyr with the same base name in the same folder.
    EXPECT_EQ(LayerFileOf(layer), "");
    EXPECT_EQ(SuggestedLayerFile(layer), target);
    SaveLayerFile(layer, target);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Saving as a layer file leaves the .shp byte for byte as it was.
    EXPECT_EQ(original.readAll(), before);
    EXPECT_EQ(ObjectCount(target), count);
    // From then on the layer is the layer file.
    EXPECT_EQ(layer.Name(), "paises.lyr");
    EXPECT_EQ(LayerFileOf(layer), target);
    EXPECT_EQ(layer.ObjectSource().Count(), count);
}

} // namespace
