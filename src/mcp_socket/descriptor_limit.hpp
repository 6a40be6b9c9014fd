#pragma once
// The bridge's share of the descriptors the process may hold. A crowd of
// agents holds a connection for every call in flight (an image start holds
// its own for the two seconds it waits for its row), while the usual soft
// limit, 1,024, lies far below the hard limit a session grants. Start-up
// raises the soft limit as far as the largest cap needs (eight times 4,096),
// within the hard limit, and the bridge keeps at most an eighth of it open, so
// the window and its databases always have the rest; the programs the process
// starts get the limit it was given (infra/descriptor_soft_limit.hpp). The process and the
// libraries it waits in (Asio, GLib, libcurl) wait with epoll or poll, never with select(), which
// cannot take a descriptor past 1,023.
//
// Errors: none; a limit that cannot be raised stays as it was. Threads: any.

#include <cstddef>

namespace tolvane::mcp_socket {

// Raises the process's soft limit on descriptors as far as the largest cap
// needs, at most to its hard limit; answers the soft limit then in force.
std::size_t raise_descriptor_limit();

// An eighth of `descriptor_limit`, at least one and at most 4,096, since
// every call in flight is handled on a thread of its own.
std::size_t connection_cap(std::size_t descriptor_limit);

}  // namespace tolvane::mcp_socket
