// The user's session survives whatever ends the program: settings and the
// environment reach the disk shortly after they change, a start skips a
// damaged layer without forgetting it, "Salvar" writes the layer file at
// once, and a close asked for by the system keeps unsaved changes for the
// next start. A "kill" here is the window destroyed without its close: what
// is on disk at that moment is all the next start finds.
#include "MainWindowFixture.h"
#include "ToolDialogs.h"
#include "common/WaitFor.h"

#include "app/AppPaths.h"
#include "app/FormConfig.h"
#include "app/GlobeSetup.h"
#include "app/LayerRecovery.h"
#include "app/LayerSave.h"
#include "app/LayerTools.h"
#include "app/Settings.h"
#include "app/StringGrid.h"
#include "app/TitleColumnDialog.h"
#include "app/Vars.h"
#include "geo/GeoMath.h"
#include "platform/Cp1252.h"
#include "survey/SurveyState.h"
#include "view/GlobeUtils.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Every test gets a fresh main window from MainWindowFixture, a "mapas" folder for its layer files
// and stubbed dialogs, and then calls Start itself. The helpers share the fields: `files` feeds
// the file dialogs, `dialogs` records their titles, and `folder` is where tests write layers.
// Restart is the only way a test reaches a second start, so whatever a test checks after it came
// from disk.
class SessionTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Layer files are written under the data home, beside the settings and session files that
        // each start reads; mkpath also succeeds when the folder already exists.
        folder = DataHome() + "/mapas";
        QDir().mkpath(folder);
        StubFileDialogs();
    }
    // The file dialogs of the layer commands answer from `files`, in order.
    void StubFileDialogs()
    {
        // Each dialog's title is logged before an answer is taken, so a dialog that finds `files`
        // empty and gets an empty string still shows up in `dialogs`. Open also goes through this
        // hook, so one Open plus two save-as dialogs makes three entries.
        form->LayerTools().RunFileDialog = [this](QFileDialog& dialog) {
            dialogs << dialog.windowTitle();
            return files.isEmpty() ? QString() : files.takeFirst();
        };
        // The title column the dialog offers is taken as it stands.
        form->LayerTools().ChooseTitleColumn
            = [](const QString&, const TTitleColumns& columns) { return PreselectedTitleColumn(columns); };
    }
    // The window goes without its close, as in a kill, and the program starts again.
    void Restart()
    {
        // Order matters here. The old window goes first, without a close. The globals are reset to
        // their defaults so no value survives in memory. The hooks are put on the new window
        // before Start, because they belong to a window and the new one comes with its own.
        DestroyWindows();
        Vars = TVars {};
        Survey = TSurveyState {};
        form = &CreateWindows();
        StubFileDialogs();
        Start();
    }
    // Goes through the current window's globe on each call, so after a Restart it reaches the new
    // store, not the destroyed one.
    TGlobeLayerStore& Layers() { return *Globe().LayerStore(); }
    // Names come in store order, which is what the tests compare against lists such as a, b, d;
    // layers that IsSpecialLayer accepts are left out, and names are decoded from Cp1252.
    QStringList UserLayers()
    {
        QStringList names;
        for (int i = 0; i < Layers().Count(); ++i)
            if (!IsSpecialLayer(Layers().Layers(i)))
                names << fromCp1252(Layers().Layers(i).Name());
        return names;
    }
    TGlobeLayer& Open(const QString& file)
    {
        files << file;
        form->AbrirLayer->trigger();
        // The layer is found by its file name, not its path: folder + "/rios.lyr" is looked up as
        // "rios.lyr", encoded to Cp1252 like the store's names.
        TGlobeLayer* layer = Layers().LayerByName(toCp1252(QFileInfo(file).fileName()));
        EXPECT_NE(layer, nullptr) << file.toStdString();
        return *layer;
    }
    void Save(const TGlobeLayer& layer)
    {
        // The save command works on the grid's current row, so the row at the layer's index is
        // selected first.
        form->GridLayers->SetRow(layer.Index());
        form->Salvar1->trigger();
    }
    static QByteArray ReadAll(const QString& file)
    {
        QFile f(file);
        // A file that cannot be opened reads as an empty array, so a missing session file makes
        // Environment() an empty string and every contains() on it false.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Reads the session file at the path the current Vars.ArqEnv resolves to, decoded as Latin-1.
    static QString Environment() { return QString::fromLatin1(ReadAll(TAppPaths::Resolve(Vars.ArqEnv))); }
    static QStringList Titles(TGlobeLayer& layer)
    {
        QStringList titles;
        for (int i = 0; i < layer.ObjectSource().Count(); ++i)
            titles << fromCp1252(layer.ObjectSource().GetObject(i).Title);
        return titles;
    }
    void ProvideWorldLayer()
    {
        const QString layers = TAppPaths::Resolve(DefaultDirLayers);
        QDir().mkpath(layers);
        // The world layer is copied into the resolved default layer folder, where a first start
        // finds it.
        ASSERT_TRUE(QFile::copy(BRUMEX_SOURCE_DIR "/data/TGWorld.lyr", layers + "/TGWorld.lyr"));
    }

    QString folder;
    // Answers for the file dialogs, consumed front first; an empty queue answers with an empty
    // string.
    QStringList files;
    // Titles of the file dialogs, in the order they were shown.
    QStringList dialogs;
};

