/*
 * Fetches the names of the workflows saved on the server. The request address is built on
 * userdata_url, the outcome is sorted into transport failure, refusal or broken body, and only a
 * complete success answer is parsed. The order of those checks decides which error a caller sees.
 */
#include "comfy_client/workflow_listing.hpp"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "comfy_client/userdata_url.hpp"
#include "infra/http/status_text.hpp"
#include "infra/json/codec.hpp"
#include "infra/unicode_space.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// Entries that differ only in outer blanks merge into one name, and entries that are not strings
// are skipped.
std::set<std::string> listed_names(const nlohmann::json& listing) {
    std::set<std::string> names;
    if (!listing.is_array()) return names;
    for (const auto& entry : listing) {
        if (!entry.is_string()) continue;
        // get_ref matters here: the trimmed view points into the string inside `listing`, whereas
        // a copy would be gone by the next line.
        const std::string_view name = trim_unicode_space(entry.get_ref<const std::string&>());
        if (!name.empty()) names.emplace(name);
    }
    return names;
}

std::string unreadable_listing(const ComfyServer& server, std::string_view error) {
    return fmt::format("{} did not return a workflow listing: {}", server.base_url(), error);
}

}  // namespace

KindedResult<std::set<std::string>> fetch_workflow_listing(const ComfyServer& server) {
    std::string address = TRY(userdata_url(server.base_url()));
    // userdata_url keeps a query the base address already has, so "?" is used only when there is
    // none.
    address += address.find('?') == std::string::npos ? '?' : '&';
    address += "dir=workflows&recurse=true";
    auto sent = server.send_to_address({.url = address}, Limit::Quick);
    // A transfer that broke after the head still carries its status. 0 means no status arrived,
    // which makes it a plain transport failure.
    const int status = sent ? sent->status : sent.error().answered_status;
    if (!sent && status == 0) {
        return std::unexpected(server.transport_failure(sent.error(), Limit::Quick));
    }
    if (status == 404) {
        return std::unexpected(
            fmt::format("{} has no /userdata API — update ComfyUI to load workflows onto it.",
                        server.base_url()));
    }
    if (status < 200 || status > 299) {
        return std::unexpected("ComfyUI /userdata answered " + http::status_text(status));
    }
    // The status is known to be 2xx here, so a failed send means the body broke off.
    if (!sent) return std::unexpected(unreadable_listing(server, sent.error().message));
    const auto listing = json::parse(sent->body);
    if (!listing) return std::unexpected(unreadable_listing(server, listing.error().message));
    return listed_names(*listing);
}

}  // namespace tolvane::imagegen::comfy
