// What the waste bin took: each object dropped on it is freed like any other
// (every reference to it let go), but a copy is kept so that Ctrl+Z brings
// it back to its layer, at its place in the layer's objects.
#pragma once

#include <memory>
#include <string>
#include <vector>

class TGlobe4;
class TGlobeLayer;
class TGlobeObject;

class TWasteBin {
public:
    TWasteBin();
    ~TWasteBin();

    // Frees the object of the layer, keeping a copy.
    void Throw(TGlobeObject& object, TGlobeLayer& layer);
    bool Empty() const { return m_items.empty(); }
    // The object thrown last, back in its layer when the layer is still
    // open; answers its layer, or null when nothing came back.
    TGlobeLayer* RestoreLast(TGlobe4& globe);

private:
    struct TItem;
    std::vector<TItem> m_items;
};
