/*
 * Walks RIFF chunks by building a new Iterator at each offset, which parses a header only if all
 * of it lies inside the bytes.
 */
#include "wav/riff_chunks.hpp"

#include "wav/riff_fields.hpp"

namespace tolvane::wav {
namespace {

constexpr std::uint64_t FIRST_CHUNK = 12;
constexpr std::uint64_t CHUNK_HEADER = 8;

}  // namespace

RiffChunk riff_chunk_at(std::span<const unsigned char, 8> header, std::uint64_t at) {
    return RiffChunk{.id = std::string_view(reinterpret_cast<const char*>(header.data()), 4),
                     .body = at + CHUNK_HEADER,
                     .size = riff_u32(header, 4)};
}

RiffChunks::RiffChunks(std::string_view bytes) : m_bytes(riff_bytes(bytes)) {}

RiffChunks::Iterator RiffChunks::begin() const {
    return Iterator(m_bytes, FIRST_CHUNK);
}

RiffChunks::Iterator::Iterator(std::span<const unsigned char> bytes, std::uint64_t at)
    : m_bytes(bytes), m_at(at) {
    // At the end m_chunk stays empty.
    if (*this != std::default_sentinel) {
        m_chunk = riff_chunk_at(m_bytes.subspan(m_at).first<CHUNK_HEADER>(), m_at);
    }
}

// Each step advances at least 8 bytes, so empty chunks cannot stall the walk.
RiffChunks::Iterator& RiffChunks::Iterator::operator++() {
    *this = Iterator(m_bytes, m_chunk.next());
    return *this;
}

bool RiffChunks::Iterator::operator==(std::default_sentinel_t) const {
    // Added, not subtracted, because size() - 8 would wrap for shorter input.
    return m_at + CHUNK_HEADER > m_bytes.size();
}

}  // namespace tolvane::wav