TEST_F(SessionTest, AFirstSessionKilledAtAnyMomentStartsAgainWithTheWorld)
{
    ProvideWorldLayer();
    Start();
    EXPECT_EQ(UserLayers(), QStringList { "TGWorld.lyr" });
    // Killed once the session was written ...
    EXPECT_TRUE(Environment().contains("TGWorld.lyr"));
    Restart();
    EXPECT_EQ(UserLayers(), QStringList { "TGWorld.lyr" });
    // ... and before anything but the settings' defaults reached the disk.
    QFile::remove(TAppPaths::Resolve(Vars.ArqEnv));
    Restart();
    EXPECT_EQ(UserLayers(), QStringList { "TGWorld.lyr" });
    // A user who chose not to keep the layers starts with none.
    form->MemorizarLayers->trigger();
    // MemorizarLayers starts checked, so the single trigger turns it off, and this close stores
    // that choice before the restart.
    ASSERT_TRUE(form->close());
    Restart();
    EXPECT_FALSE(form->MemorizarLayers->isChecked());
    EXPECT_EQ(UserLayers(), QStringList {});
}

TEST_F(SessionTest, SettingsViewAndLayersReachTheDiskShortlyAfterTheyChange)
{
    const QString rios = WriteSquaresLayer(folder + "/rios.lyr", 2);
    Start();
    TGlobeLayer& layer = Open(rios);
    layer.SetModified(true);
    form->EditLon->setText("30");
    Survey.O1 = 12.5;
    Projection().SetXRotation(-10);
    Globe().Redraw();
    // No save or close happens here, so the session file and the store can only be filled by the
    // program's own writes after the changes; WaitFor polls until those writes land.
    EXPECT_TRUE(WaitFor([] { return Environment().contains("rios.lyr"); }));
    EXPECT_TRUE(WaitFor([this] { return Store()->value("O1").toDouble() == 12.5; }));
    // Read without waiting, once O1 has already been seen in the store.
    EXPECT_EQ(Store()->value("EspLon").toInt(), 30);
    // Writing the session is no save of the layer, and the special layers
    // stay out of it.
    EXPECT_TRUE(layer.Modified());
    EXPECT_FALSE(Environment().contains("LayLapis"));

    Restart();
    EXPECT_EQ(UserLayers(), QStringList { "rios.lyr" });
    EXPECT_NEAR(Projection().XRotation(), -10, 1e-9);
    EXPECT_EQ(form->EditLon->text(), "30");
    EXPECT_EQ(Survey.O1, 12.5);
}

TEST_F(SessionTest, TheSettingsDialogStoresItsValuesAsItCloses)
{
    Start();
    // The value is set on the dialog before it is shown. CloseNextModal is queued first because
    // the click blocks until the modal dialog closes, and closing it is what stores UnMed as 2.
    Windows().FormConfig->CbUnMed->setCurrentIndex(2);
    CloseNextModal();
    form->BtConfig->click();
    EXPECT_EQ(Store()->value("UnMed").toInt(), 2);
}

