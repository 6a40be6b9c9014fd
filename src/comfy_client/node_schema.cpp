/*
 * Asks ComfyUI about one node class and reads the answer in two ways. Both readers build the same
 * path and send it under the same limit. The schema reader is strict: it wants an object under the
 * exact class name and returns a sentence for anything else. The presence reader never compares
 * names; it goes by the shape of the body alone and logs what kept it from telling.
 */
#include "comfy_client/node_schema.hpp"

#include <fmt/format.h>

#include "infra/http/server_url.hpp"
#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {

std::string object_info_path(std::string_view class_type) {
    // Encoding keeps the class inside one path segment: "a/b" is asked for as
    // "/object_info/a%2Fb".
    return "/object_info/" + http::percent_encode_segment(class_type);
}

KindedResult<nlohmann::json> fetch_node_schema(const ComfyServer& server,
                                               std::string_view class_type) {
    const auto response = server.send({.url = object_info_path(class_type)}, Limit::Quick);
    // The transport error is passed on whole, so its kind and record reach the caller with the
    // message.
    if (!response) return std::unexpected(response.error());
    if (!response->is_success()) {
        return std::unexpected(fmt::format("ComfyUI /object_info/{} answered {}", class_type,
                                           response->status_text()));
    }
    const auto body = json::parse(response->body);
    if (!body) {
        return std::unexpected(fmt::format("{} did not return a schema for '{}': {}",
                                           server.base_url(), class_type, body.error().message));
    }
    // A body that is no object, a missing key and a key holding a non-object all fall through to
    // the one sentence below.
    if (body->is_object()) {
        const auto schema = body->find(class_type);
        if (schema != body->end() && schema->is_object()) return *schema;
    }
    return std::unexpected(fmt::format(
        "This ComfyUI has no node class '{}', so Tolvane can't build an openable workflow from "
        "it. Install the node pack it comes from, then try again.",
        class_type));
}

ClassPresence object_info_has_class(const ComfyServer& server, std::string_view class_type) {
    const auto response = server.send({.url = object_info_path(class_type)}, Limit::Quick);
    if (!response) {
        log::write(log::Level::Warn, "comfy", "could not ask ComfyUI about a node class",
                   {{"class", class_type}, {"error", response.error().message}});
        return ClassPresence::CouldNotTell;
    }
    if (!response->is_success()) {
        log::write(log::Level::Warn, "comfy", "ComfyUI /object_info answered non-200",
                   {{"class", class_type}, {"status", response->status_text()}});
        return ClassPresence::CouldNotTell;
    }
    const auto body = json::parse(response->body);
    if (!body) {
        log::write(log::Level::Warn, "comfy", "unreadable /object_info response",
                   {{"class", class_type}, {"error", body.error().display()}});
        return ClassPresence::CouldNotTell;
    }
    // Needed before empty(), which is also true for null and for []: without this line both would
    // count as Missing, and a bare number as Present.
    if (!body->is_object()) return ClassPresence::NotAnObject;
    return body->empty() ? ClassPresence::Missing : ClassPresence::Present;
}

}  // namespace tolvane::imagegen::comfy
