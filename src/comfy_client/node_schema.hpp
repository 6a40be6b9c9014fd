#pragma once
// What the server knows about one node class, from GET
// /object_info/<class> (the class as one percent-encoded path segment, so a
// class name holding "/" or "?" still names one class), under the quick
// limit.
//
// fetch_node_schema errors: "No response from {base} within 5s.", "Could not
// reach {base}: {error}", "ComfyUI /object_info/{class} answered {status}",
// "{base} did not return a schema for '{class}': {reason}", and, when the
// answer holds no object under the class's exact name, "This ComfyUI has no
// node class '{class}', so Tolvane can't build an openable workflow from it.
// Install the node pack it comes from, then try again.".
//
// object_info_has_class never fails: an instance that cannot be asked must
// not block the user, so a failed request, a status outside 200 to 299 and a
// body that is not JSON are each logged (WARN, target "comfy", fields
// `class` and `error` or `status`) and answer CouldNotTell. Each caller
// reads the answer its own way: workflow creation stops only on Missing,
// the installed-model listing counts only Present.
// Threads: any; blocking.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "comfy_client/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

// "/object_info/" followed by the encoded class.
std::string object_info_path(std::string_view class_type);

KindedResult<nlohmann::json> fetch_node_schema(const ComfyServer& server,
                                               std::string_view class_type);

// Present: an object with at least one member. Missing: an empty object.
// NotAnObject: any other JSON. CouldNotTell, with a WARN: no answer ("could
// not ask ComfyUI about a node class"), a status outside 2xx ("ComfyUI
// /object_info answered non-200"), or a body that is not JSON ("unreadable
// /object_info response").
enum class ClassPresence { Present, Missing, NotAnObject, CouldNotTell };

ClassPresence object_info_has_class(const ComfyServer& server, std::string_view class_type);

}  // namespace tolvane::imagegen::comfy
