#include "project/sidecar_path.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "infra/paths.hpp"

namespace tolvane::project::files {

namespace {

// SipHash with one compression round per block and three finalisation rounds.
class SipHash13 {
public:
    void write(std::string_view bytes) {
        for (const char byte : bytes) write_byte(static_cast<std::uint8_t>(byte));
    }
    void write_byte(std::uint8_t byte) {
        m_tail |= std::uint64_t{byte} << (8 * (m_length % 8));
        ++m_length;
        if (m_length % 8 == 0) {
            compress(m_tail);
            m_tail = 0;
        }
    }
    std::uint64_t finish() {
        compress(m_tail | (m_length << 56));
        m_v2 ^= 0xFF;
        round();
        round();
        round();
        return m_v0 ^ m_v1 ^ m_v2 ^ m_v3;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int b) { return (x << b) | (x >> (64 - b)); }
    void round() {
        m_v0 += m_v1;
        m_v1 = rotl(m_v1, 13) ^ m_v0;
        m_v0 = rotl(m_v0, 32);
        m_v2 += m_v3;
        m_v3 = rotl(m_v3, 16) ^ m_v2;
        m_v0 += m_v3;
        m_v3 = rotl(m_v3, 21) ^ m_v0;
        m_v2 += m_v1;
        m_v1 = rotl(m_v1, 17) ^ m_v2;
        m_v2 = rotl(m_v2, 32);
    }
    void compress(std::uint64_t block) {
        m_v3 ^= block;
        round();
        m_v0 ^= block;
    }

    // The initial state for the all-zero key.
    std::uint64_t m_v0 = 0x736f6d6570736575ULL;
    std::uint64_t m_v1 = 0x646f72616e646f6dULL;
    std::uint64_t m_v2 = 0x6c7967656e657261ULL;
    std::uint64_t m_v3 = 0x7465646279746573ULL;
    std::uint64_t m_tail = 0;
    std::uint64_t m_length = 0;
};

}  // namespace

std::string sidecar_file_name(std::string_view file_path) {
    SipHash13 hasher;
    hasher.write(file_path);
    hasher.write_byte(0xFF);
    return fmt::format("{:x}.json", hasher.finish());
}

std::filesystem::path sidecar_json_path(std::string_view project_id, std::string_view file_path) {
    return paths::project_content_dir(project_id) / sidecar_file_name(file_path);
}

}  // namespace tolvane::project::files
