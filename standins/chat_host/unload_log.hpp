#pragma once
// Every POST to the chat route as the host received it, for tests to check the
// unload request byte for byte: the model it named, the whole body, and
// whether that body was exactly the unload body with a JSON content type.

#include <string>
#include <string_view>

#include "shared/entry_log.hpp"

namespace tolvane::standins::chat_host {

struct ReceivedUnload {
    std::string model;  // empty when the body named none
    std::string body;
    bool exact = false;

    bool operator==(const ReceivedUnload&) const = default;
};

// {"keep_alive":0,"messages":[],"model":<name>}: compact, keys in byte order.
std::string unload_body(std::string_view model);

using UnloadLog = EntryLog<ReceivedUnload>;

}  // namespace tolvane::standins::chat_host
