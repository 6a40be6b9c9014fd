#include "mcp_socket/speech_cache.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "infra/file_descriptor.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;

struct CachedFile {
    fs::path path;
    Clock::WallTime written;
    std::uintmax_t size = 0;
};

bool is_session_wav(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.starts_with("sess_") && name.ends_with(".wav") && name.size() > 9;
}

std::vector<CachedFile> session_files(const fs::path& folder) {
    std::vector<CachedFile> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code entry_error;
        if (!entry.is_regular_file(entry_error) || entry.is_symlink(entry_error)) continue;
        if (!is_session_wav(entry.path())) continue;
        const auto written = entry.last_write_time(entry_error);
        if (entry_error) continue;
        const auto size = entry.file_size(entry_error);
        if (entry_error) continue;
        files.push_back({entry.path(), std::chrono::file_clock::to_sys(written), size});
    }
    return files;
}

std::string errno_text(int code) {
    return std::error_code(code, std::system_category()).message();
}

TextResult<void> write_whole(const fs::path& path, std::string_view bytes) {
    infra::FileDescriptor file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!file.is_open()) return std::unexpected("write: " + errno_text(errno));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return std::unexpected("write: " + errno_text(errno));
        done += static_cast<std::size_t>(wrote);
    }
    if (file.close() != 0) return std::unexpected("write: " + errno_text(errno));
    return {};
}

}  // namespace

TextResult<fs::path> write_speech_file(const fs::path& cache_dir, std::string_view session_id,
                                       std::string_view bytes, const Clock& clock,
                                       const SpeechCacheLimits& limits) {
    const fs::path folder = cache_dir / "tts_mcp";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected("create_dir_all: " + error.message());
    fs::path file = folder / ("sess_" + std::string(session_id) + ".wav");
    TRY(write_whole(file, bytes));
    sweep_speech_files(folder, file, clock, limits);
    return file;
}

void sweep_speech_files(const fs::path& folder, const fs::path& keep, const Clock& clock,
                        const SpeechCacheLimits& limits) {
    std::vector<CachedFile> files = session_files(folder);
    const Clock::WallTime cutoff = clock.now() - limits.max_age;
    std::uintmax_t kept_bytes = 0;
    std::erase_if(files, [&](const CachedFile& file) {
        if (file.path == keep) {
            kept_bytes += file.size;
            return true;
        }
        std::error_code ignored;
        if (file.written < cutoff) return fs::remove(file.path, ignored), true;
        return false;
    });
    // Newest first: the oldest are the first to go when over the cap.
    std::ranges::sort(files, std::greater{}, &CachedFile::written);
    for (const CachedFile& file : files) {
        if (kept_bytes + file.size <= limits.max_bytes) {
            kept_bytes += file.size;
            continue;
        }
        std::error_code ignored;
        fs::remove(file.path, ignored);
    }
}

}  // namespace tolvane::mcp_socket
