/*
 * Builds paragraph ids from random bytes and redraws on a collision. Bytes come from the calling
 * thread's override if one is set, otherwise from the shared crypto source. Scoped overrides form
 * a chain through the pointers they save.
 */
#include "documents/paragraph_ids.hpp"

#include <array>

#include "infra/crypto/random_bytes.hpp"

namespace tolvane::project::tiptap {

namespace {

static_assert(PARAGRAPH_ID_ALPHABET.size() == 64, "one random byte masks to an alphabet index");

// The random bytes every id of the application draws on.
class CryptoSource final : public RandomSource {
public:
    void fill(std::span<unsigned char> bytes) override { crypto::fill_random_bytes(bytes); }
};

CryptoSource s_crypto_source;
thread_local RandomSource* t_source = nullptr;

RandomSource& current_source() {
    return t_source ? *t_source : s_crypto_source;
}

}  // namespace

ScopedRandomSource::ScopedRandomSource(RandomSource& source) : m_previous(t_source) {
    t_source = &source;
}

// Nested scopes must end in reverse order on the thread that created them, or a stale source is
// restored.
ScopedRandomSource::~ScopedRandomSource() {
    t_source = m_previous;
}

std::string new_paragraph_id(ParagraphIdSet& used) {
    constexpr std::size_t RANDOM_CHARS = PARAGRAPH_ID_LENGTH - PARAGRAPH_ID_PREFIX.size();
    for (;;) {
        std::array<unsigned char, RANDOM_CHARS> bytes{};
        current_source().fill(bytes);
        std::string id(PARAGRAPH_ID_PREFIX);
        // 256 is a multiple of 64, so masking keeps every index equally likely.
        for (const unsigned char byte : bytes) id += PARAGRAPH_ID_ALPHABET[byte & 63];
        // Insertion doubles as the uniqueness check, so a source that repeats its bytes forever
        // would never leave this loop.
        if (used.insert(id).second) return id;
    }
}

}  // namespace tolvane::project::tiptap
