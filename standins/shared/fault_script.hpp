#pragma once
// Scripted answers and faults per route, set by tests while the server runs.
// Each route keeps a queue of faults; a request to its method and path takes
// the one in front until that one's count runs out, and then the next. A fault
// without a count stays in front until cleared. set() replaces a route's queue,
// queue() appends to it.
//
// Threads: any; every member takes the script's lock.

#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "shared/exchange.hpp"

namespace tolvane::standins {

// How the answer's bytes go wrong, if at all.
enum class BreakAnswer {
    No,
    DropConnection,  // the connection closes without a byte of answer
    StallBody,       // the head and half the body are sent, then nothing until the server stops
    TruncateBody,    // the head promises the whole body; half is sent, then the connection closes
    HoldOpen,        // the head names no length; the whole body is sent, then nothing until the
                     // server stops (a stream that never ends)
    // The head gives the whole body's Content-Length but the body goes out
    // chunked and holds only half, properly ended: a client that trusts the
    // chunking sees a complete answer of the wrong length.
    WrongLength,
    NeverAnswer,  // nothing at all is sent; the connection stays open until the server stops
};

struct Fault {
    // When set, the route's handler is not called: this status and `body`
    // (as JSON) are the answer.
    std::optional<int> status;
    std::string body;
    // Set on the answer, replacing a header of the same name: a Location for a
    // redirect, a content type for a body that is not JSON.
    HeaderList headers;
    // Waited, through the server's delay timer, before anything is answered.
    std::chrono::milliseconds delay{0};
    BreakAnswer break_answer = BreakAnswer::No;
    // How many requests the fault applies to; nullopt: every one until cleared.
    std::optional<int> count;
};

class FaultScript {
public:
    void set(std::string method, std::string path, Fault fault);
    void queue(std::string method, std::string path, Fault fault);
    // The fault the next request to this route meets, if any, spending one of its count.
    std::optional<Fault> take(const std::string& method, const std::string& path);
    void clear();

private:
    std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, std::deque<Fault>> m_faults;
};

}  // namespace tolvane::standins
