#pragma once
// Where log events go once they pass the filter: the console (lines to a
// stream, the level coloured on request) and per-target files that take the
// events of one exact target. Each output serialises its own lines, so lines
// never interleave. Built once, then installed; an installed pipeline is never
// changed.
//
// Console line: "[<UTC %Y-%m-%dT%H:%M:%S.mmmZ>] [<LEVEL>] [<target>] <message>"
// and " key=value" per field.
// Target file line: "[<UTC time>] [<LEVEL>] [<TARGET upper-cased>] <message>"
// and " | key=value" per field, written with one write(2) and no buffering.
//
// Errors: a line that cannot be written is lost; dispatch never throws.
// Threads: building is single-threaded; dispatch is safe from any thread.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "infra/clock.hpp"
#include "infra/log.hpp"
#include "infra/log_filter.hpp"
#include "infra/result.hpp"

namespace spdlog::sinks {
class sink;
}

namespace tolvane::log {

enum class Colour { Off, On };

class LogPipeline {
public:
    // `clock` stamps every line and must outlive the pipeline.
    LogPipeline(LogFilter filter, const Clock& clock);

    // Lines of every passing event to `out` (not owned; standard output in the application).
    void add_console(std::FILE* out, Colour colour);
    // Creates or truncates `file` (0666 less the umask) for the events whose
    // target equals `target`. IoError when the file cannot be opened.
    Result<void> add_target_file(std::string target, const std::filesystem::path& file);

    const LogFilter& filter() const { return m_filter; }
    void dispatch(Level level, std::string_view target, std::string_view message,
                  std::span<const Field> fields) const;

private:
    struct TargetFile {
        std::string target;
        std::string display_name;
        std::shared_ptr<spdlog::sinks::sink> sink;
    };

    LogFilter m_filter;
    const Clock* m_clock;
    std::shared_ptr<spdlog::sinks::sink> m_console;
    std::vector<TargetFile> m_files;
};

// The name a target file shows in its lines: the target in ASCII upper case.
std::string target_display_name(std::string_view target);

// Sends every log call to `pipeline` from now on; nullptr restores the
// built-in one (INFO and above, uncoloured, to standard output). Any thread.
void install_pipeline(std::shared_ptr<const LogPipeline> pipeline);

}  // namespace tolvane::log
