/*
 * Builds a pipeline from the environment values and options, then makes it the one that log calls
 * use. The filter comes first, since the pipeline's constructor takes it, then the console, then
 * the development files. Installation is the last step, because a pipeline must not change once
 * other threads can reach it. Problems met on the way go to the notes stream as plain text, not
 * through the log being set up.
 */
#include "infra/log_setup.hpp"

#include <cstdlib>
#include <ctime>
#include <memory>

#include "infra/log_filter.hpp"
#include "infra/log_pipeline.hpp"
#include "infra/utf8.hpp"

namespace tolvane::log {
namespace {

std::optional<std::string> read_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !utf8::is_valid(value)) return std::nullopt;
    // Copied, because a later change to the environment may overwrite the text getenv points to.
    return std::string(value);
}

// The name uses local time, while the lines inside the file are stamped in UTC. A stamp such as
// "2025-01-01_10-00-00" takes 19 characters and a terminator, well within the 32 bytes.
std::string local_file_stamp(Clock::WallTime when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
    return std::string(text) + ".log";
}

std::optional<std::filesystem::path> open_dev_file(LogPipeline& pipeline,
                                                   const LogSetupOptions& options,
                                                   std::string_view target) {
    std::error_code error;
    std::filesystem::path folder = options.app_dir / "logs" / target;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is not an error.
    std::filesystem::create_directories(folder, error);
    if (error) return std::nullopt;
    std::filesystem::path file = folder / local_file_stamp(options.clock.now());
    if (!pipeline.add_target_file(std::string(target), file)) return std::nullopt;
    std::fprintf(options.notes, "[%s] dev logger -> %s\n", target_display_name(target).c_str(),
                 file.c_str());
    return file;
}

LogFilter build_filter(const LogSetupOptions& options) {
    const LogEnvironment& env = options.environment;
    if (env.own_filter) {
        LogFilter::Parsed own = LogFilter::parse(*env.own_filter);
        // One entry that does not parse is enough to fall through to the composed filter, so the
        // two are never mixed.
        if (own.invalid_entries.empty()) return std::move(own.filter);
    }
    LogFilter::Parsed composed =
        LogFilter::parse(compose_filter_directive(env.log_level.value_or("info")));
    for (const std::string& entry : composed.invalid_entries) {
        std::fprintf(options.notes, "ignoring invalid log directive \"%s\"\n", entry.c_str());
    }
    return std::move(composed.filter);
}

}  // namespace

LogEnvironment LogEnvironment::from_process() {
    return {read_env("LOG_LEVEL"), read_env("NO_COLOR"), read_env("TOLVANE_DEV"),
            read_env("SPDLOG_LEVEL")};
}

std::string compose_filter_directive(std::string_view log_level) {
    std::string directive(log_level);
    // Appended after the caller's text, and a later entry for the same target wins:
    // "debug,curl=trace" still ends with curl at warn. An entry for a longer path such as
    // "curl::x=debug" keeps its level, being the more specific match.
    for (std::string_view target : NOISY_LIBRARY_TARGETS) {
        directive.append(",").append(target).append("=warn");
    }
    return directive;
}

LogSetupOutcome setup_logging(const LogSetupOptions& options) {
    const LogEnvironment& env = options.environment;
    LogSetupOutcome outcome;
    outcome.log_level = env.log_level.value_or("info");

    auto pipeline = std::make_shared<LogPipeline>(build_filter(options), options.clock);
    bool colour = !env.no_color || env.no_color->empty();
    pipeline->add_console(options.console, colour ? Colour::On : Colour::Off);
    if (env.tolvane_dev) {
        for (std::string_view target : DEV_LOG_TARGETS) {
            // A file that could not be opened is skipped, so dev_files may be shorter than the
            // target list.
            if (auto file = open_dev_file(*pipeline, options, target)) {
                outcome.dev_files.push_back(std::move(*file));
            }
        }
    }
    install_pipeline(std::move(pipeline));
    return outcome;
}

}  // namespace tolvane::log
