#include "infra/crypto/random_bytes.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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
    // Straight from the kernel: no library state per thread, so a thread that
    // never ends (a write stuck on a FIFO at exit) holds nothing but this buffer.
    void refill() {
        std::size_t filled = 0;
        while (filled < m_buffer.size()) {
            const ssize_t got = ::getrandom(m_buffer.data() + filled, m_buffer.size() - filled, 0);
            if (got > 0) {
                filled += static_cast<std::size_t>(got);
            } else if (got < 0 && errno != EINTR) {
                std::fprintf(stderr, "the operating system's random source failed: %s\n",
                             std::strerror(errno));
                std::abort();
            }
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
