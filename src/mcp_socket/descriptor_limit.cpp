/*
 * Ties the descriptor limit and the connection cap to one shared ratio, so raising one raises the
 * other.
 */
#include "mcp_socket/descriptor_limit.hpp"

#include <algorithm>

#include "infra/descriptor_soft_limit.hpp"

namespace tolvane::mcp_socket {

constexpr std::size_t SHARE_OF_DESCRIPTORS = 8;
constexpr std::size_t MOST_CONNECTIONS = 4'096;

std::size_t raise_descriptor_limit() {
    return raise_descriptor_soft_limit(SHARE_OF_DESCRIPTORS * MOST_CONNECTIONS);
}

std::size_t connection_cap(std::size_t descriptor_limit) {
    // A limit of 1,024 gives 128 connections; 7 divides to 0 and is lifted to 1.
    return std::clamp<std::size_t>(descriptor_limit / SHARE_OF_DESCRIPTORS, 1, MOST_CONNECTIONS);
}

}  // namespace tolvane::mcp_socket
