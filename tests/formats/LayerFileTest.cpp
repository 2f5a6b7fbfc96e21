/*
 * Exercises the layer-file format end to end: the fixture builds layers in a test globe, writes
 * them with TGlobeLYRWriter or SaveLayerAsLYR into a temporary folder, and opens them again
 * through a TGlobeLYRReader attached to a fresh layer, usually of another globe. Tests compare raw
 * bytes for fixed layouts, round-trip objects and presenters, and check the sidecar ".md" meta
 * data that lets a later open skip scanning records until the file's time changes. Others cover
 * damaged input, environment loading, the object cache budget and scan progress. Each test gets
 * its own fixture, so folder and globe start fresh every time.
 */
#include "LayerTestGlobe.h"
#include "formats/GlobeLYRReader.h"
#include "formats/GlobeLYRWriter.h"
#include "geo/BitmapObject.h"
#include "geo/GXml.h"
#include "geo/GeoDataObject.h"
#include "geo/GeoMath.h"
#include "geo/GlobeStream.h"
#include "platform/GlobeException.h"
#include "platform/SaveFile.h"
#include "view/GlobeLayer.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenterStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>

namespace {

using Bytes = std::vector<uint8_t>;
using enum TGlobeObjectState;

// Reads the whole file into a byte vector. A failed open is only recorded as a non-fatal failure
// that names the file, so the caller's byte comparison then fails as well instead of the test
// aborting here.
Bytes ReadFile(const std::string& name)
{
    QFile file(QString::fromStdString(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

class LayerFileTest : public ::testing::Test {
protected:
    // Runs before every test body, so registration always precedes any write or read in a test.
    void SetUp() override { RegisterLayerFileClasses(); }

    // Joins with a plain "/", so Path("") yields the folder followed by a trailing slash.
    std::string Path(const std::string& name) const { return folder.path().toStdString() + "/" + name; }

    // Every layer is created by the class name "TGlobeLayer" through the globe's presenter store,
    // which hands back a reference rather than ownership.
    TGlobeLayer& NewLayer(LayerTestGlobe& g) { return g.store->CreateLayer("TGlobeLayer"); }

    // Builds one chain of 4 points with x = (k+p)*GU_MINUTE + k and y = p*1000. For k = 1 that
    // gives x from GU_MINUTE+1 up to 4*GU_MINUTE+1 and y from 0 to 3000. Title "line k" and ID k
    // are what the tests compare after reading back.
    TGeoDataObject& AddPolyline(TGlobeLayer& layer, int k, int32_t presenterID = 0)
    {
        // Constructed against the layer's object source; the test never deletes it.
        auto* object = new TGeoDataObject(&layer.ObjectSource());
        object->Title = "line " + std::to_string(k);
        object->ID = k;
        for (int p = 0; p < 4; ++p)
            object->Chains.Chain(0).Add({ (k + p) * GU_MINUTE + k, p * 1000, 0 });
        object->SetPresenterID(presenterID);
        return *object;
    }

    // A layer-file source for the file in a layer of the globe.
    TGlobeLYRReader& OpenReader(LayerTestGlobe& g, const std::string& name)
    {
        // The reader is attached to a new layer before it gets its file name, and only
        // SetActive(true) opens the file. As the corrupt-file test shows, that last call throws
        // EGlobeException when the file cannot be read.
        auto* reader = new TGlobeLYRReader(g);
        NewLayer(g).SetObjectSource(reader);
        reader->SetFileName(name);
        reader->SetActive(true);
        return *reader;
    }

    // Removed together with its contents when the fixture is destroyed, which is what
    // QTemporaryDir does by default.
    QTemporaryDir folder;
    // The fixture's own globe, used for writing; most tests read back in a separate LayerTestGlobe
    // so nothing is shared with the writer.
    LayerTestGlobe globe;
};

// Moves the modification time relative to now. The tests use -20 s so the file is older than the
// meta data written afterwards, and +10 s so it becomes newer and the meta data no longer matches.
void SetFileTime(const std::string& name, std::chrono::seconds shift)
{
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(name, now + shift);
}

} // namespace

TEST_F(LayerFileTest, EmptyLayerIsTwentyTwoBytesAndOpensEmpty)
{
    const std::string name = Path("empty.lyr");
    TGlobeLayer& layer = NewLayer(globe);
    // Besides writing, SaveLayerAsLYR leaves a reader for the new file attached to the layer,
    // checked below through AttachedSource.
    EXPECT_TRUE(SaveLayerAsLYR(layer, name));
    const Bytes expected { 0x05, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_EQ(ReadFile(name), expected);
    auto* reader = dynamic_cast<TGlobeLYRReader*>(layer.AttachedSource());
    ASSERT_NE(reader, nullptr);
    EXPECT_TRUE(reader->Active());
    EXPECT_EQ(reader->Count(), 0);
    EXPECT_EQ(reader->Presenters().Count(), 0);
    // The reader's Name is the file's base name, not the full path.
    EXPECT_EQ(reader->Name, "empty.lyr");
}

TEST_F(LayerFileTest, OnlyUsedPresentersAreWrittenOnce)
{
    TGlobeLayer& layer = NewLayer(globe);
    AddPolyline(layer, 1);
    const std::string plain = Path("plain.lyr");
    // No presenters exist yet, so this first file serves as the reference layout without any
    // presenter section.
    TGlobeLYRWriter(layer).WriteToFile(plain);
    const Bytes bytes = ReadFile(plain);
    // Version, extent, then straight the object group.
    EXPECT_EQ(Bytes(bytes.begin() + 18, bytes.begin() + 23), (Bytes { 1, 0, 0, 0, 14 }));

    // Two presenters are registered, but only ID 5 is used by objects, so the reader must load
    // exactly one presenter.
    layer.Presenters().Add(std::make_unique<TPolylinePresenter>(&globe, 5));
    layer.Presenters().Add(std::make_unique<TPointPresenter>(&globe, 6));
    AddPolyline(layer, 2, 5).SetPresenterID(5);
    // Retargets the first object to presenter 5 so both objects share it; the shared presenter
    // still appears only once.
    layer.ObjectSource().GetObject(0).SetPresenterID(5);
    const std::string shared = Path("shared.lyr");
    TGlobeLYRWriter(layer).WriteToFile(shared);
    const Bytes sharedBytes = ReadFile(shared);
    EXPECT_EQ(Bytes(sharedBytes.begin() + 18, sharedBytes.begin() + 23), (Bytes { 1, 0, 0, 0, 18 }));

    LayerTestGlobe other;
    TGlobeLYRReader& reader = OpenReader(other, shared);
    ASSERT_EQ(reader.Presenters().Count(), 1);
    EXPECT_EQ(reader.Presenters().Presenters(0).PresenterID, 5);
    EXPECT_EQ(reader.Presenters().Presenters(0).ClassName(), "TPolylinePresenter");
}

TEST_F(LayerFileTest, ClassesAreGroupedAndReadInFileOrder)
{
    // Objects go in as polyline, bitmap, polyline; reading back yields both polylines first and
    // the bitmap last.
    TGlobeLayer& layer = NewLayer(globe);
    AddPolyline(layer, 1);
    auto* bitmap = new TBitmapObject(&layer.ObjectSource());
    bitmap->Title = "chart";
    bitmap->SetCentroid({ 100, 200, 0 });
    AddPolyline(layer, 3);
    const std::string name = Path("mixed.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);

    LayerTestGlobe other;
    TGlobeLYRReader& reader = OpenReader(other, name);
    ASSERT_EQ(reader.Count(), 3);
    EXPECT_EQ(reader.GetObject(0).Title, "line 1");
    EXPECT_EQ(reader.GetObject(1).Title, "line 3");
    EXPECT_EQ(reader.GetObject(2).ClassName(), "TBitmapObject");
    EXPECT_EQ(reader.GetObject(2).GetCentroid(), (TGeoPoint { 100, 200, 0 }));
}

TEST_F(LayerFileTest, RandomLayersRoundTrip)
{
    // The fixed seed 11 makes all five rounds produce the same layers on every run.
    std::mt19937 random(11);
    for (int round = 0; round < 5; ++round) {
        LayerTestGlobe g;
        TGlobeLayer& layer = NewLayer(g);
        for (int32_t id = 1; id <= 3; ++id)
            layer.Presenters().Add(std::make_unique<TPolygonPresenter>(&g, id));
        std::uniform_int_distribution<int32_t> coordinate(-900000000, 900000000);
        // Rounds hold 20, 27, 34, 41 and 48 objects.
        const int count = 20 + round * 7;
        for (int k = 0; k < count; ++k) {
            // About one object in five is a bitmap, so most layers mix two classes.
            if (random() % 5 == 0) {
                auto* bitmap = new TBitmapObject(&layer.ObjectSource());
                // The second coordinate is halved, keeping it within ±450000000 while the first
                // spans ±900000000.
                bitmap->SetCentroid(MakeGeoPoint(coordinate(random), coordinate(random) / 2));
                bitmap->ID = k;
                continue;
            }
            auto* object = new TGeoDataObject(&layer.ObjectSource());
            object->ID = k;
            object->Title = std::string(static_cast<size_t>(random() % 30), 'a' + static_cast<char>(k % 26));
            // Presenter IDs are drawn from 0 to 3, while the layer defines presenters 1 to 3.
            object->SetPresenterID(static_cast<int32_t>(random() % 4));
            object->SetClosed(random() % 2 == 0);
            for (int c = 0; c < 1 + static_cast<int>(random() % 3); ++c)
                for (int p = 0; p < 2 + static_cast<int>(random() % 40); ++p)
                    object->Chains.Chain(c).Add({ coordinate(random), coordinate(random) / 2, 0 });
        }
        const std::string name = Path("random" + std::to_string(round) + ".lyr");
        TGlobeLYRWriter(layer).WriteToFile(name);

        LayerTestGlobe other;
        TGlobeLYRReader& reader = OpenReader(other, name);
        TGlobeObjectSource& written = layer.ObjectSource();
        ASSERT_EQ(reader.Count(), written.Count());
        // File order: grouped by class, classes in order of first appearance.
        const std::string firstClass = written.GetObject(0).ClassName();
        // Builds the expected file order: indices of the first object's class, then all the
        // others, each group in original order. With classes G,B,G,B this gives 0,2,1,3. Two
        // passes are enough because only two classes occur.
        std::vector<int> order;
        for (const bool first : { true, false })
            for (int k = 0; k < written.Count(); ++k)
                if ((written.GetObject(k).ClassName() == firstClass) == first)
                    order.push_back(k);
        for (int i = 0; i < reader.Count(); ++i) {
            TGlobeObject& back = reader.GetObject(i);
            TGlobeObject& original = written.GetObject(order[static_cast<size_t>(i)]);
            EXPECT_EQ(back.ID, original.ID);
            EXPECT_EQ(back.Title, original.Title);
            EXPECT_EQ(back.PresenterID(), original.PresenterID());
            EXPECT_EQ(back.Closed(), original.Closed());
            // The streamed index i makes a failing comparison easy to locate.
            EXPECT_EQ(back.GetMER(), original.GetMER()) << i;
        }
        // Every presenter the reader loaded must exist in the written layer under the same ID.
        for (int k = 0; k < reader.Presenters().Count(); ++k)
            EXPECT_NE(layer.Presenters().ByID(reader.Presenters().Presenters(k).PresenterID, false), nullptr);
    }
}

TEST_F(LayerFileTest, VersionSevenSixtyEightUsesTheOldPresenterLayout)
{
    // Hand-builds a file in the old layout: the word 0x0300 (768), an empty MER, then a count of
    // one before each class name and its raw bytes, and a final zero.
    TGlobeStreamWriter w;
    w.WriteWord(0x0300);
    w.WriteMER({});
    w.WriteInteger(1);
    w.WriteShortString("TPolyPresenter");
    const Bytes presenter { 9, 0, 0, 0, 1, 'A', 2, 0xFF, 0, 0, 0, 16, 9, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 2,
        0, 0xFF, 0, 0, 0 };
    w.Write(presenter.data(), static_cast<int>(presenter.size()));
    w.WriteInteger(1);
    w.WriteShortString("TGeoDataObject");
    const Bytes object { 0x18, 0x00, 0x09, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x3C };
    w.Write(object.data(), static_cast<int>(object.size()));
    w.WriteInteger(0);
    const std::string name = Path("old.lyr");
    // Written via SaveFileAtomically so the reader sees a complete file.
    SaveFileAtomically(name, w.Bytes());

    TGlobeLYRReader& reader = OpenReader(globe, name);
    ASSERT_EQ(reader.Presenters().Count(), 1);
    // The cast throws std::bad_cast if the reader created a presenter of another class.
    auto& poly = dynamic_cast<TPolyPresenter&>(reader.Presenters().Presenters(0));
    EXPECT_EQ(poly.PresenterID, 9);
    // The test expects the old layout to yield presenter ID 9 and pen width 2 from the raw
    // presenter bytes, and the object to refer to presenter 9.
    EXPECT_EQ(poly.PolyPen.PenWidth(), 2);
    ASSERT_EQ(reader.Count(), 1);
    EXPECT_EQ(reader.GetObject(0).PresenterID(), 9);
}

TEST_F(LayerFileTest, MetaDataSparesTheScanUntilTheFileChanges)
{
    TGlobeLayer& layer = NewLayer(globe);
    layer.Presenters().Add(std::make_unique<TPolygonPresenter>(&globe, 4));
    for (int k = 0; k < 10; ++k)
        AddPolyline(layer, k, 4).SetClosed(k % 2 == 0);
    const std::string name = Path("meta.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);
    // Backdated so the meta data written on the first open is newer than the file.
    SetFileTime(name, std::chrono::seconds(-20));

    LayerTestGlobe first;
    // The first open scans all 10 records and leaves name + ".md" next to the file.
    EXPECT_EQ(OpenReader(first, name).RecordsRead(), 10);
    ASSERT_TRUE(std::filesystem::exists(name + ".md"));

    LayerTestGlobe second;
    TGlobeLYRReader& again = OpenReader(second, name);
    // The second open reads no records, yet count, presenters, closed state, presenter ID and MER
    // all come from the meta data.
    EXPECT_EQ(again.RecordsRead(), 0);
    ASSERT_EQ(again.Count(), 10);
    EXPECT_EQ(again.Presenters().Count(), 1);
    EXPECT_TRUE(again.GetObjectState(2).contains(osClosed));
    EXPECT_FALSE(again.GetObjectState(3).contains(osClosed));
    EXPECT_EQ(again.GetObjectPresenterID(3), 4);
    const TMER summary = again.GetObjectMER(3);
    // Asking for the MER summary still reads nothing; only GetObject below costs one record.
    EXPECT_EQ(again.RecordsRead(), 0);
    // The summary's rectangle stays when the object is read.
    EXPECT_EQ(again.GetObject(3).GetMER(), summary);
    EXPECT_TRUE(again.GetObject(3).Has(osValidMER));
    EXPECT_EQ(again.GetObject(3).Title, "line 3");
    EXPECT_EQ(again.RecordsRead(), 1);

    // Moving the file 10 s into the future makes the meta data stale, so the third open scans all
    // 10 records again.
    SetFileTime(name, std::chrono::seconds(10));
    LayerTestGlobe third;
    EXPECT_EQ(OpenReader(third, name).RecordsRead(), 10);
}

TEST_F(LayerFileTest, DiscardedMetaDataIsNeitherWrittenNorRead)
{
    TGlobeLayer& layer = NewLayer(globe);
    AddPolyline(layer, 1);
    const std::string name = Path("discard.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);
    LayerTestGlobe g;
    // smdDiscard must leave no ".md" file beside the layer file.
    g.metaDataLocation = TSaveMetaDataLocation::smdDiscard;
    OpenReader(g, name);
    EXPECT_FALSE(std::filesystem::exists(name + ".md"));

    g.metaDataLocation = TSaveMetaDataLocation::smdInDataDirectory;
    g.dataDirectory = Path("");
    LayerTestGlobe h;
    // With smdInDataDirectory the meta data goes into the data directory under the file's name
    // plus ".md", here cache/discard.lyr.md.
    h.metaDataLocation = TSaveMetaDataLocation::smdInDataDirectory;
    h.dataDirectory = Path("cache");
    std::filesystem::create_directories(h.dataDirectory);
    OpenReader(h, name);
    EXPECT_TRUE(std::filesystem::exists(Path("cache/discard.lyr.md")));
}

TEST_F(LayerFileTest, DamagedMetaDataIsDeletedAndTheFileScanned)
{
    TGlobeLayer& layer = NewLayer(globe);
    for (int k = 0; k < 3; ++k)
        AddPolyline(layer, k);
    const std::string name = Path("damaged.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);
    SetFileTime(name, std::chrono::seconds(-20));
    LayerTestGlobe first;
    OpenReader(first, name);
    // The intact meta data from a full scan is the reference for every damaged case below.
    const Bytes meta = ReadFile(name + ".md");

    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes badMagic = meta;
    badMagic[0] = 0x04;
    // The index ends before the simplified versions: their layout word,
    // the object count and per object its one chain of 4 points, no level.
    const size_t versions = 2 + 4 + 3 * 3;
    Bytes badPosition = meta;
    // Sets a byte inside the tail of the index to 0x7F; as the case name states, a stored position
    // then lies outside the file.
    badPosition[badPosition.size() - versions - 2] = 0x7F;
    const Case cases[] = {
        { "bad magic", badMagic },
        { "truncated", Bytes(meta.begin(), meta.end() - 3) },
        { "the layout from before the simplified versions",
            Bytes(meta.begin(), meta.end() - static_cast<std::ptrdiff_t>(versions)) },
        { "position outside the file", badPosition },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each damaged copy replaces the ".md" before opening, so each case starts from only that
        // damage.
        SaveFileAtomically(name + ".md", c.bytes);
        LayerTestGlobe g;
        TGlobeLYRReader& reader = OpenReader(g, name);
        // Every damaged case falls back to scanning all 3 records.
        EXPECT_EQ(reader.RecordsRead(), 3);
        EXPECT_EQ(reader.Count(), 3);
        // The meta data is rewritten byte for byte equal to the intact one, so the damaged copy
        // does not survive.
        EXPECT_EQ(ReadFile(name + ".md"), meta);
    }
}

TEST_F(LayerFileTest, TruncatedOrCorruptFilesDoNotOpen)
{
    TGlobeLayer& layer = NewLayer(globe);
    layer.Presenters().Add(std::make_unique<TPolygonPresenter>(&globe, 2));
    AddPolyline(layer, 1, 2);
    AddPolyline(layer, 2);
    const std::string good = Path("good.lyr");
    TGlobeLYRWriter(layer).WriteToFile(good);
    const Bytes bytes = ReadFile(good);
    const std::string name = Path("bad.lyr");
    // Tries every prefix from 0 bytes up to one byte short of the full file; none may open.
    for (size_t n = 0; n + 1 < bytes.size(); ++n) {
        SaveFileAtomically(name, Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        LayerTestGlobe g;
        // Discarding meta data keeps the truncated copies from leaving ".md" files behind.
        g.metaDataLocation = TSaveMetaDataLocation::smdDiscard;
        auto* reader = new TGlobeLYRReader(g);
        NewLayer(g).SetObjectSource(reader);
        reader->SetFileName(name);
        try {
            reader->SetActive(true);
            ADD_FAILURE() << "opened at " << n << " bytes";
        } catch (const EGlobeException& e) {
            // The error message must contain the full path of the file.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
        // After a failed activation the reader stays inactive and holds no objects.
        EXPECT_FALSE(reader->Active());
        EXPECT_EQ(reader->Count(), 0);
    }
    Bytes version = bytes;
    // Only the byte at offset 1 changes, which the reader rejects with the exact message below.
    version[1] = 0x02;
    SaveFileAtomically(name, version);
    LayerTestGlobe g;
    EXPECT_THROW(
        {
            try {
                OpenReader(g, name);
            } catch (const EGlobeException& e) {
                EXPECT_EQ(std::string(e.what()), "Invalid File Version 205 in " + name);
                throw;
            }
        },
        EGlobeException);
    LayerTestGlobe h;
    // A missing file raises nothing here; the reader simply stays inactive.
    EXPECT_FALSE(OpenReader(h, Path("missing.lyr")).Active());
}

TEST_F(LayerFileTest, EnvironmentStopsAtTheFirstLayerThatDoesNotOpen)
{
    TGlobeLayer& layer = NewLayer(globe);
    AddPolyline(layer, 1);
    const std::string name = Path("env.lyr");
    // Layer 0 gets the file and, through SaveLayerAsLYR, a reader for it.
    SaveLayerAsLYR(layer, name);
    // Layer 1 gets a reader with no file name, and below it is renamed "missing"; layers 2 and 3
    // read the same file.
    globe.store->CreateLayer("TGlobeLayer").SetObjectSource(new TGlobeLYRReader(globe));
    for (int k = 0; k < 2; ++k) {
        auto* reader = new TGlobeLYRReader(globe);
        reader->SetFileName(name);
        globe.store->CreateLayer("TGlobeLayer").SetObjectSource(reader);
    }
    globe.store->Layers(1).SetName("missing");
    const auto element = globe.store->SaveEnvironment();

    LayerTestGlobe other;
    // Without a failure handler, loading stops at layer 1, so only layer 0 remains.
    other.store->LoadEnvironment(element.get());
    ASSERT_EQ(other.store->Count(), 1);
    EXPECT_EQ(other.store->Layers(0).Name(), "env.lyr");
    EXPECT_EQ(other.store->Layers(0).ObjectSource().Count(), 1);

    // Told of each layer that does not open, the store goes on with the next.
    LayerTestGlobe told;
    std::vector<std::pair<int, std::string>> failures;
    // With a handler, each layer that does not open is reported and skipped. Here that is position
    // 1 with its Name attribute and an empty reason, and the later layers still load.
    told.store->OnLayerLoadFailure
        = [&](const TGXML_Element& layer, int position, const std::string& reason) {
              // Joins the Name attribute and the reason with "|" so one string compare checks
              // both.
              failures.emplace_back(position, layer.StringAttr("Name") + "|" + reason);
          };
    told.store->LoadEnvironment(element.get());
    ASSERT_EQ(told.store->Count(), 3);
    EXPECT_EQ(told.store->Layers(2).ObjectSource().Count(), 1);
    EXPECT_EQ(failures, (std::vector<std::pair<int, std::string>> { { 1, "missing|" } }));
}

TEST_F(LayerFileTest, TheCacheKeepsTheNewestObjectsWithinItsBudget)
{
    TGlobeLayer& layer = NewLayer(globe);
    for (int k = 0; k < 40; ++k)
        AddPolyline(layer, k);
    const std::string name = Path("cache.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);

    LayerTestGlobe g;
    // The test expects a capacity of 1 to keep the cache total at or below 1024.
    g.ObjectCache().CacheCapacity = 1;
    int reductions = 0;
    // Counts each time the cache trims itself; the scan of 40 objects must trigger at least one.
    g.ObjectCache().OnReduceCacheMemory = [&] { ++reductions; };
    TGlobeLYRReader& reader = OpenReader(g, name);
    EXPECT_GT(reductions, 0);
    EXPECT_LE(g.ObjectCache().Total(), 1024);
    // All cached memory belongs to this one reader, so both totals agree.
    EXPECT_EQ(g.ObjectCache().Total(), reader.CacheMemorySize());
    // The objects read last are still loaded, the first ones are records again.
    EXPECT_EQ(dynamic_cast<TGlobeObject*>(&reader.GetObjectData(0)), nullptr);
    EXPECT_NE(dynamic_cast<TGlobeObject*>(&reader.GetObjectData(39)), nullptr);
    reductions = 0;
    // Rereading every object brings each one back intact and stays within the budget, trimming
    // again as it goes.
    for (int k = 0; k < 40; ++k)
        EXPECT_EQ(reader.GetObject(k).Title, "line " + std::to_string(k));
    EXPECT_LE(g.ObjectCache().Total(), 1024);
    EXPECT_GT(reductions, 0);
}

TEST_F(LayerFileTest, AnObjectLargerThanTheCacheIsStillHandedOut)
{
    // Fuzzer find: the object just read was the first one trimmed away.
    TGlobeLayer& layer = NewLayer(globe);
    // Each object gets 304 points, far more than the budget of 1 allows for a single object.
    for (int k = 0; k < 2; ++k) {
        TGeoDataObject& big = AddPolyline(layer, k);
        for (int p = 0; p < 300; ++p)
            big.Chains.Chain(0).Add({ p * 1000 + 7, k * 1000, 0 });
    }
    const std::string name = Path("big.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);
    LayerTestGlobe g;
    g.ObjectCache().CacheCapacity = 1;
    TGlobeLYRReader& reader = OpenReader(g, name);
    EXPECT_EQ(reader.GetObject(0).Title, "line 0");
    // The object just read stays loaded even though it alone exceeds the capacity, while object 1
    // has been trimmed.
    EXPECT_NE(dynamic_cast<TGlobeObject*>(&reader.GetObjectData(0)), nullptr);
    EXPECT_EQ(dynamic_cast<TGlobeObject*>(&reader.GetObjectData(1)), nullptr);
}

TEST_F(LayerFileTest, ScanningReportsProgressAndDiscardedObjectsAreReadAgain)
{
    TGlobeLayer& layer = NewLayer(globe);
    // 300 objects are enough for the scan to report progress.
    for (int k = 0; k < 300; ++k)
        AddPolyline(layer, k);
    const std::string name = Path("progress.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);
    LayerTestGlobe g;
    TGlobeLYRReader& reader = OpenReader(g, name);
    // The scan sends exactly three messages: start with "Mapping", one percent update and end with
    // "Finished".
    ASSERT_EQ(g.progress.size(), 3u);
    EXPECT_EQ(g.progress[0], std::pair(TProgressMessage::pmStart, std::string("Mapping")));
    EXPECT_EQ(g.progress[1].first, TProgressMessage::pmPercent);
    EXPECT_EQ(g.progress[2], std::pair(TProgressMessage::pmEnd, std::string("Finished")));

    reader.GetObject(7).SetSelected(true);
    // DiscardObjects releases every loaded object, so the reader and the global cache both drop to
    // 0.
    reader.DiscardObjects();
    EXPECT_EQ(reader.CacheMemorySize(), 0);
    EXPECT_EQ(g.ObjectCache().Total(), 0);
    // State kept only in the loaded object, such as selection, is gone after discarding.
    EXPECT_FALSE(reader.GetObjectState(7).contains(osSelected));
    // Discarded objects are read again from the file on demand.
    EXPECT_EQ(reader.GetObject(7).Title, "line 7");
    EXPECT_EQ(reader.GetObject(299).ID, 299);
}

TEST_F(LayerFileTest, MetaDataLayout)
{
    TGlobeLayer& layer = NewLayer(globe);
    AddPolyline(layer, 0).SetClosed(true);
    AddPolyline(layer, 1);
    const std::string name = Path("layout.lyr");
    TGlobeLYRWriter(layer).WriteToFile(name);
    LayerTestGlobe g;
    OpenReader(g, name);
    const Bytes meta = ReadFile(name + ".md");
    // Sums the sizes of all sections that come before the simplified versions for this two-object
    // layer.
    const size_t versions = 2u + 4 + 4 + 2 * 21 + 4 + 15 + 4 + 2 * 5;
    // The tail after them takes 2 + 4 + 2*3 = 12 bytes: layout word, object count and three bytes
    // per object, the same split used in the damaged-meta-data test.
    ASSERT_EQ(meta.size(), versions + 2 + 4 + 2 * 3);
    EXPECT_EQ(Bytes(meta.begin(), meta.begin() + 10), (Bytes { 0x03, 0x01, 0, 0, 0, 0, 2, 0, 0, 0 }));
    EXPECT_EQ(meta[30], 'T');
    EXPECT_EQ(meta[51], 'F');
    EXPECT_EQ(Bytes(meta.begin() + 52, meta.begin() + 57), (Bytes { 1, 0, 0, 0, 14 }));
    const size_t index = 52 + 4 + 15;
    const auto end = meta.begin() + static_cast<std::ptrdiff_t>(versions);
    EXPECT_EQ(Bytes(meta.begin() + static_cast<std::ptrdiff_t>(index), end - 5),
        (Bytes { 2, 0, 0, 0, 0, 37, 0, 0, 0 }));
    EXPECT_EQ(*(end - 5), 0);
    EXPECT_GT(*(end - 4), 37);
    // The simplified versions: layout 1, two objects of one chain of 4
    // points each, too short for any.
    EXPECT_EQ(Bytes(end, meta.end()), (Bytes { 1, 0, 2, 0, 0, 0, 1, 4, 0, 1, 4, 0 }));
}