TEST_F(SessionTest, ALayerThatCannotBeReadIsSkippedNamedAndKept)
{
    // The two ways a listed layer can fail to load: its file overwritten with bytes that are no
    // layer, or its file gone.
    const struct {
        const char* what;
        std::function<void(const QString&)> harm;
    } cases[] = {
        { "damaged",
            [](const QString& file) {
                QFile f(file);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write("not a layer file at all");
            } },
        { "missing", [](const QString& file) { QFile::remove(file); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The three layers hold 2, 3 and 4 squares, so a count of 4 for d after the restart shows
        // that d was read whole after b was skipped.
        const QString a = WriteSquaresLayer(folder + "/a.lyr", 2),
                      b = WriteSquaresLayer(folder + "/b.lyr", 3),
                      d = WriteSquaresLayer(folder + "/d.lyr", 4);
        Restart();
        for (const QString& file : { a, b, d })
            Open(file);
        // The normal close writes a session listing a, b and d in that order; only then is b
        // harmed, so the session still names it.
        ASSERT_TRUE(form->close());
        c.harm(b);

        // The notice about b appears during the start, so its answer is queued before Restart.
        Answer(QMessageBox::Ok);
        Restart();
        EXPECT_EQ(UserLayers(), (QStringList { "a.lyr", "d.lyr" }));
        EXPECT_EQ(Layers().LayerByName("d.lyr")->ObjectSource().Count(), 4);
        ASSERT_FALSE(Asked().isEmpty());
        // The last notice is the one about b: titled "Brumex", naming b's absolute path, and not
        // naming a.
        EXPECT_TRUE(Asked().constLast().startsWith("Brumex|")) << Asked().constLast().toStdString();
        EXPECT_TRUE(Asked().constLast().contains(QFileInfo(b).absoluteFilePath()))
            << Asked().constLast().toStdString();
        EXPECT_FALSE(Asked().constLast().contains("a.lyr"));

        // Neither the background writes nor the close forget it.
        ASSERT_TRUE(form->close());
        const QString session = Environment();
        // The indexOf positions show b kept between a and d, so the skipped layer keeps its place
        // in the session and not only its name.
        EXPECT_LT(session.indexOf("a.lyr"), session.indexOf("b.lyr"));
        EXPECT_LT(session.indexOf("b.lyr"), session.indexOf("d.lyr"));

        // The file mended, the layer is back in its place.
        WriteSquaresLayer(b, 3);
        Restart();
        EXPECT_EQ(UserLayers(), (QStringList { "a.lyr", "b.lyr", "d.lyr" }));
        // The layers are removed from the store before the next case writes and opens the same
        // three files again.
        for (const char* name : { "a.lyr", "b.lyr", "d.lyr" })
            Layers().DeleteLayer(*Layers().LayerByName(name));
    }
}

TEST_F(SessionTest, SalvarWritesTheLayerFileBeforeAnyCrash)
{
    const QString rios = WriteSquaresLayer(folder + "/rios.lyr", 2);
    Start();
    TGlobeLayer& layer = Open(rios);
    // The new object is made with the layer's object source as its parent, which the restored
    // titles show as a third entry after Q0 and Q1.
    auto* added = new TGeoDataObject(&layer.ObjectSource());
    added->Title = "Ilha nova";
    layer.SetModified(true);
    // Save must clear the modified flag. Since Restart is a kill, the third title can only come
    // back from the file Salvar wrote.
    Save(layer);
    EXPECT_FALSE(layer.Modified());
    Restart();
    ASSERT_EQ(UserLayers(), QStringList { "rios.lyr" });
    EXPECT_EQ(Titles(*Layers().LayerByName("rios.lyr")), (QStringList { "Q0", "Q1", "Ilha nova" }));
}

TEST_F(SessionTest, AShapefileLayerIsSavedAsALayerFileTheUserNames)
{
    // The shapefile's three parts are copied so it opens from `folder`; its .shp bytes are kept to
    // show that saving never writes them.
    for (const char* suffix : { ".shp", ".shx", ".dbf" })
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/ne_110m_countries") + suffix,
            folder + "/paises" + suffix));
    const QByteArray shapefile = ReadAll(folder + "/paises.shp");
    const QString target = folder + "/paises.lyr";
    // A one-square layer file already at the target makes the save-as ask before replacing it.
    WriteSquaresLayer(target, 1);
    Start();
    TGlobeLayer& layer = Open(folder + "/paises.shp");
    const int count = layer.ObjectSource().Count();
    // Deleting the first object removes it from the layer, so the saved file must come back with
    // count - 1 objects.
    delete &layer.ObjectSource().GetObject(0);
    layer.SetModified(true);

    // An existing file is replaced only when the user says so.
    files << target;
    // Declining the replace leaves the layer unsaved and still modified, and the dialog title
    // shows the save-as was for paises.shp.
    Answer(QMessageBox::No);
    Save(layer);
    EXPECT_EQ(
        Asked().constLast(), "Arquivo já existente|O arquivo " + target + " já existe. Deseja substituí-lo?");
    EXPECT_TRUE(layer.Modified());
    EXPECT_EQ(dialogs.constLast(), "Salvar o layer paises.shp como");

    files << target;
    Answer(QMessageBox::Yes);
    Save(layer);
    // After the replace, the layer is renamed to its layer file, and later saves and the session
    // use that file instead of the shapefile.
    EXPECT_FALSE(layer.Modified());
    EXPECT_EQ(layer.Name(), "paises.lyr");
    EXPECT_EQ(ReadAll(folder + "/paises.shp"), shapefile);
    // Later saves write the layer file without asking.
    const int asked = static_cast<int>(Asked().size());
    layer.SetModified(true);
    Save(layer);
    EXPECT_EQ(Asked().size(), asked);
    // The three dialogs are the Open and the two save-as dialogs; the third save used the layer
    // file and opened none.
    EXPECT_EQ(dialogs.size(), 3);

    ASSERT_TRUE(form->close());
    EXPECT_TRUE(Environment().contains("paises.lyr"));
    EXPECT_FALSE(Environment().contains("paises.shp"));
    Restart();
    ASSERT_EQ(UserLayers(), QStringList { "paises.lyr" });
    EXPECT_EQ(Layers().LayerByName("paises.lyr")->ObjectSource().Count(), count - 1);
}

