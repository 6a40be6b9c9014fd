/*
 * Asks the kernel which process and user a Unix socket's peer has, and compares that user with an
 * expected one.
 */
#include "mcp_socket/peer_credentials.hpp"

#include <sys/socket.h>

namespace tolvane::mcp_socket {

std::optional<PeerCredentials> peer_credentials(int socket_fd) {
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        return std::nullopt;
    }
    return PeerCredentials{credentials.pid, credentials.uid, credentials.gid};
}

bool is_same_user(const std::optional<PeerCredentials>& peer, uid_t own_uid) {
    // An unknown peer is refused before a uid is read.
    return peer && peer->uid == own_uid;
}

}  // namespace tolvane::mcp_socket
