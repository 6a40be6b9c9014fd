/*
 * Shares one llama.cpp backend among its holders and routes the library's log lines. The log
 * callback also keeps the latest error line per thread, which take_last_llama_error and
 * decode_failure turn into the text of a failed call.
 */
#include "local_llm/llama_backend.hpp"

#include <llama.h>

#include <mutex>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "infra/log.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llama";

// Per thread, so a failure on one thread does not pick up the error line of another; a later error
// line overwrites an earlier one.
thread_local std::string t_last_error;

void forward_log(ggml_log_level level, const char* text, void*) {
    std::string_view line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
    if (line.empty()) return;
    if (level == GGML_LOG_LEVEL_ERROR) {
        t_last_error.assign(line);
        log::write(log::Level::Warn, TARGET, line);
    } else if (log::enabled(log::Level::Debug, TARGET)) {
        log::write(log::Level::Debug, TARGET, line);
    }
}

}  // namespace

static std::mutex g_mutex;
// Weak, so that this global does not itself keep the backend alive.
static std::weak_ptr<LlamaBackend> g_backend;

LlamaBackend::LlamaBackend() {
    llama_log_set(forward_log, nullptr);
    llama_backend_init();
}

LlamaBackend::~LlamaBackend() {
    // A new backend may not start while this one is being freed.
    const std::lock_guard lock(g_mutex);
    llama_backend_free();
}

std::shared_ptr<LlamaBackend> LlamaBackend::acquire() {
    const std::lock_guard lock(g_mutex);
    if (auto existing = g_backend.lock()) return existing;
    // The constructor is private, which rules out make_shared here.
    std::shared_ptr<LlamaBackend> backend(new LlamaBackend());
    g_backend = backend;
    return backend;
}

std::string take_last_llama_error() {
    return std::exchange(t_last_error, {});
}

std::string decode_failure(std::int32_t code) {
    std::string logged = take_last_llama_error();
    std::string text = fmt::format("llama_decode failed with code {}", code);
    if (!logged.empty()) text += ": " + logged;
    return text;
}

}  // namespace tolvane::local_llm
