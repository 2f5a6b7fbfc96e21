/*
 * Checks TObjectDetails, which keeps the simplified versions of an object's chains by object index
 * so that an object loaded again can take them instead of building them. Wavy makes test objects
 * whose wave length changes which points survive simplification, and KeptOf lists the kept point
 * indexes of each detail level of chain 0. The tests give objects to a details store by index,
 * shift the indexes with Erase and Move, and write and read the store as a section whose damaged
 * forms must throw.
 */
#include "view/ObjectDetails.h"

#include "geo/ChainDetail.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeStream.h"
#include "geo/GlobeUnits.h"
#include "platform/BoundedReader.h"
#include "platform/GlobeException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// An object of one wavy chain of 1000 points; the waves' length sets which
// points its simplified versions keep.
std::unique_ptr<TGeoDataObject> Wavy(int wave)
{
    // 1000 points 0.01 degree apart with a wave 0.05 degree high; a short wave (3) and a long one
    // (40) give different kept sets, as the first test asserts.
    auto object = std::make_unique<TGeoDataObject>(nullptr);
    for (int i = 0; i < 1000; ++i)
        object->Chains.Chain(0).Add(
            DegreesToGeoPoint(i * 0.01L, 0.05L * std::sin(i / static_cast<long double>(wave))));
    return object;
}

std::vector<std::vector<int32_t>> KeptOf(TGeoDataObject& object)
{
    std::vector<std::vector<int32_t>> kept;
    // An object whose chain has no detail built gives an empty list.
    if (const TChainDetail* detail = object.Chains.Chain(0).Detail())
        for (const TDetailLevel& level : detail->Levels())
            kept.push_back(level.Kept);
    return kept;
}

} // namespace

TEST(ObjectDetails, AnObjectLoadedAgainTakesTheVersionsKeptForItsIndex)
{
    const auto shortWaves = Wavy(3), longWaves = Wavy(40);
    const auto shortKept = KeptOf(*shortWaves), longKept = KeptOf(*longWaves);
    ASSERT_FALSE(shortKept.empty());
    ASSERT_NE(shortKept, longKept);

    TObjectDetails details;
    details.SetCount(3);
    details.Give(0, *Wavy(3), true);
    details.Give(1, *Wavy(40), true);
    // Kept, not built again: an object of the same point counts takes them.
    auto again = Wavy(40);
    details.Give(0, *again, true);
    EXPECT_EQ(KeptOf(*again), shortKept);

    // Removing and moving objects moves what was kept for them.
    details.Erase(0);
    details.Give(0, *(again = Wavy(3)), true);
    EXPECT_EQ(KeptOf(*again), longKept);
    details.Give(1, *Wavy(3), true);
    // Move(1, 0) brings the short-wave versions given at index 1 back to index 0.
    details.Move(1, 0);
    details.Give(0, *(again = Wavy(40)), true);
    EXPECT_EQ(KeptOf(*again), shortKept);

    // Kept for other point counts: built for this chain.
    auto shorter = std::make_unique<TGeoDataObject>(nullptr);
    for (int i = 0; i < 999; ++i)
        shorter->Chains.Chain(0).Add(shortWaves->Chains.Chain(0).Point(i));
    // 999 points do not match the 1000 kept for index 0, so Give builds versions for this chain,
    // and they must equal a direct Build.
    const auto built = TChainDetail::Build(shorter->Chains.Chain(0));
    details.Give(0, *shorter, true);
    ASSERT_TRUE(shorter->Chains.Chain(0).Detail());
    EXPECT_EQ(KeptOf(*shorter).back(), built->Levels().back().Kept);
}

TEST(ObjectDetails, TheSectionReadsBackAndAnyOtherIsRefused)
{
    TObjectDetails details;
    details.SetCount(3);
    details.Give(0, *Wavy(3), true);
    auto point = std::make_unique<TGeoDataObject>(nullptr);
    point->SetCentroid({ 1, 2, 0 });
    details.Give(1, *point, true);
    // Object 2 was never loaded: written without chains.
    TGlobeStreamWriter writer;
    details.Write(writer, 3);
    const std::vector<uint8_t> section = writer.Bytes();
    // The head and tail bytes of the section written for three objects are fixed byte for byte.
    EXPECT_EQ(std::vector<uint8_t>(section.begin(), section.begin() + 6),
        (std::vector<uint8_t> { 1, 0, 3, 0, 0, 0 }));
    EXPECT_EQ(std::vector<uint8_t>(section.end() - 2, section.end()), (std::vector<uint8_t> { 0, 0 }));

    TObjectDetails read;
    TBoundedReader bytes(section, "section");
    read.Read(bytes, 3);
    auto again = Wavy(40);
    read.Give(0, *again, false);
    EXPECT_EQ(KeptOf(*again), KeptOf(*Wavy(3)));

    std::vector<uint8_t> otherLayout = section, trailing = section;
    otherLayout[0] = 2;
    trailing.push_back(0);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int count;
    };
    const Case cases[] = {
        { "another layout", otherLayout, 3 },
        { "another object count", section, 4 },
        { "cut short", std::vector<uint8_t>(section.begin(), section.end() - 3), 3 },
        { "bytes after it", trailing, 3 },
        { "missing", {}, 3 },
    };
    // Each damaged or mismatched section must throw, and the versions already read from the good
    // section must stay in place.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBoundedReader damaged(c.bytes, "section");
        EXPECT_THROW(read.Read(damaged, c.count), EGlobeException);
        // What was read before stays.
        auto object = Wavy(40);
        read.Give(0, *object, false);
        EXPECT_EQ(KeptOf(*object), KeptOf(*Wavy(3)));
    }
}
