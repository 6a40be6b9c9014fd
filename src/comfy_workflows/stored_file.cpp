/*
 * Passes the bytes to the atomic writer and, on failure, joins the two texts without a separator,
 * so `failure` must bring its own ": ".
 */
#include "comfy_workflows/stored_file.hpp"

#include <string>

#include "infra/atomic_write.hpp"

namespace tolvane::imagegen::comfy {

TextResult<void> store_file(const std::filesystem::path& path, std::string_view bytes,
                            std::string_view failure) {
    const auto written = write_file_atomically(path, bytes);
    if (written) return {};
    return std::unexpected(std::string(failure) + written.error().io_text());
}

}  // namespace tolvane::imagegen::comfy
