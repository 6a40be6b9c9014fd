#pragma once
// The chunks of a RIFF file after its 12-byte "RIFF....WAVE" header, in file
// order, each an id, where its body starts and the size its header declares;
// an odd-sized body is followed by a pad byte. The walk only needs each 8-byte
// chunk header to lie inside the bytes: what a declared size that runs past
// the end means, and which chunk ends the walk, is the caller's to say.
// Threads: any.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>

namespace tolvane::wav {

struct RiffChunk {
    std::string_view id;  // the four tag bytes, in the header they were read from
    std::uint64_t body = 0;
    std::uint32_t size = 0;  // as the header says, not what the file holds

    // Where the next chunk's header starts: past the body and its pad byte.
    std::uint64_t next() const { return body + size + (size & 1); }
};

// The chunk whose 8 header bytes, read at offset `at`, are `header`; the id
// points into `header`.
RiffChunk riff_chunk_at(std::span<const unsigned char, 8> header, std::uint64_t at);

// The chunks of bytes held in memory, for a range-for; the bytes outlive it.
class RiffChunks {
public:
    class Iterator {
    public:
        Iterator(std::span<const unsigned char> bytes, std::uint64_t at);

        const RiffChunk& operator*() const { return m_chunk; }
        Iterator& operator++();
        // The end: no whole chunk header is left at the walk's offset.
        bool operator==(std::default_sentinel_t) const;

    private:
        std::span<const unsigned char> m_bytes;
        std::uint64_t m_at;
        RiffChunk m_chunk;
    };

    explicit RiffChunks(std::span<const unsigned char> bytes) : m_bytes(bytes) {}
    explicit RiffChunks(std::string_view bytes);

    Iterator begin() const;
    std::default_sentinel_t end() const { return {}; }

private:
    std::span<const unsigned char> m_bytes;
};

}  // namespace tolvane::wav
