#include "comfy_client/userdata_file.hpp"

#include <fmt/format.h>

#include "comfy_client/userdata_url.hpp"
#include "infra/http/status_text.hpp"

namespace tolvane::imagegen::comfy {
namespace {

constexpr int NOT_FOUND = 404;

bool is_success(int status) {
    return status >= 200 && status <= 299;
}

}  // namespace

KindedResult<std::optional<std::string>> fetch_userdata_file(const ComfyServer& server,
                                                             std::string_view path) {
    const std::string address = TRY(userdata_url(server.base_url(), path));
    auto sent = server.send_to_address({.url = address}, Limit::Quick);
    // A body that broke after the head still tells the status: a missing
    // file stays missing, and a refusal is reported as one.
    const int status = sent ? sent->status : sent.error().answered_status;
    if (!sent && status == 0) {
        return std::unexpected(server.transport_failure(sent.error(), Limit::Quick));
    }
    if (status == NOT_FOUND) return std::nullopt;
    if (!is_success(status)) {
        return std::unexpected(
            fmt::format("ComfyUI /userdata answered {} for '{}'", http::status_text(status), path));
    }
    if (!sent) {
        return std::unexpected(fmt::format("Could not read '{}' from {}: {}", path,
                                           server.base_url(), sent.error().message));
    }
    return std::move(sent->body);
}

}  // namespace tolvane::imagegen::comfy
