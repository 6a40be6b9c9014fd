#pragma once
// Asking the instance whether it knows a node class, before a workflow that
// needs the class is stored: "GET /object_info/<class>" answers an empty
// object for a class it does not have. Only a clear "missing" stops the
// caller; an instance that cannot be asked must not block the user.
//
// Threads: any; blocks for one quick request (5 s).

#include <string_view>

#include "imagegen/comfy/comfy_server.hpp"

namespace tolvane::imagegen::comfy {

enum class ClassPresence { Missing, Present, CouldNotTell };

// Missing: the answer is an empty JSON object. Present: any other JSON.
// CouldNotTell, with a WARN: no answer ("could not ask ComfyUI about a node
// class"), a status outside 2xx ("ComfyUI /object_info answered non-200"),
// or a body that is not JSON ("unreadable /object_info response").
ClassPresence object_info_has_class(const ComfyServer& server, std::string_view class_name);

}  // namespace tolvane::imagegen::comfy
