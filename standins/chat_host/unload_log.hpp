#pragma once
// Every POST to the chat route as the host received it, for tests to check the
// unload request byte for byte: the model it named, the whole body, and
// whether that body was exactly the unload body with a JSON content type.
//
// Threads: any; every member takes the log's lock.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::standins::chat_host {

struct ReceivedUnload {
    std::string model;  // empty when the body named none
    std::string body;
    bool exact = false;

    bool operator==(const ReceivedUnload&) const = default;
};

// {"keep_alive":0,"messages":[],"model":<name>}: compact, keys in byte order.
std::string unload_body(std::string_view model);

class UnloadLog {
public:
    void record(ReceivedUnload unload);
    std::vector<ReceivedUnload> entries() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<ReceivedUnload> m_entries;
};

}  // namespace tolvane::standins::chat_host
