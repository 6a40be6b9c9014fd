/*
 * Holds the one pipeline that log calls go to, beside a cached number for its filter's most
 * verbose level. A call compares its level with that number first and loads the pipeline only when
 * the event may pass. The pipeline's own filter then decides by target, so the number can save
 * work but cannot admit an event.
 */
#include "infra/log.hpp"

#include <atomic>
#include <memory>

#include "infra/log_pipeline.hpp"

namespace tolvane::log {
namespace {

std::shared_ptr<const LogPipeline> built_in_pipeline() {
    auto pipeline = std::make_shared<LogPipeline>(LogFilter::parse("info").filter, system_clock());
    pipeline->add_console(stdout, Colour::Off);
    return pipeline;
}

struct Installed {
    std::atomic<std::shared_ptr<const LogPipeline>> pipeline{built_in_pipeline()};
    // The filter's most verbose level, read first so disabled levels cost one load.
    std::atomic<int> most_verbose{static_cast<int>(LevelFilter::Info)};
};

// Built on first use, so a log call made during static initialisation finds a pipeline too.
Installed& installed() {
    static Installed state;
    return state;
}

}  // namespace

void install_pipeline(std::shared_ptr<const LogPipeline> pipeline) {
    if (!pipeline) pipeline = built_in_pipeline();
    Installed& state = installed();
    state.most_verbose.store(static_cast<int>(pipeline->filter().most_verbose()),
                             std::memory_order_relaxed);
    state.pipeline.store(std::move(pipeline));
}

bool enabled(Level level, std::string_view target) {
    Installed& state = installed();
    if (static_cast<int>(level) < state.most_verbose.load(std::memory_order_relaxed)) return false;
    return state.pipeline.load()->filter().enabled(level, target);
}

void write(Level level, std::string_view target, std::string_view message,
           std::initializer_list<Field> fields) {
    write_fields(level, target, message, std::span<const Field>(fields.begin(), fields.size()));
}

void write_fields(Level level, std::string_view target, std::string_view message,
                  std::span<const Field> fields) {
    Installed& state = installed();
    if (static_cast<int>(level) < state.most_verbose.load(std::memory_order_relaxed)) return;
    // The loaded shared_ptr lives until dispatch returns, so an install on another thread cannot
    // destroy the pipeline in mid-line.
    state.pipeline.load()->dispatch(level, target, message, fields);
}

}  // namespace tolvane::log
