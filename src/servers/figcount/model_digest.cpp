/*
 * Computes a model file's SHA-256 as lowercase hex, feeding the hasher in pieces so that memory
 * use does not grow with the file.
 */
#include "servers/figcount/model_digest.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "infra/crypto/digest.hpp"
#include "infra/result.hpp"

namespace tolvane::figcount {
namespace {

constexpr std::size_t CHUNK = 8192;

// Owns the descriptor and closes it on each way out of the function. Copying is barred because two
// owners would close the same number twice.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::expected<std::string, FigCountError> model_digest(const std::filesystem::path& model) {
    const Fd file(::open(model.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(ModelMissing{model.string()});
    crypto::Sha256Hasher hasher;
    std::array<char, CHUNK> chunk{};
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk.data(), chunk.size());
        // A signal interrupted the read before data arrived, so trying again loses nothing.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            return std::unexpected(
                ImageFailure{model.string(), std::string("while hashing: ") + std::strerror(errno)});
        }
        if (got == 0) break;
        // A read may return less than a full chunk, so just the bytes received are hashed.
        hasher.update({chunk.data(), static_cast<std::size_t>(got)});
    }
    const auto digest = hasher.finish();
    return crypto::lower_hex(crypto::digest_bytes(digest));
}

}  // namespace tolvane::figcount
