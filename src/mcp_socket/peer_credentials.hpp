#pragma once
// Only a process of the user who runs the application may talk to the bridge:
// the folder (0700) and the socket (0600) keep others out, and every accepted
// connection's peer credentials are checked as well.
//
// Threads: any.

#include <sys/types.h>

#include <optional>

namespace tolvane::mcp_socket {

struct PeerCredentials {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// SO_PEERCRED of a connected Unix socket; nullopt when the kernel will not say.
std::optional<PeerCredentials> peer_credentials(int socket_fd);

// True only for a known peer running as `own_uid`.
bool is_same_user(const std::optional<PeerCredentials>& peer, uid_t own_uid);

}  // namespace tolvane::mcp_socket
