/*
 * Keeps a globe's layers as owning pointers in a vector, bottom layer first, and passes drawing,
 * hit tests, searches and selection through them: hit tests walk from the top down, while searches
 * and drawing go from the bottom up. Adding, removing and moving a layer each end with a redraw.
 * Deleting notifies the globe first, unless its object cache is being destroyed. Selection is kept
 * as one remembered object, and every osSelected flag is cleared before a new one is set.
 * Environment loading rebuilds the layers one "Layer" element at a time, sharing one source among
 * layers whose "Objects" element has the same text.
 */
#include "view/GlobeLayerStore.h"

#include "geo/GXml.h"
#include "geo/GeoMath.h"
#include "geo/GlobeClassRegistry.h"
#include "geo/GlobeObject.h"
#include "geo/GlobeUnits.h"
#include "platform/GlobeException.h"
#include "view/GlobeLayer.h"
#include "view/GlobeObjectSource.h"
#include "view/GlobePresenterStore.h"
#include "view/LayeredGlobe.h"

#include <algorithm>

TGlobeLayerStore::TGlobeLayerStore(TLayeredGlobe& globe)
    : m_globe(globe)
    , m_globalPresenters(std::make_unique<TGlobePresenterStore>(&globe))
{
    // Registration comes first so that CreateLayer can find the layer class names during loading
    // and Assign.
    RegisterLayers();
    // The global presenters carry negative ids, -1 for points and -2 for polys; a layer's
    // FindPresenter falls back to this store after its own.
    m_globalPresenters->Add(std::make_unique<TPointPresenter>(&globe, -1));
    m_globalPresenters->Add(std::make_unique<TPolyPresenter>(&globe, -2));
}

TGlobeLayerStore::~TGlobeLayerStore()
{
    // Layers go through DeleteLayer while m_globalPresenters still exists, since members are
    // destroyed only after this body.
    Clear();
}

TGlobeLayer& TGlobeLayerStore::Layers(int index) const
{
    if (index < 0 || index >= Count())
        throw EGlobeException("TGlobe4.GetLayer: Bad layer index " + std::to_string(index));
    return *m_layers[static_cast<size_t>(index)];
}

void TGlobeLayerStore::SetCount(int n)
{
    // Deleting from the back leaves the remaining indices unchanged; a negative n counts as 0.
    // Example: Count 5 and SetCount(2) delete the layers at 4, 3 and 2.
    while (Count() > std::max(n, 0))
        DeleteLayer(*m_layers.back());
}

void TGlobeLayerStore::Clear()
{
    SetCount(0);
}

TMER TGlobeLayerStore::GetMER()
{
    // With no layers the result is this {0,0,0,0} rectangle.
    TMER mer { 0, 0, 0, 0 };
    for (int i = 0; i < Count(); ++i)
        mer = MERUnion(mer, Layers(i).GetLayerMER());
    return mer;
}

int TGlobeLayerStore::SelectedCount()
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        count += Layers(i).SelectedCount();
    return count;
}

TGlobeObject* TGlobeLayerStore::SelectedObject(int n)
{
    for (int i = 0; i < Count(); ++i) {
        TGlobeObjectSource* source = Layers(i).AttachedSource();
        for (int k = 0; source && k < source->Count(); ++k) {
            if (!source->GetObjectState(k).contains(TGlobeObjectState::osSelected))
                continue;
            // The post-decrement compares before counting down. Example: with n = 1, the first
            // selected object lowers n to 0 and the second is returned. A negative n never matches
            // and yields null.
            if (n-- == 0)
                return &source->GetObject(k);
        }
    }
    return nullptr;
}

void TGlobeLayerStore::SelectObject(TGlobeObject* object)
{
    // Reselecting the same object returns early and leaves every flag as it is.
    if (object == m_selected)
        return;
    m_selected = object;
    // The osSelected flag is cleared on every object of every attached source, so objects selected
    // elsewhere are cleared as well.
    for (int i = 0; i < Count(); ++i) {
        TGlobeObjectSource* source = Layers(i).AttachedSource();
        for (int k = 0; source && k < source->Count(); ++k)
            if (source->GetObjectState(k).contains(TGlobeObjectState::osSelected))
                source->GetObject(k).SetSelected(false);
    }
    if (object)
        object->SetSelected(true);
}

void TGlobeLayerStore::ForgetObject(const TGlobeObject& object)
{
    // Only the remembered pointer is dropped; the object's own flag is not touched.
    if (m_selected == &object)
        m_selected = nullptr;
}

