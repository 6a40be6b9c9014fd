#pragma once
// An open POSIX file descriptor that closes itself: owned by one holder at a
// time, -1 when the open failed or it was closed. Threads: one holder.

#include <unistd.h>

#include <utility>

namespace tolvane::infra {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    FileDescriptor& operator=(FileDescriptor&&) = delete;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }

    int get() const { return m_fd; }
    bool is_open() const { return m_fd >= 0; }
    // Closes now, for callers that must hear of a failing close (a delayed
    // write error): ::close's own answer, with errno set. Linux releases the
    // descriptor even when close fails, so it is never closed twice.
    int close() { return ::close(std::exchange(m_fd, -1)); }

private:
    int m_fd;
};

}  // namespace tolvane::infra
