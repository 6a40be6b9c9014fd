#include "auth/encryption_key.hpp"

#include <mutex>
#include <string>
#include <system_error>

#include "auth/auth_log.hpp"
#include "auth/private_dir.hpp"
#include "infra/atomic_write.hpp"
#include "infra/crypto/aes_gcm.hpp"
#include "infra/crypto/random_bytes.hpp"
#include "infra/file_bytes.hpp"
#include "infra/path_scrub.hpp"

namespace tolvane::auth {
namespace {

namespace fs = std::filesystem;

// One byte more than a key, so that an oversized file reads far enough to be
// refused by its size and a huge one never fills memory.
constexpr std::size_t KEY_READ_LIMIT = crypto::AES_256_KEY_SIZE + 1;

std::mutex g_creation;

TextResult<SecretText> read_key(const fs::path& path) {
    auto bytes = read_file_bytes(path, KEY_READ_LIMIT);
    if (!bytes) {
        if (bytes.error().kind() == IoErrorKind::FileTooLarge) {
            return std::unexpected("Invalid key size");
        }
        return std::unexpected("Failed to read encryption key: " + bytes.error().message());
    }
    if (bytes->size() != crypto::AES_256_KEY_SIZE) return std::unexpected("Invalid key size");
    return SecretText(std::move(*bytes));
}

}  // namespace

TextResult<SecretText> get_or_create_encryption_key(const fs::path& app_dir) {
    const fs::path path = app_dir / KEY_FILE_NAME;
    if (metadata_readable(path)) return read_key(path);

    const std::lock_guard lock(g_creation);
    // A caller that waited here finds the key the first one created.
    if (metadata_readable(path)) return read_key(path);

    const auto drawn = crypto::random_bytes<crypto::AES_256_KEY_SIZE>();
    SecretText key(std::string(drawn.begin(), drawn.end()));
    if (auto made = ensure_private_dir(app_dir); !made) {
        return std::unexpected("Failed to create app directory: " + made.error().message());
    }
    auto written = write_file_atomically(path, key.reveal(), IfExists::Refuse, system_clock(),
                                         FileAccess::OwnerOnly);
    if (!written) {
        const IoError* io = written.error().io_error();
        // Another process created it first: its key is the installation's.
        if (io != nullptr && io->kind() == IoErrorKind::AlreadyExists) return read_key(path);
        return std::unexpected("Failed to create key file: " + written.error().io_text());
    }
    auth_log("INFO", "KEY_GENERATED", "encryption key generated",
             log::Field("path", infra::telemetry::scrub_path(path)));
    return key;
}

}  // namespace tolvane::auth