TGlobeLayer& TGlobeLayerStore::AddLayer(std::unique_ptr<TGlobeLayer> layer)
{
    // The reference is taken before the move, because the unique_ptr is empty afterwards.
    TGlobeLayer& added = *layer;
    added.SetStore(this);
    m_layers.push_back(std::move(layer));
    // The globe is notified only once the layer is in the vector, so a handler already sees a
    // valid Index.
    m_globe.Notify(TGlobeNotification::gnLayerCreated, &added);
    m_globe.Redraw();
    return added;
}

TGlobeLayer& TGlobeLayerStore::CreateLayer(const std::string& className)
{
    return AddLayer(CreateGlobeClass<TGlobeLayer, TLayeredGlobe&>(className, m_globe));
}

std::unique_ptr<TGlobeLayer> TGlobeLayerStore::RemoveLayer(TGlobeLayer& layer)
{
    const int index = IndexOf(&layer);
    if (index < 0)
        return nullptr;
    std::unique_ptr<TGlobeLayer> taken = std::move(m_layers[static_cast<size_t>(index)]);
    m_layers.erase(m_layers.begin() + index);
    // Detached from this store, the layer reports Index -1.
    taken->SetStore(nullptr);
    m_globe.Redraw();
    return taken;
}

void TGlobeLayerStore::DeleteLayer(TGlobeLayer& layer)
{
    if (!m_globe.ObjectCache().Destroying())
        m_globe.Notify(TGlobeNotification::gnLayerFreed, &layer);
    // Resetting the returned pointer frees the layer. For a layer that is not in this store,
    // RemoveLayer returns null and nothing is freed.
    RemoveLayer(layer).reset();
}

void TGlobeLayerStore::MoveLayer(int from, int to)
{
    // Indices that are equal or out of range are ignored silently, with no redraw.
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    auto layer = std::move(m_layers[static_cast<size_t>(from)]);
    m_layers.erase(m_layers.begin() + from);
    // After the erase, to indexes the shorter vector. Example: moving 0 to 2 in [A,B,C] gives
    // [B,C] and then [B,C,A], so the layer ends at index to.
    m_layers.insert(m_layers.begin() + to, std::move(layer));
    m_globe.Redraw();
}

int TGlobeLayerStore::IndexOf(const TGlobeLayer* layer) const
{
    for (int i = 0; i < Count(); ++i)
        if (m_layers[static_cast<size_t>(i)].get() == layer)
            return i;
    return -1;
}

int TGlobeLayerStore::IndexOfName(const std::string& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Layers(i).Name(), name))
            return i;
    return -1;
}

TGlobeLayer* TGlobeLayerStore::LayerByName(const std::string& name) const
{
    const int index = IndexOfName(name);
    return index >= 0 ? &Layers(index) : nullptr;
}

TGlobeObject* TGlobeLayerStore::ObjectAtLocation(const TGeoPoint& point)
{
    for (int i = Count() - 1; i >= 0; --i)
        if (TGlobeObject* object = Layers(i).ObjectAtLocation(point))
            return object;
    return nullptr;
}

TGlobeObject* TGlobeLayerStore::ObjectAtXY(int32_t x, int32_t y)
{
    for (int i = Count() - 1; i >= 0; --i) {
        TGlobeLayer& layer = Layers(i);
        // Unlike ObjectAtLocation, screen hit tests skip layers that are disabled or hidden.
        if (!layer.Enabled() || !layer.Visible())
            continue;
        if (TGlobeObject* object = layer.ObjectAtXY(x, y))
            return object;
    }
    return nullptr;
}

TGlobeObject* TGlobeLayerStore::FindObjectByTitle(const std::string& title, const TGlobeObject* after)
{
    // The same after is passed to every layer. A layer returns nothing when after is not one of
    // its objects, so with after set only its owning layer can answer.
    for (int i = 0; i < Count(); ++i)
        if (TGlobeObject* object = Layers(i).FindObjectByTitle(title, after))
            return object;
    return nullptr;
}

TGlobeObject* TGlobeLayerStore::FindObjectByID(int32_t id)
{
    for (int i = 0; i < Count(); ++i)
        if (TGlobeObject* object = Layers(i).FindObjectByID(id))
            return object;
    return nullptr;
}

void TGlobeLayerStore::RenderLayers(bool animated)
{
    // The frame object spans the whole loop and lives until the method returns.
    const TGlobeObjectCache::TFrame frame(m_globe.ObjectCache(), animated);
    for (int i = 0; i < Count(); ++i)
        if (Layers(i).Animated() == animated)
            Layers(i).Render();
}

// --- Copy and environment -----------------------------------------------------------

