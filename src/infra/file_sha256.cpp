/*
 * Feeds a file to the hasher one read at a time, then turns the finished digest into text. The
 * descriptor closes itself on every return.
 */
#include "infra/file_sha256.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "infra/crypto/digest.hpp"
#include "infra/file_descriptor.hpp"

namespace tolvane {
namespace {

constexpr std::size_t CHUNK = 8192;
using infra::FileDescriptor;

}  // namespace

std::expected<std::string, FileDigestFailure> file_sha256(const std::filesystem::path& path) {
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) return std::unexpected(FileDigestFailure{true, IoError::from_errno()});
    crypto::Sha256Hasher hasher;
    std::array<char, CHUNK> buffer{};
    for (;;) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(FileDigestFailure{false, IoError::from_errno()});
        }
        // End of file; an empty file comes here without an update and gets the digest of no bytes.
        if (got == 0) break;
        // Passes only the bytes just read, since a short read leaves older ones in the rest of the
        // buffer.
        hasher.update({buffer.data(), static_cast<std::size_t>(got)});
    }
    const crypto::Sha256Digest digest = hasher.finish();
    return crypto::lower_hex(crypto::digest_bytes(digest));
}

}  // namespace tolvane
