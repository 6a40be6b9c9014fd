#pragma once
// Little-endian fields and four-letter tags of a RIFF file's bytes, read in
// place; the caller has made sure that the field lies inside the bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace tolvane::wav {

// The `width` bytes (1 to 4) at `bytes` as an unsigned number.
inline std::uint32_t little_endian(const unsigned char* bytes, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

inline std::span<const unsigned char> riff_bytes(std::string_view bytes) {
    return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

inline std::uint16_t riff_u16(std::span<const unsigned char> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(little_endian(bytes.data() + at, 2));
}
inline std::uint32_t riff_u32(std::span<const unsigned char> bytes, std::size_t at) {
    return little_endian(bytes.data() + at, 4);
}
inline std::uint16_t riff_u16(std::string_view bytes, std::size_t at) {
    return riff_u16(riff_bytes(bytes), at);
}
inline std::uint32_t riff_u32(std::string_view bytes, std::size_t at) {
    return riff_u32(riff_bytes(bytes), at);
}

inline bool riff_tag_is(std::span<const unsigned char> bytes, std::size_t at,
                        std::string_view tag) {
    return std::memcmp(bytes.data() + at, tag.data(), 4) == 0;
}

}  // namespace tolvane::wav