void TGlobeLayerStore::Assign(const TGlobeRoot& source)
{
    if (const auto* store = dynamic_cast<const TGlobeLayerStore*>(&source)) {
        // Without this check, Clear would empty the source before its layers were copied.
        if (store == this)
            return;
        Clear();
        for (int i = 0; i < store->Count(); ++i)
            CreateLayer(store->Layers(i).ClassName()).Assign(store->Layers(i));
        m_globalPresenters->Assign(*store->m_globalPresenters);
        return;
    }
    if (const auto* layer = dynamic_cast<const TGlobeLayer*>(&source)) {
        // A single layer is appended, and the existing layers are kept.
        CreateLayer(layer->ClassName()).Assign(*layer);
        return;
    }
    TGlobeENVPersistent::Assign(source);
}

std::unique_ptr<TGXML_Element> TGlobeLayerStore::SaveEnvironment() const
{
    auto e = std::make_unique<TGXML_Element>();
    e->AddElement("GlobalPresenters", m_globalPresenters->SaveEnvironment());
    for (const auto& layer : m_layers)
        e->AddElement("Layer", layer->SaveEnvironment());
    return e;
}

void TGlobeLayerStore::LoadEnvironment(const TGXML_Element* element)
{
    // A null element still leaves the store empty, but the global presenters are kept.
    Clear();
    if (!element)
        return;
    // The presenters -1 and -2 from the constructor are replaced by whatever the document holds.
    m_globalPresenters->Clear();
    m_globalPresenters->LoadEnvironment(element->ChildElement("GlobalPresenters"));
    TLoadedSources loaded;
    for (int k = 0; const TGXML_Element* layerElement = element->ChildElement("Layer", k); ++k) {
        // Without a handler, a false result stops the loop, and an exception leaves
        // LoadEnvironment with the earlier layers kept.
        if (!OnLayerLoadFailure) {
            if (!LoadLayer(*layerElement, loaded))
                break;
            continue;
        }
        // With a handler, a false result is reported with an empty reason and a std::exception
        // with its what(), and the loop goes on. Other exception types still propagate.
        try {
            if (!LoadLayer(*layerElement, loaded))
                OnLayerLoadFailure(*layerElement, k, {});
        } catch (const std::exception& e) {
            OnLayerLoadFailure(*layerElement, k, e.what());
        }
    }
}

namespace {

std::string ElementText(const TGXML_Element& element)
{
    // A clone is serialised in a fresh document, so two "Objects" elements match exactly when
    // their texts are identical.
    TGXML_Document document;
    document.Root().AddElement("Objects", element.Clone());
    return document.AsText();
}

// The layer's element without its source, for a layer given a loaded one.
std::unique_ptr<TGXML_Element> WithoutObjects(const TGXML_Element& layerElement)
{
    std::unique_ptr<TGXML_Element> copy = layerElement.Clone();
    const auto& entries = copy->Entries();
    const auto objects = std::find_if(entries.begin(), entries.end(), [](const TGXML_Element::Entry& e) {
        return e.kind == TGXML_Element::EntryKind::Element && e.name == "Objects";
    });
    // This is reached only when the layer has an "Objects" element, so find_if finds one.
    copy->RemoveEntry(static_cast<std::size_t>(objects - entries.begin()));
    return copy;
}

} // namespace

bool TGlobeLayerStore::LoadLayer(const TGXML_Element& layerElement, TLoadedSources& loaded)
{
    const TGXML_Element* objects = layerElement.ChildElement("Objects");
    // Without "Objects" the key stays empty and shared is end, so such layers never share.
    const std::string sourceText = objects ? ElementText(*objects) : std::string();
    const auto shared = objects ? loaded.find(sourceText) : loaded.end();
    // The layer is added, with its notification and redraw, before anything is loaded into it.
    TGlobeLayer& layer = CreateLayer(layerElement.StringAttr("Class"));
    try {
        if (shared != loaded.end()) {
            // Loading without "Objects" keeps the layer from opening its own copy before the
            // shared source is attached.
            layer.LoadEnvironment(WithoutObjects(layerElement).get());
            layer.SetObjectSource(shared->second);
        } else
            layer.LoadEnvironment(&layerElement);
        // ObjectSource creates an empty source when none is attached, so SetActive always has a
        // target.
        layer.ObjectSource().SetActive(true);
    } catch (...) {
        // A layer whose data cannot be opened goes, and loading stops there.
        DeleteLayer(layer);
        throw;
    }
    // A source still inactive after SetActive(true) did not open, so the layer is deleted and
    // false is returned.
    if (layer.ObjectSource().Active()) {
        if (objects)
            loaded.emplace(sourceText, &layer.ObjectSource());
        return true;
    }
    DeleteLayer(layer);
    return false;
}
