/*
 * Hashes the detector files against their pinned digests and words the failures. A quick pass
 * settles the usual case; only when it fails does a second pass hash the files again, delete the
 * mismatching ones and pick the message.
 */
#include "imagegen_figcount/model_verification.hpp"

#include <optional>
#include <system_error>

namespace tolvane::imagegen::figcount {
namespace {

bool all_match(const std::filesystem::path& dir, ModelTable models) {
    for (const tolvane::figcount::Model& model : models) {
        // Stops at the first bad file and deletes nothing, which leaves removal and wording to the
        // second pass.
        const auto digest = file_sha256(dir / model.file_name);
        if (!digest || *digest != model.sha256) return false;
    }
    return true;
}

}  // namespace

std::string digest_mismatch_text(std::string_view file_name) {
    return std::string(file_name) +
           " failed its SHA-256 check — the download was discarded. Try again.";
}

std::string unverifiable_text(std::string_view file_name, const IoError& error) {
    return "Could not verify " + std::string(file_name) + ": " + error.message();
}

TextResult<void> verify_models(const std::filesystem::path& dir, ModelTable models) {
    if (all_match(dir, models)) return {};
    // The slow pass looks at every file, so that each wrong one is removed
    // even when an earlier one already decided the message.
    std::optional<std::string> first;
    for (const tolvane::figcount::Model& model : models) {
        const std::filesystem::path path = dir / model.file_name;
        const auto digest = file_sha256(path);
        std::optional<std::string> message;
        // Without a digest nothing shows the content to be wrong, so the file is kept and only
        // reported.
        if (!digest) {
            message = unverifiable_text(model.file_name, digest.error().error);
        } else if (*digest != model.sha256) {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
            message = digest_mismatch_text(model.file_name);
        }
        // Table order decides the message: if the first file mismatches and the second is
        // unreadable, the caller reads about the first, though both were examined.
        if (message && !first) first = std::move(message);
    }
    return std::unexpected(first.value_or("Figure-count models failed verification. Try again."));
}

}  // namespace tolvane::imagegen::figcount
