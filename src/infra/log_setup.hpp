#pragma once
// The application's logging set-up from its environment:
// - filter: LOG_LEVEL (default "info") followed by the noisy library targets
//   held at warn, e.g. "debug,onnxruntime=warn,webkit=warn,..."; the logging
//   library's own variable, SPDLOG_LEVEL, when it holds a filter in which
//   every entry parses, replaces that composed filter whole;
// - console: standard output, the level coloured unless NO_COLOR holds a
//   non-empty value;
// - with TOLVANE_DEV set (any value, even empty), the development targets also
//   go to <app dir>/logs/<target>/<local start time %Y-%m-%d_%H-%M-%S>.log,
//   one file per target and run, no rotation.
// The start-up code logs its own first line afterwards.
//
// Errors: set-up never fails. An entry of the composed filter that does not
// parse is reported on the notes stream and skipped; an SPDLOG_LEVEL with any
// such entry is ignored whole, silently; a development file that cannot be created
// is left out silently; the console and the other files are unaffected.
// Threads: call from one thread at start-up; installing replaces whatever
// pipeline was installed before.

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "infra/clock.hpp"

namespace tolvane::log {

// Targets that also get a file of their own under TOLVANE_DEV, in creation order.
inline constexpr std::array<std::string_view, 8> DEV_LOG_TARGETS = {
    "memory", "llm", "tts", "model_download", "embedding", "auth", "mcp", "prompts"};

// Targets under which the wrappers of chatty libraries log: the ONNX Runtime
// binding, the webview, the windowing toolkit, the HTTP client, libcurl and
// its HTTP/2 layer.
inline constexpr std::array<std::string_view, 6> NOISY_LIBRARY_TARGETS = {
    "onnxruntime", "webkit", "gtk", "http_client", "curl", "nghttp2"};

// The environment values set-up reads; absent (or not valid UTF-8) is nullopt.
struct LogEnvironment {
    std::optional<std::string> log_level;    // LOG_LEVEL
    std::optional<std::string> no_color;     // NO_COLOR
    std::optional<std::string> tolvane_dev;  // TOLVANE_DEV
    std::optional<std::string> own_filter;   // SPDLOG_LEVEL

    static LogEnvironment from_process();
};

// The LOG_LEVEL text first, then "<target>=warn" for each noisy library target,
// joined by commas with no spaces.
std::string compose_filter_directive(std::string_view log_level);

struct LogSetupOptions {
    LogEnvironment environment;
    std::filesystem::path app_dir;
    const Clock& clock = system_clock();  // must outlive the installed pipeline
    std::FILE* console = stdout;
    std::FILE* notes = stderr;  // invalid filter entries, "dev logger -> " notes
};

struct LogSetupOutcome {
    std::string log_level;  // the LOG_LEVEL value, for the start-up line, even when replaced
    std::vector<std::filesystem::path> dev_files;  // in DEV_LOG_TARGETS order
};

LogSetupOutcome setup_logging(const LogSetupOptions& options);

}  // namespace tolvane::log
