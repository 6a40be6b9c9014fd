/*
 * Writes one session's speech file and then sweeps the folder it went into, so cleaning happens on
 * each successful write and needs no timer here. The sweep lists the matching files once, drops
 * the expired ones, then fills the size cap from the newest down. The file just written is passed
 * along as the one to keep.
 */
#include "mcp_socket/speech_cache.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "infra/atomic_write.hpp"
#include "mcp_wire/speech_output_folder.hpp"

namespace tolvane::mcp_socket {
namespace {

namespace fs = std::filesystem;

struct CachedFile {
    fs::path path;
    Clock::WallTime written;
    std::uintmax_t size = 0;
};

// A folder that cannot be opened gives an empty list, and an entry whose time or size cannot be
// read, perhaps because it was just moved away, is left out.
std::vector<CachedFile> session_files(const fs::path& folder) {
    std::vector<CachedFile> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        std::error_code entry_error;
        // The link test is needed as well: is_regular_file follows links, so a link to a regular
        // file would pass it.
        if (!entry.is_regular_file(entry_error) || entry.is_symlink(entry_error)) continue;
        if (!mcp_wire::is_speech_file_name(entry.path().filename().string())) continue;
        const auto written = entry.last_write_time(entry_error);
        if (entry_error) continue;
        const auto size = entry.file_size(entry_error);
        if (entry_error) continue;
        // File times have their own clock; converted to system time they can be compared with the
        // cutoff.
        files.push_back({entry.path(), std::chrono::file_clock::to_sys(written), size});
    }
    return files;
}

}  // namespace

TextResult<fs::path> write_speech_file(const fs::path& cache_dir, std::string_view session_id,
                                       std::string_view bytes, const Clock& clock,
                                       const SpeechCacheLimits& limits) {
    const fs::path folder = cache_dir / mcp_wire::SPEECH_OUTPUT_FOLDER_NAME;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected("create_dir_all: " + error.message());
    fs::path file = folder / fmt::format("{}{}{}", mcp_wire::SPEECH_FILE_PREFIX, session_id,
                                         mcp_wire::SPEECH_FILE_SUFFIX);
    // Whole or not at all: the sidecar may move the file as soon as it is named.
    if (auto written = write_file_atomically(file, bytes); !written) {
        return std::unexpected("write: " + written.error().message());
    }
    // The sweep reports nothing back, so a file it fails to remove does not fail the write.
    sweep_speech_files(folder, file, clock, limits);
    return file;
}

void sweep_speech_files(const fs::path& folder, const fs::path& keep, const Clock& clock,
                        const SpeechCacheLimits& limits) {
    std::vector<CachedFile> files = session_files(folder);
    const Clock::WallTime cutoff = clock.now() - limits.max_age;
    std::uintmax_t kept_bytes = 0;
    std::erase_if(files, [&](const CachedFile& file) {
        // The kept file is counted before the others whatever its age, so its size reduces the
        // room left for them.
        if (file.path == keep) {
            kept_bytes += file.size;
            return true;
        }
        std::error_code ignored;
        // A file exactly max_age old stays. An expired one leaves the list even if its removal
        // fails, and its bytes are then not counted.
        if (file.written < cutoff) return fs::remove(file.path, ignored), true;
        return false;
    });
    // Newest first: the oldest are the first to go when over the cap.
    std::ranges::sort(files, std::greater{}, &CachedFile::written);
    for (const CachedFile& file : files) {
        // With a cap of 512 MiB, 100 already kept and files of 300, 200 and 50 from newest to
        // oldest, the 300 stays (400), the 200 goes (600 would exceed the cap) and the 50 stays
        // (450).
        if (kept_bytes + file.size <= limits.max_bytes) {
            kept_bytes += file.size;
            continue;
        }
        std::error_code ignored;
        fs::remove(file.path, ignored);
    }
}

}  // namespace tolvane::mcp_socket
