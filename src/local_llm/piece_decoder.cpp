#include "local_llm/piece_decoder.hpp"

#include <cstddef>
#include <utility>

#include "infra/utf8.hpp"

namespace tolvane::local_llm {
namespace {

// How many bytes the sequence that starts with `lead` takes; 1 for a byte
// that cannot start one, so invalid input is passed on rather than held.
std::size_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

// The length of the longest prefix that does not end inside a sequence.
std::size_t complete_prefix(std::string_view bytes) {
    const std::size_t size = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        return sequence_length(byte) > back ? size - back : size;
    }
    return size;
}

}  // namespace

std::string PieceDecoder::push(std::string_view bytes) {
    m_pending.append(bytes);
    const std::size_t ready = complete_prefix(m_pending);
    std::string out = utf8::to_lossy(std::string_view(m_pending).substr(0, ready));
    m_pending.erase(0, ready);
    return out;
}

std::string PieceDecoder::finish() {
    return utf8::to_lossy(std::exchange(m_pending, {}));
}

}  // namespace tolvane::local_llm
