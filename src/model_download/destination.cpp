/*
 * Decides where a download may land and what its temporary file is called. Both the folder and the
 * destination are resolved to real paths before they are compared, so the comparison sees link
 * targets rather than spellings.
 */
#include "model_download/destination.hpp"

#include <algorithm>
#include <system_error>

namespace tolvane::model_download {

namespace {

std::filesystem::path resolved(const std::filesystem::path& path, std::error_code& error) {
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return {};
    // The weak form accepts a path whose last parts do not exist yet, as is usual for a file still
    // to be downloaded.
    return std::filesystem::weakly_canonical(absolute, error);
}

}  // namespace

std::filesystem::path ckpt_dir(const std::filesystem::path& app_dir) {
    return app_dir / "ckpt";
}

TextResult<std::filesystem::path> resolve_download_destination(const std::filesystem::path& ckpt,
                                                               const std::filesystem::path& dest) {
    std::error_code error;
    const std::filesystem::path root = resolved(ckpt, error);
    const std::filesystem::path target = error ? std::filesystem::path() : resolved(dest, error);
    // Compared by component, not by character: with root /a/ckpt, the target /a/ckpt2/x differs at
    // the second name and is refused, though its text starts the same.
    auto [in_root, in_target] = std::ranges::mismatch(root, target);
    // Strictly inside: every component of the root matches and at least one follows.
    if (error || in_root != root.end() || in_target == target.end()) {
        return std::unexpected("Invalid destination '" + dest.string() +
                               "': model files are written only inside " + root.string());
    }
    return target;
}

std::filesystem::path extension_replaced_temp(const std::filesystem::path& dest) {
    std::filesystem::path temp = dest;
    return temp.replace_extension("tmp");
}

// Keeps siblings apart: x.onnx and x.onnx_data become x.onnx.tmp and x.onnx_data.tmp, where
// replacing the extension would give x.tmp for both.
std::filesystem::path appended_temp(const std::filesystem::path& dest) {
    return std::filesystem::path(dest.native() + ".tmp");
}

}  // namespace tolvane::model_download
