#include "infra/crypto/random_bytes.hpp"

#include <openssl/rand.h>

#include "infra/crypto/library_failure.hpp"

namespace tolvane::crypto {

namespace {

// Ids take a few bytes at a time; a buffer per thread saves a call into the
// generator for each of them.
class BufferedGenerator {
public:
    void fill(std::span<unsigned char> out) {
        for (unsigned char& byte : out) {
            if (m_used == m_buffer.size()) refill();
            byte = m_buffer[m_used++];
        }
    }

private:
    void refill() {
        if (RAND_bytes(m_buffer.data(), static_cast<int>(m_buffer.size())) != 1) {
            detail::library_failure("draw random bytes from the operating system's source");
        }
        m_used = 0;
    }

    std::array<unsigned char, 256> m_buffer{};
    std::size_t m_used = m_buffer.size();
};

thread_local BufferedGenerator t_generator;

}  // namespace

void fill_random_bytes(std::span<unsigned char> out) {
    t_generator.fill(out);
}

}  // namespace tolvane::crypto
