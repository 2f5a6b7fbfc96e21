#include "app/WasteBin.h"

#include "app/GlobeSetup.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"

namespace {

// More than anyone undoes; older throws are let go.
constexpr std::size_t BinDepth = 100;

} // namespace

struct TWasteBin::TItem {
    std::unique_ptr<TGlobeObject> Copy;
    std::string LayerName;
    int Index = 0;
};

TWasteBin::TWasteBin() = default;
TWasteBin::~TWasteBin() = default;

void TWasteBin::Throw(TGlobeObject& object, TGlobeLayer& layer)
{
    // The copy is made in the object's source and taken out of it at once;
    // leaving a source resets the state (closed, hidden), which comes back.
    std::unique_ptr<TGlobeObject> copy(object.Clone());
    TGlobeObjectStateSet state = object.State;
    state.exclude(TGlobeObjectState::osSelected);
    copy->SetObjectSource(nullptr);
    copy->State = state;
    m_items.push_back({ std::move(copy), layer.Name(), static_cast<int>(object.ObjectIndex) });
    if (m_items.size() > BinDepth)
        m_items.erase(m_items.begin());
    delete &object;
}

TGlobeLayer* TWasteBin::RestoreLast(TGlobe4& globe)
{
    if (m_items.empty())
        return nullptr;
    TItem item = std::move(m_items.back());
    m_items.pop_back();
    TGlobeLayer* layer = globe.LayerStore()->LayerByName(item.LayerName);
    if (!layer)
        return nullptr;
    TGlobeObjectSource& source = layer->ObjectSource();
    TGlobeObject& object = *item.Copy.release();
    MoveObjectToSource(object, source);
    source.MoveObject(source.Count() - 1, std::min(item.Index, source.Count() - 1));
    return layer;
}
