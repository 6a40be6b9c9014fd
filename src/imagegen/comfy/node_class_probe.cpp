/*
 * Asks a ComfyUI instance whether it knows a node class and sorts the reply into three answers. A
 * failed send, a non-success status and unparsable JSON are each logged and reported as undecided,
 * so trouble reaching the instance is never taken for a missing class.
 */
#include "imagegen/comfy/node_class_probe.hpp"

#include <nlohmann/json.hpp>
#include <string>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"

namespace tolvane::imagegen::comfy {

ClassPresence object_info_has_class(const ComfyServer& server, std::string_view class_name) {
    const auto response =
        server.send({.url = "/object_info/" + std::string(class_name)}, Limit::Quick);
    if (!response) {
        log::write(log::Level::Warn, "comfy", "could not ask ComfyUI about a node class",
                   {{"class", class_name}, {"error", response.error()}});
        return ClassPresence::CouldNotTell;
    }
    if (!response->is_success()) {
        log::write(log::Level::Warn, "comfy", "ComfyUI /object_info answered non-200",
                   {{"class", class_name}, {"status", response->status}});
        return ClassPresence::CouldNotTell;
    }
    const auto body = json::parse(response->body);
    if (!body) {
        log::write(log::Level::Warn, "comfy", "unreadable /object_info response",
                   {{"class", class_name}, {"error", body.error().display()}});
        return ClassPresence::CouldNotTell;
    }
    // ComfyUI answers an unknown class with success and an empty object, so the status alone
    // cannot decide: {} gives Missing, {"SomeNode":{}} gives Present.
    const bool empty_object = body->is_object() && body->empty();
    return empty_object ? ClassPresence::Missing : ClassPresence::Present;
}

}  // namespace tolvane::imagegen::comfy
