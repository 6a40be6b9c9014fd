#include "model_download/receive_to_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <utility>

#include "infra/ascii.hpp"
#include "infra/crypto/digest.hpp"
#include "infra/io_error.hpp"

namespace tolvane::model_download {

namespace {

// Write-back of the file starts every this many bytes, so that the flush
// before the rename finds little left to write.
constexpr std::uint64_t WRITE_BACK_STRIDE = 8ULL << 20;

std::optional<std::uint64_t> content_length(const http::Response& head) {
    auto text = head.header("Content-Length");
    if (!text) return std::nullopt;
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return value;
}

// One run: the open temporary file, what has been counted and hashed, and
// the failure a handler saw. Removes the temporary file when the run ends
// before the rename.
class Run {
public:
    Run(const ReceivePlan& plan, const ReceiveHooks& hooks) : m_plan(plan), m_hooks(hooks) {}
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;
    ~Run() {
        if (m_fd >= 0) ::close(m_fd);
        if (m_armed) ::unlink(m_plan.temporary.c_str());
    }

    // False when the failure is recorded.
    bool start(const http::Response& head) {
        m_started = true;
        if (!head.is_success()) return fail(ReceiveStep::Status, head.status_text(), head.status);
        m_length = content_length(head);
        if (m_hooks.on_started) m_hooks.on_started(m_length.value_or(0));
        m_armed = true;
        m_fd = ::open(m_plan.temporary.c_str(),
                      O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0) return fail(refused_by_os(ReceiveStep::Create, errno));
        return true;
    }

    http::StreamControl on_chunk(const http::Response& head, std::string_view chunk) {
        if (!m_started && !start(head)) return http::StreamControl::Abort;
        if (m_plan.stop.stop_requested()) {
            fail(ReceiveStep::Abandoned, "download abandoned");
            return http::StreamControl::Abort;
        }
        while (!chunk.empty()) {
            ssize_t wrote = ::write(m_fd, chunk.data(), chunk.size());
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote == 0) {
                fail(ReceiveStep::Write, "write accepted no bytes");
                return http::StreamControl::Abort;
            }
            if (wrote < 0) {
                fail(refused_by_os(ReceiveStep::Write, errno));
                return http::StreamControl::Abort;
            }
            if (m_plan.sha256) m_hasher.update(chunk.substr(0, static_cast<std::size_t>(wrote)));
            m_downloaded += static_cast<std::uint64_t>(wrote);
            chunk.remove_prefix(static_cast<std::size_t>(wrote));
        }
        start_write_back();
        if (m_hooks.on_written) m_hooks.on_written(m_downloaded, m_length.value_or(0));
        return http::StreamControl::Continue;
    }

    std::expected<std::uint64_t, ReceiveFailure> finish(http::HttpResult<http::Response> result) {
        if (m_failure) return std::unexpected(std::move(*m_failure));
        if (!result) {
            return failure(m_started ? ReceiveStep::Chunk : ReceiveStep::Request,
                           result.error().message);
        }
        // An empty body calls no handler: the head is seen here.
        if (!m_started && !start(*result)) return std::unexpected(std::move(*m_failure));
        if (m_length && *m_length != m_downloaded) {
            return failure(ReceiveStep::Length, "received " + std::to_string(m_downloaded) +
                                                    " of " + std::to_string(*m_length) + " bytes");
        }
        if (m_plan.sha256) {
            std::string actual = crypto::lower_hex(crypto::digest_bytes(m_hasher.finish()));
            // The expected digest may be written in either case.
            if (!ascii_equal_ignoring_case(actual, *m_plan.sha256)) {
                return failure(
                    ReceiveStep::Checksum,
                    "SHA-256 " + actual + " does not match the expected " + *m_plan.sha256);
            }
        }
        if (::fsync(m_fd) != 0) return std::unexpected(refused_by_os(ReceiveStep::Flush, errno));
        int fd = std::exchange(m_fd, -1);
        if (::close(fd) != 0) return std::unexpected(refused_by_os(ReceiveStep::Flush, errno));
        if (::rename(m_plan.temporary.c_str(), m_plan.destination.c_str()) != 0) {
            return std::unexpected(refused_by_os(ReceiveStep::Rename, errno));
        }
        m_armed = false;
        sync_folder();
        return m_downloaded;
    }

private:
    bool fail(ReceiveStep step, std::string text, int status = 0) {
        return fail(ReceiveFailure{step, std::move(text), status, m_downloaded});
    }
    bool fail(ReceiveFailure seen) {
        m_failure = std::move(seen);
        return false;
    }
    std::unexpected<ReceiveFailure> failure(ReceiveStep step, std::string text) {
        return std::unexpected(ReceiveFailure{step, std::move(text), 0, m_downloaded});
    }
    // A step the operating system refused with error number `code`, in its text.
    ReceiveFailure refused_by_os(ReceiveStep step, int code) const {
        return {step, IoError::from_os(code).message(), 0, m_downloaded,
                std::error_code(code, std::system_category())};
    }
    // Starts writing the last full stride out and waits for the one before it,
    // so the disk works while the network does and a large model never holds
    // more than two strides of dirty pages. Advisory: the fsync before the
    // rename still decides, so a failure here is left to it.
    void start_write_back() {
        while (m_downloaded - m_written_back >= WRITE_BACK_STRIDE) {
            const auto offset = static_cast<off_t>(m_written_back);
            const auto length = static_cast<off_t>(WRITE_BACK_STRIDE);
            (void)::sync_file_range(m_fd, offset, length, SYNC_FILE_RANGE_WRITE);
            if (offset >= length) {
                (void)::sync_file_range(m_fd, offset - length, length,
                                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                                            SYNC_FILE_RANGE_WAIT_AFTER);
            }
            m_written_back += WRITE_BACK_STRIDE;
        }
    }
    // The rename is durable once the folder is flushed; the file is already in
    // place and complete, so a folder that cannot be flushed does not fail it.
    void sync_folder() const {
        std::filesystem::path folder = m_plan.destination.parent_path();
        int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        (void)::fsync(fd);
        ::close(fd);
    }

    const ReceivePlan& m_plan;
    const ReceiveHooks& m_hooks;
    bool m_started = false;
    bool m_armed = false;
    int m_fd = -1;
    std::optional<std::uint64_t> m_length;
    std::uint64_t m_downloaded = 0;
    std::uint64_t m_written_back = 0;  // bytes whose write-back has started
    crypto::Sha256Hasher m_hasher;
    std::optional<ReceiveFailure> m_failure;
};

}  // namespace

std::expected<std::uint64_t, ReceiveFailure> receive_to_file(const ReceivePlan& plan,
                                                             const ReceiveHooks& hooks) {
    Run run(plan, hooks);
    http::Request request{.url = plan.url, .stall_timeout = plan.stall_timeout};
    auto result = http::HttpClient().send_streaming(
        request, [&run](const http::Response& head, std::string_view chunk) {
            return run.on_chunk(head, chunk);
        });
    return run.finish(std::move(result));
}

}  // namespace tolvane::model_download
