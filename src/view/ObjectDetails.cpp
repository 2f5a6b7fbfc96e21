/*
 * Keeps each object's chain versions as one variable-length record in a shared byte buffer,
 * reached through a per-index span. Give tries Take, which decodes the record and installs it only
 * if it fits the object's chains; otherwise, with build, Keep appends a fresh record. SetCount,
 * Erase and Move keep the spans in step with the source's entries without touching the bytes.
 * Write and Read carry the buffer to and from the metadata section.
 */
#include "view/ObjectDetails.h"

#include "geo/ChainDetail.h"
#include "geo/GeoDataObject.h"
#include "geo/GlobeStream.h"
#include "platform/BoundedReader.h"
#include "platform/VarInt.h"

#include <algorithm>
#include <memory>
#include <span>

namespace {

// Reads one object's record: its chains' versions and point counts.
struct TObjectRecord {
    std::vector<std::shared_ptr<const TChainDetail>> details;
    std::vector<int> pointCounts;
};

TObjectRecord ReadObjectRecord(TBoundedReader& bytes)
{
    TObjectRecord record;
    const uint32_t chains = ReadVarUInt(bytes, "the chain count of an object");
    // Every chain takes at least two bytes.
    bytes.RequireElements(chains, 2, "the chains of an object");
    // The chain count was checked against the bytes left, so a damaged count fails before the
    // vectors grow.
    for (uint32_t k = 0; k < chains; ++k) {
        int count = 0;
        record.details.push_back(TChainDetail::Read(bytes, count));
        record.pointCounts.push_back(count);
    }
    return record;
}

} // namespace

void TObjectDetails::Give(int index, TGlobeObject& object, bool build)
{
    // Objects other than TGeoDataObject get nothing, and a kept record that fits wins; build
    // matters only when none does.
    if (auto* data = dynamic_cast<TGeoDataObject*>(&object); data && !Take(index, *data) && build)
        Keep(index, *data);
}

bool TObjectDetails::Take(int index, TGeoDataObject& object) const
{
    // A size of 0 marks an index with nothing kept, including empty spans added when SetCount or
    // Keep grew the vector.
    if (index < 0 || static_cast<size_t>(index) >= m_spans.size() || m_spans[index].size == 0)
        return false;
    const TSpan span = m_spans[static_cast<size_t>(index)];
    TBoundedReader bytes(
        std::span<const uint8_t>(m_bytes).subspan(span.offset, span.size), "the kept versions");
    const TObjectRecord record = ReadObjectRecord(bytes);
    // A record for other chains is refused: another chain count, another point count, or a kept
    // version for a chain that stores heights. Every chain is checked before any is changed, so a
    // refusal leaves the object untouched.
    if (record.details.size() != static_cast<size_t>(object.Chains.Count()))
        return false;
    for (int k = 0; k < object.Chains.Count(); ++k) {
        const TPointStore& chain = object.Chains.Chain(k);
        if (record.pointCounts[k] != chain.Count() || (record.details[k] && chain.StoreHeight()))
            return false;
    }
    for (int k = 0; k < object.Chains.Count(); ++k)
        object.Chains.Chain(k).SetDetail(record.details[k]);
    return true;
}

void TObjectDetails::Keep(int index, TGeoDataObject& object)
{
    if (index < 0)
        return;
    // Growing adds empty spans for any skipped indexes.
    if (static_cast<size_t>(index) >= m_spans.size())
        m_spans.resize(static_cast<size_t>(index) + 1);
    // The record is appended. A record kept earlier for the same index stays in the buffer,
    // unreferenced, until SetCount(0) or Read replaces it.
    const size_t offset = m_bytes.size();
    AppendVarUInt(m_bytes, static_cast<uint32_t>(object.Chains.Count()));
    for (int k = 0; k < object.Chains.Count(); ++k) {
        TPointStore& chain = object.Chains.Chain(k);
        TChainDetail::Write(chain.Detail(), chain.Count(), m_bytes);
    }
    m_spans[static_cast<size_t>(index)]
        = { static_cast<uint32_t>(offset), static_cast<uint32_t>(m_bytes.size() - offset) };
}

void TObjectDetails::SetCount(int count)
{
    // A negative count is taken as 0, and with no entries left the buffer is released as well.
    m_spans.resize(static_cast<size_t>(std::max(count, 0)));
    if (m_spans.empty())
        m_bytes = {};
}

void TObjectDetails::Erase(int index)
{
    // Later indexes shift down by one; their bytes stay where they are.
    if (index >= 0 && static_cast<size_t>(index) < m_spans.size())
        m_spans.erase(m_spans.begin() + index);
}

void TObjectDetails::Move(int from, int to)
{
    const auto size = static_cast<int>(m_spans.size());
    // Both indexes must be valid beforehand, and `to` is then the span's final place: [A, B, C]
    // with Move(0, 2) gives [B, C, A].
    if (from < 0 || to < 0 || from >= size || to >= size)
        return;
    const TSpan span = m_spans[static_cast<size_t>(from)];
    m_spans.erase(m_spans.begin() + from);
    m_spans.insert(m_spans.begin() + to, span);
}

void TObjectDetails::Write(TGlobeStreamWriter& writer, int count) const
{
    writer.WriteWord(LAYOUT);
    writer.WriteInteger(count);
    const uint8_t noChains = 0;
    for (size_t i = 0; i < static_cast<size_t>(std::max(count, 0)); ++i) {
        // An index with nothing kept, or past the spans, writes a single zero byte, which is read
        // back as an object of no chains.
        const TSpan span = i < m_spans.size() ? m_spans[i] : TSpan {};
        if (span.size == 0)
            writer.Write(&noChains, 1);
        else
            writer.Write(m_bytes.data() + span.offset, static_cast<int>(span.size));
    }
}

void TObjectDetails::Read(TBoundedReader& bytes, int count)
{
    if (bytes.ReadUInt16LE("the layout of the simplified versions") != LAYOUT)
        bytes.Fail("simplified versions of another layout");
    if (bytes.ReadInt32LE("the object count of the simplified versions") != count)
        bytes.Fail("the simplified versions do not match the object count");
    // Span offsets are relative to `start`, where m_bytes will begin, so they index m_bytes
    // directly.
    const size_t start = bytes.Position();
    std::vector<TSpan> spans(static_cast<size_t>(count));
    for (TSpan& span : spans) {
        const size_t at = bytes.Position();
        // Parsed only to validate and measure the record; the decoded versions are dropped.
        ReadObjectRecord(bytes);
        span = { static_cast<uint32_t>(at - start), static_cast<uint32_t>(bytes.Position() - at) };
    }
    if (!bytes.AtEnd())
        bytes.Fail("bytes after the simplified versions");
    // Once every record has parsed and the end is reached, the section is copied whole, and only
    // then are the members replaced.
    bytes.Seek(start);
    const std::span<const uint8_t> kept = bytes.ReadBytes(bytes.Remaining(), "the simplified versions");
    m_bytes.assign(kept.begin(), kept.end());
    m_spans = std::move(spans);
}

size_t TObjectDetails::MemorySize() const
{
    // Counts capacity rather than size, so growth slack is included.
    return m_bytes.capacity() + m_spans.capacity() * sizeof(TSpan);
}
