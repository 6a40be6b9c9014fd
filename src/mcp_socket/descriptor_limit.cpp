#include "mcp_socket/descriptor_limit.hpp"

#include <sys/resource.h>

#include <algorithm>

namespace tolvane::mcp_socket {

constexpr std::size_t SHARE_OF_DESCRIPTORS = 8;
constexpr std::size_t MOST_CONNECTIONS = 4'096;

std::size_t raise_descriptor_limit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    if (limit.rlim_cur != limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

std::size_t connection_cap(std::size_t descriptor_limit) {
    return std::clamp<std::size_t>(descriptor_limit / SHARE_OF_DESCRIPTORS, 1, MOST_CONNECTIONS);
}

}  // namespace tolvane::mcp_socket
