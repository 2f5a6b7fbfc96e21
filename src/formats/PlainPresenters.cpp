/*
 * Gives each object source at most one plain presenter per drawing kind. SourcePresenter reuses a
 * presenter of that exact class from the source's store, or builds, configures and adds one.
 * PlainPresenter picks the class and its look from the shape. Either way the caller gets the
 * presenter's ID.
 */
#include "formats/PlainPresenters.h"

#include "geo/GlobeUnits.h"
#include "view/Colors.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenter.h"
#include "view/GlobePresenterStore.h"
#include "view/LayeredGlobe.h"

#include <functional>
#include <memory>
#include <typeinfo>

namespace {

// Pixels of a point's circle and of a title's letters.
constexpr int32_t POINT_SIZE = 6;
constexpr int32_t TITLE_SIZE = 9;
constexpr TColor SAND = 0xB4E6F0;

// Matches on the exact dynamic type, so a presenter of a subclass in the store is not reused and a
// new one is added beside it. A reused presenter comes back as it is, without the title settings
// below being applied again.
template <typename Presenter>
int32_t SourcePresenter(TGlobeObjectSource& source, const std::function<void(Presenter&)>& configure)
{
    TGlobePresenterStore& store = source.Presenters();
    for (int i = 0; i < store.Count(); ++i)
        if (typeid(store.Presenters(i)) == typeid(Presenter))
            return store.Presenters(i).PresenterID;
    auto presenter = std::make_unique<Presenter>(&source.LayeredGlobe(), 0);
    configure(*presenter);
    // Runs after `configure`, so these title settings override anything the lambda sets on the
    // title.
    presenter->TitleFont.SetFontAttributes("Arial", clBlack, 0, 0, TGlobeUnitTypes::Pixel, TITLE_SIZE);
    presenter->TitleAlignment = TTitleAlignment::taCenter;
    return store.Add(std::move(presenter));
}

} // namespace

int32_t PlainPresenter(TGlobeObjectSource& source, TPlainShape shape)
{
    switch (shape) {
    case TPlainShape::Point:
        return SourcePresenter<TPointPresenter>(source, [](TPointPresenter& point) {
            point.PointType = TPointPresenterType::ppCircle;
            point.SetPointUnit(TGlobeUnitTypes::Pixel);
            point.SetPointSize(POINT_SIZE);
            point.PointBrush.SetBrushAttributes(clRed, TGlobeBrushStyle::bsSolid);
        });
    case TPlainShape::Polygon:
        return SourcePresenter<TPolygonPresenter>(source, [](TPolygonPresenter& polygon) {
            polygon.PolyBrush.SetBrushAttributes(SAND, TGlobeBrushStyle::bsSolid);
        });
    // Lines fall through to the polyline presenter below, which gets no settings of its own.
    case TPlainShape::Line:
        break;
    }
    return SourcePresenter<TPolylinePresenter>(source, [](TPolylinePresenter&) {});
}