TEST_F(SessionTest, TheTitleColumnChosenComesBackWithoutAskingAndStaysInTheLayerFile)
{
    for (const char* suffix : { ".shp", ".shx", ".dbf" })
        ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/naturalearth/ne_110m_countries") + suffix,
            folder + "/paises" + suffix));
    Start();
    // The hook installed below is on this window only: it records each file it is asked about and
    // always picks column 0.
    QStringList asked;
    // The "id" column, not the one named like a title.
    form->LayerTools().ChooseTitleColumn = [&asked](const QString& file, const TTitleColumns&) {
        asked << QFileInfo(file).fileName();
        return 0;
    };
    TGlobeLayer& opened = Open(folder + "/paises.shp");
    // The column is asked for exactly once, for the shapefile.
    EXPECT_EQ(asked, QStringList { "paises.shp" });
    EXPECT_EQ(Titles(opened).value(0), "242");
    // The chosen column is written into the session as an attribute with value "0", before the
    // kill.
    ASSERT_TRUE(WaitFor([] { return Environment().contains("TitleColumn=\"0\""); }));

    // The session opens the shapefile again without the dialog (the hook of
    // the new window would take the column named like a title).
    Restart();
    TGlobeLayer* restored = Layers().LayerByName("paises.shp");
    ASSERT_NE(restored, nullptr);
    // The first two titles still come from column 0, so the column came from the session and not
    // from the hook.
    EXPECT_EQ(Titles(*restored).mid(0, 2), (QStringList { "242", "834" }));

    files << folder + "/paises.lyr";
    restored->SetModified(true);
    // The save-as to the queued name turns the layer into paises.lyr; the titles must stay those
    // of column 0, and after the next restart they are read from that layer file.
    Save(*restored);
    ASSERT_EQ(restored->Name(), "paises.lyr");
    EXPECT_EQ(Titles(*restored).value(0), "242");
    Restart();
    ASSERT_NE(Layers().LayerByName("paises.lyr"), nullptr);
    EXPECT_EQ(Titles(*Layers().LayerByName("paises.lyr")).value(1), "834");
}

