#pragma once
// The requests a stand-in received, in arrival order, for tests to read. An
// entry keeps the method, the path without its query, every header name with
// its value (the values of credential headers replaced by "<hidden>") and the
// body's size, never the body: passwords and tokens travel in bodies and
// credential headers, so none of them reaches the log.
//
// Threads: any; every member takes the log's lock.

#include <cstddef>
#include <string>
#include <vector>

#include "shared/entry_log.hpp"
#include "shared/exchange.hpp"

namespace tolvane::standins {

struct LoggedRequest {
    std::string method;
    std::string path;
    HeaderList headers;
    std::size_t body_size = 0;
};

inline constexpr std::string_view HIDDEN_HEADER_VALUE = "<hidden>";

class RequestLog {
public:
    void record(const StandinRequest& request);
    std::vector<LoggedRequest> entries() const;
    void clear();

private:
    EntryLog<LoggedRequest> m_entries;
};

}  // namespace tolvane::standins
