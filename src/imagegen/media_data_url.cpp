/*
 * Reads the whole file before encoding, so memory briefly holds both the bytes and their Base64,
 * four characters for every three bytes.
 */
#include "imagegen/media_data_url.hpp"

#include <string>

#include "infra/crypto/base64.hpp"
#include "infra/file_bytes.hpp"

namespace tolvane::imagegen {

Result<std::string> media_data_url(const std::filesystem::path& file, std::string_view media_type) {
    const std::string bytes = TRY(read_file_bytes(file));
    return "data:" + std::string(media_type) + ";base64," + crypto::base64_encode(bytes);
}

}  // namespace tolvane::imagegen
