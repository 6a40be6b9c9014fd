/*
 * Hashes the file through file_sha256 and translates its error: a failed open becomes
 * ModelMissing, any other failure an ImageFailure worded from the OS error code, or code 0 without
 * one.
 */
#include "figcount_detector/model_digest.hpp"

#include <cstring>

#include "infra/file_sha256.hpp"

namespace tolvane::figcount {

std::expected<std::string, FigCountError> model_digest(const std::filesystem::path& model) {
    auto digest = file_sha256(model);
    if (digest) return std::move(*digest);
    if (digest.error().opening) return std::unexpected(ModelMissing{model.string()});
    return std::unexpected(ImageFailure{
        model.string(), std::string("while hashing: ") +
                            std::strerror(digest.error().error.os_code().value_or(0))});
}

}  // namespace tolvane::figcount
