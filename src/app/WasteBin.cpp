#include "app/WasteBin.h"

#include "app/GlobeSetup.h"
#include "view/Globe4.h"
#include "view/GlobeLayer.h"
#include "view/GlobeLayerStore.h"
#include "view/GlobeObjectSource.h"

#include <algorithm>

namespace {

// More than anyone undoes; older throws are let go.
constexpr std::size_t BinDepth = 100;

} // namespace

struct TWasteBin::TItem {
    std::unique_ptr<TGlobeObject> Copy;
    int Index = 0;
};

struct TWasteBin::TDrop {
    std::string LayerName;
    std::vector<TItem> Items; // in the order of their places in the layer
};

TWasteBin::TWasteBin() = default;
TWasteBin::~TWasteBin() = default;

void TWasteBin::Throw(const std::vector<TGlobeObject*>& objects, TGlobeLayer& layer)
{
    TDrop drop { layer.Name(), {} };
    // Every place is noted before any object goes: freeing one renumbers
    // those after it.
    for (TGlobeObject* object : objects) {
        // The copy is made in the object's source and taken out of it at
        // once; leaving a source resets the state (closed, hidden), which
        // comes back.
        std::unique_ptr<TGlobeObject> copy(object->Clone());
        TGlobeObjectStateSet state = object->State;
        state.exclude(TGlobeObjectState::osSelected);
        copy->SetObjectSource(nullptr);
        copy->State = state;
        drop.Items.push_back({ std::move(copy), static_cast<int>(object->ObjectIndex) });
    }
    std::sort(drop.Items.begin(), drop.Items.end(),
        [](const TItem& a, const TItem& b) { return a.Index < b.Index; });
    for (TGlobeObject* object : objects)
        delete object;
    m_drops.push_back(std::move(drop));
    if (m_drops.size() > BinDepth)
        m_drops.erase(m_drops.begin());
}

TGlobeLayer* TWasteBin::RestoreLast(TGlobe4& globe)
{
    if (m_drops.empty())
        return nullptr;
    TDrop drop = std::move(m_drops.back());
    m_drops.pop_back();
    TGlobeLayer* layer = globe.LayerStore()->LayerByName(drop.LayerName);
    if (!layer)
        return nullptr;
    TGlobeObjectSource& source = layer->ObjectSource();
    // The lowest place first: each object then finds the ones before it back.
    for (TItem& item : drop.Items) {
        TGlobeObject& object = *item.Copy.release();
        MoveObjectToSource(object, source);
        source.MoveObject(source.Count() - 1, std::min(item.Index, source.Count() - 1));
    }
    return layer;
}
