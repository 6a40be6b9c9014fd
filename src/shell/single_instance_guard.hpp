#pragma once
// One running application per user: the first launch takes an exclusive lock
// on "<name>.lock" in the runtime folder and listens on "<name>.sock" beside
// it; a later launch finds the lock taken, sends its arguments over the
// socket and ends. A lock left by a crashed run is free again (the kernel
// drops it with the process), and its stale socket file is replaced.
//
// Errors: acquire() fails with the IoError of creating the folder, opening the
// lock or binding the socket, and with "The runtime folder {folder} is too
// long for a socket path (at most 107 bytes)" when "<name>.sock" there would
// not fit a Unix socket address; hand_over() with the IoError of connecting or
// writing. Threads: one owner thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/result.hpp"

namespace tolvane::shell {

enum class InstanceRole { Primary, Secondary };

class SingleInstanceGuard {
public:
    // XDG_RUNTIME_DIR when set and absolute, else the temporary folder.
    static std::filesystem::path default_runtime_dir();

    static Result<SingleInstanceGuard> acquire(const std::filesystem::path& runtime_dir,
                                               std::string_view name);
    ~SingleInstanceGuard();
    SingleInstanceGuard(SingleInstanceGuard&& other) noexcept;
    SingleInstanceGuard& operator=(SingleInstanceGuard&& other) = delete;
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;

    InstanceRole role() const {
        return m_lock_fd >= 0 ? InstanceRole::Primary : InstanceRole::Secondary;
    }

    // Secondary: sends the arguments (NUL-separated) to the primary.
    Result<void> hand_over(const std::vector<std::string>& args) const;

    // Primary: the listening socket, readable when a later launch connects.
    int listen_fd() const { return m_listen_fd; }
    // Primary: accepts one connection and reads its arguments (one second at
    // most); nullopt when nothing could be read.
    std::optional<std::vector<std::string>> accept_hand_over() const;

private:
    SingleInstanceGuard(int lock_fd, int listen_fd, std::filesystem::path socket_path);

    int m_lock_fd = -1;
    int m_listen_fd = -1;
    std::filesystem::path m_socket_path;
};

}  // namespace tolvane::shell
