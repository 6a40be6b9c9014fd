#include "support/captured_stream.hpp"

#include <unistd.h>

#include <stdexcept>

namespace tolvane::testing {

CapturedStream::CapturedStream() : m_file(std::tmpfile()) {
    if (!m_file) throw std::runtime_error("tmpfile failed");
}

CapturedStream::~CapturedStream() {
    std::fclose(m_file);
}

std::string CapturedStream::text() const {
    // Other threads may be writing: the stream stays locked while it is flushed
    // and read, and the read goes beside the stream's position rather than
    // moving it, so no write ever lands over what was written before.
    flockfile(m_file);
    std::fflush(m_file);
    const int fd = fileno(m_file);
    std::string all;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(all.size()));
        if (got <= 0) break;
        all.append(buffer, static_cast<std::size_t>(got));
    }
    funlockfile(m_file);
    return all;
}

}  // namespace tolvane::testing
