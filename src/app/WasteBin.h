// What the waste bin took: the objects of each drop on it are freed like any
// other (every reference to them let go), but copies are kept so that Ctrl+Z
// brings the whole drop back to its layer, each object at its place in the
// layer's objects.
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

    // Frees the objects of the layer, keeping copies: one drop.
    void Throw(const std::vector<TGlobeObject*>& objects, TGlobeLayer& layer);
    bool Empty() const { return m_drops.empty(); }
    // The objects of the last drop, back in their layer when the layer is
    // still open; answers the layer, or null when nothing came back.
    TGlobeLayer* RestoreLast(TGlobe4& globe);

private:
    struct TItem;
    struct TDrop;
    std::vector<TDrop> m_drops;
};
