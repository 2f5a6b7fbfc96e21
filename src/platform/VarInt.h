// Unsigned integers in 7-bit groups, low group first, the high bit of a byte
// set when another follows: small values, such as the gaps between ascending
// indices, take one byte.
#pragma once

#include "platform/BoundedReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline void AppendVarUInt(std::vector<std::uint8_t>& bytes, std::uint32_t value)
{
    while (value >= 0x80) {
        bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// Fails `bytes` on a value beyond 32 bits.
inline std::uint32_t ReadVarUInt(TBoundedReader& bytes, std::string_view what)
{
    std::uint64_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint8_t byte = bytes.ReadUInt8(what);
        value |= std::uint64_t { byte & 0x7Fu } << shift;
        if ((byte & 0x80) == 0) {
            if (value > UINT32_MAX)
                break;
            return static_cast<std::uint32_t>(value);
        }
    }
    bytes.Fail(std::string(what) + " does not fit in 32 bits");
}
