// TObjectDetails: the simplified versions (TChainDetail) of the chains of a
// source's objects, kept per object index as compact bytes while the objects
// themselves come and go through the cache. A chain's versions are thus
// built once, when its object is first loaded, or never when a metadata file
// brought them; they are kept in the metadata file in the section below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TBoundedReader;
class TGeoDataObject;
class TGlobeObject;
class TGlobeStreamWriter;

class TObjectDetails {
public:
    // The layout of the section, written first so that any other layout
    // (a file from before the section, a later one) is read as damaged and
    // the data file scanned again.
    static constexpr uint16_t LAYOUT = 1;

    // Gives the chains of a freshly loaded object their versions: the kept
    // ones when they were kept for chains of the same point counts, else,
    // with `build`, built now and kept.
    void Give(int index, TGlobeObject& object, bool build);

    // In step with the source's entries.
    void SetCount(int count);
    void Erase(int index);
    void Move(int from, int to);

    // The section for objects 0 ... count - 1: LAYOUT (Word), count
    // (Integer), then per object its chain count and per chain what
    // TChainDetail::Write writes, all variable-length. An object whose
    // versions are not kept is written without chains, so that its next
    // loading builds them.
    void Write(TGlobeStreamWriter& writer, int count) const;
    // Reads a section that Write wrote for `count` objects, which must end
    // the bytes; fails `bytes` on anything else and then keeps what it had.
    void Read(TBoundedReader& bytes, int count);

    // Bytes held for the kept versions.
    size_t MemorySize() const;

private:
    struct TSpan {
        uint32_t offset = 0;
        uint32_t size = 0; // 0: nothing kept
    };
    bool Take(int index, TGeoDataObject& object) const;
    void Keep(int index, TGeoDataObject& object);

    std::vector<uint8_t> m_bytes;
    std::vector<TSpan> m_spans;
};
