/*
 * Tests the name-based class registry and the file persistence of TGlobeENVPersistent objects
 * using a small TShape hierarchy. RegisterGlobeClass records a derived class under a name for one
 * base type and constructor argument list. FindGlobeClass and CreateGlobeClass find it only when
 * asked with that same base and argument list, matching the name ignoring case. The last tests
 * save an object to a file under an element named by its ClassName and load it back.
 */
#include "geo/GlobeClassRegistry.h"
#include "common/FailureOf.h"
#include "geo/GXml.h"
#include "geo/GlobeRoot.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Size is the one persisted value. It is saved as the Size attribute, and on load it is kept when
// the element or the attribute is absent.
struct TShape : TGlobeENVPersistent {
    explicit TShape(int size)
        : Size(size)
    {
    }
    std::string ClassName() const override { return "TShape"; }
    void LoadEnvironment(const TGXML_Element* element) override
    {
        if (element)
            Size = static_cast<int>(element->IntegerAttr("Size", Size));
    }
    std::unique_ptr<TGXML_Element> SaveEnvironment() const override
    {
        auto e = std::make_unique<TGXML_Element>();
        e->AddInteger("Size", Size);
        return e;
    }
    int Size;
};

struct TSquare : TShape {
    using TShape::TShape;
    std::string ClassName() const override { return "TSquare"; }
    std::string Description() const override { return "Square shape"; }
};

struct TOther {
    virtual ~TOther() = default;
};

} // namespace

TEST(GlobeClassRegistry, CreatesRegisteredClassesByNameIgnoringCase)
{
    RegisterGlobeClass<TShape, TSquare, int>("TSquare");
    EXPECT_TRUE(IsGlobeClassRegistered("tsquare"));
    // The int argument is forwarded to the TSquare constructor, so the created square has Size 7.
    auto shape = CreateGlobeClass<TShape, int>("TSQUARE", 7);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->ClassName(), "TSquare");
    EXPECT_EQ(shape->Size, 7);
    EXPECT_EQ(shape->Description(), "Square shape");
}

TEST(GlobeClassRegistry, UnknownNamesAndOtherFamiliesAreRefused)
{
    RegisterGlobeClass<TShape, TSquare, int>("TSquare");
    EXPECT_EQ(FailureOf([] { CreateGlobeClass<TShape, int>("TCircle", 1); }), "Class TCircle not found");
    EXPECT_EQ((FindGlobeClass<TOther>("TSquare")), nullptr);
    EXPECT_EQ((FindGlobeClass<TShape>("TSquare")), nullptr); // other arguments: another family
    EXPECT_EQ(FailureOf([] { CreateGlobeClass<TOther>("TSquare"); }), "Class TSquare is not a TOther");
    // A hostile name is quoted in part only.
    const std::string huge(1 << 20, 'T');
    EXPECT_EQ(FailureOf([&] { CreateGlobeClass<TShape, int>(huge, 1); }),
        "Class " + huge.substr(0, 100) + "... not found");
}

TEST(GlobeRoot, AssignRefusesUnrelatedClasses)
{
    TShape a(1);
    TSquare b(2);
    // Assign refuses even an object derived from the target's class, naming both classes in the
    // message.
    EXPECT_EQ(FailureOf([&] { a.Assign(b); }), "Cannot assign a TSquare to a TShape");
}

TEST(GlobeRoot, EnvironmentFileHoldsTheObjectUnderItsClassName)
{
    QTemporaryDir dir;
    const std::string file = QDir(dir.path()).filePath("shape.xml").toStdString();
    TSquare saved(42);
    // The file holds a TSquare element, and LoadEnvironmentFile reads only the element named after
    // the loading object's own class.
    saved.SaveEnvironmentFile(file);
    TGXML_Document doc;
    ASSERT_TRUE(doc.LoadFromFile(file));
    ASSERT_NE(doc.Root().ChildElement("TSquare"), nullptr);
    TSquare loaded(0);
    loaded.LoadEnvironmentFile(file);
    EXPECT_EQ(loaded.Size, 42);
    TShape other(5); // no element of its class: unchanged
    other.LoadEnvironmentFile(file);
    EXPECT_EQ(other.Size, 5);
    other.LoadEnvironmentFile(file + ".missing");
    EXPECT_EQ(other.Size, 5);
}
