#pragma once
// An output that a child program writes by path (ffmpeg names its output
// file itself), under a temporary name beside the destination, renamed over
// it only once complete, so that a failed export leaves an earlier file whole
// and no partial file. Output this process writes itself goes through
// write_file_atomically_from instead. Each reservation has a name of its own
// (".<name>.part-<uuid>"), so two exports to one destination never share one;
// the last rename wins. The name is noted in the export's work folder before
// the temporary exists, so that a start-up after a crash removes it
// (export/export_leftovers.hpp).
//
// Errors: IoError with the OS error when the note cannot be written, when the
// folder cannot take the temporary,
// when flushing or renaming fails. The temporary is removed unless committed.
// Threads: one owner; blocking file calls.

#include <filesystem>

#include "infra/result.hpp"

namespace tolvane::export_::audio {

class StagedOutput {
public:
    // Notes the temporary in `work_folder`, then creates it empty (0666 less
    // the umask) in the destination's folder.
    static Result<StagedOutput> reserve(const std::filesystem::path& destination,
                                        const std::filesystem::path& work_folder);

    StagedOutput(StagedOutput&& other) noexcept;
    StagedOutput& operator=(StagedOutput&&) = delete;
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;
    ~StagedOutput();

    // Where the writer puts the bytes.
    const std::filesystem::path& path() const { return m_temporary; }

    // Flushes the temporary to disk and renames it over the destination.
    Result<void> commit();

private:
    StagedOutput(std::filesystem::path destination, std::filesystem::path temporary)
        : m_destination(std::move(destination)), m_temporary(std::move(temporary)) {}

    std::filesystem::path m_destination;
    std::filesystem::path m_temporary;
    bool m_done = false;
};

}  // namespace tolvane::export_::audio
