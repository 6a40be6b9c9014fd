#include "documents/paragraph_ids.hpp"

#include <openssl/rand.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace tolvane::project::tiptap {

namespace {

static_assert(PARAGRAPH_ID_ALPHABET.size() == 64, "one random byte masks to an alphabet index");

// OpenSSL keeps a per-thread DRBG seeded from the OS; a buffer per thread
// saves a call per id.
class OsSeededSource final : public RandomSource {
public:
    void fill(std::span<unsigned char> bytes) override {
        for (unsigned char& byte : bytes) {
            if (m_used == m_buffer.size()) refill();
            byte = m_buffer[m_used++];
        }
    }

private:
    void refill() {
        if (RAND_bytes(m_buffer.data(), static_cast<int>(m_buffer.size())) != 1) {
            std::fputs("the operating system's random source failed\n", stderr);
            std::abort();
        }
        m_used = 0;
    }

    std::array<unsigned char, 256> m_buffer{};
    std::size_t m_used = m_buffer.size();
};

thread_local OsSeededSource t_os_source;
thread_local RandomSource* t_source = nullptr;

RandomSource& current_source() {
    return t_source ? *t_source : t_os_source;
}

}  // namespace

ScopedRandomSource::ScopedRandomSource(RandomSource& source) : m_previous(t_source) {
    t_source = &source;
}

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
        if (used.insert(id).second) return id;
    }
}

}  // namespace tolvane::project::tiptap
