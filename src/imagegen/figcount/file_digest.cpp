/*
 * Hashes a file by feeding each read into one running hasher until a read returns zero, then
 * spells the digest in hex. The descriptor belongs to a scoped owner, so every return closes it.
 */
#include "imagegen/figcount/file_digest.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "infra/crypto/digest.hpp"

namespace tolvane::imagegen::figcount {
namespace {

constexpr std::size_t CHUNK = 8192;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::expected<std::string, IoError> sha256_file(const std::filesystem::path& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(IoError::from_errno());
    crypto::Sha256Hasher hasher;
    std::array<char, CHUNK> buffer{};
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            // The error is built before the destructor's close can overwrite errno.
            return std::unexpected(IoError::from_errno());
        }
        if (got == 0) break;
        // Only the first `got` bytes are new; the rest of the buffer may still hold the previous
        // read.
        hasher.update({buffer.data(), static_cast<std::size_t>(got)});
    }
    const crypto::Sha256Digest digest = hasher.finish();
    return crypto::lower_hex(crypto::digest_bytes(digest));
}

}  // namespace tolvane::imagegen::figcount