TEST_F(SessionTest, AGeoPackageLayerComesBackAndIsSavedAsALayerFile)
{
    const QString geoPackage = folder + "/mapa.gpkg";
    ASSERT_TRUE(QFile::copy(QStringLiteral(BRUMEX_TEST_DATA "/gdal/mapa.gpkg"), geoPackage));
    Start();
    // Picks the "pontos" layer inside the GeoPackage for this open; the layer is then named
    // file:layer.
    form->LayerTools().ChooseFileLayer = [](const QString&, const QStringList&) { return QString("pontos"); };
    files << geoPackage;
    form->AbrirLayer->trigger();
    ASSERT_EQ(UserLayers(), QStringList { "mapa.gpkg:pontos" });
    // The session records which layer inside the file was opened, so the restart can open it again
    // even though the new window has its own ChooseFileLayer.
    ASSERT_TRUE(WaitFor([] { return Environment().contains("GdalLayer=\"pontos\""); }));

    Restart();
    ASSERT_EQ(UserLayers(), QStringList { "mapa.gpkg:pontos" });
    TGlobeLayer& layer = *Layers().LayerByName("mapa.gpkg:pontos");
    EXPECT_EQ(Titles(layer), QStringList { "Rio de Janeiro" });

    // The bytes are kept before the save-as so the comparison shows the GeoPackage file untouched.
    const QByteArray before = ReadAll(geoPackage);
    files << folder + "/rio.lyr";
    layer.SetModified(true);
    Save(layer);
    EXPECT_EQ(dialogs.constLast(), "Salvar o layer mapa.gpkg:pontos como");
    EXPECT_EQ(layer.Name(), "rio.lyr");
    EXPECT_EQ(Titles(layer), QStringList { "Rio de Janeiro" });
    EXPECT_EQ(ReadAll(geoPackage), before) << "the GeoPackage is never written";
}

TEST_F(SessionTest, ASystemCloseKeepsUnsavedChangesForTheNextStart)
{
    // Yes keeps the unsaved square and the modified flag; No gives back only the two squares on
    // disk, unmodified.
    const struct {
        QMessageBox::StandardButton answer;
        QStringList titles;
        bool modified;
    } cases[] = {
        { QMessageBox::Yes, { "Q0", "Q1", "Ilha nova" }, true },
        { QMessageBox::No, { "Q0", "Q1" }, false },
    };
    for (const auto& c : cases) {
        // The file is rewritten with two squares in each case, so the No case finds exactly Q0 and
        // Q1.
        const QString rios = WriteSquaresLayer(folder + "/rios.lyr", 2);
        Restart();
        TGlobeLayer& layer = Open(rios);
        // The square goes into rios.lyr at -175/10 and 25/10 of GU_DEGREE, that is -17.5 and 2.5
        // times it, and the last number is likewise 2.5 times it.
        AddSquare("Ilha nova", 9, MakeGeoPoint(-175 * GU_DEGREE / 10, 25 * GU_DEGREE / 10),
            25 * GU_DEGREE / 10, "rios.lyr");
        layer.SetModified(true);
        form->EditLon->setText("45");
        // This is the close the system asks for. It writes the settings and the session at once,
        // which is why they are checked without waiting.
        form->CloseOnSignal();
        EXPECT_EQ(Store()->value("EspLon").toInt(), 45);
        EXPECT_TRUE(Environment().contains("rios.lyr"));

        // The question names the layer and its absolute path, with "Brumex" as the title before
        // the bar.
        const QString question = "Brumex|Recuperar as alterações não salvas de rios.lyr ("
            + QFileInfo(rios).absoluteFilePath() + ")?";
        // The answer is given from inside the modal box shown during the next start; only the Yes
        // case takes a picture of the question.
        OnNextModal<QMessageBox>([this, &c](QMessageBox& box) {
            if (c.answer == QMessageBox::Yes)
                Picture(box, "recovery-question");
            Answer(c.answer);
        });
        Restart();
        EXPECT_EQ(Asked().constLast(), question);
        TGlobeLayer* back = Layers().LayerByName("rios.lyr");
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(Titles(*back), c.titles) << c.answer;
        EXPECT_EQ(back->Modified(), c.modified);
        // Both answers leave the recovery folder empty.
        EXPECT_TRUE(QDir(RecoveryFolder()).isEmpty());
        if (c.answer == QMessageBox::Yes) {
            // Only the recovered layer is selected and zoomed to, for the picture of the restored
            // session.
            form->GridLayers->SetRow(back->Index());
            form->LayerTools().GridLayersClick();
            ZoomToLayer(*back);
            Picture(*form, "restored-session");
        }
        // Deleted so the next case starts without it.
        Layers().DeleteLayer(*back);
    }
}

} // namespace
