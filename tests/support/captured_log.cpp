/*
 * Routes the log into the captured stream, uncoloured so that tests compare plain text.
 */
#include "support/captured_log.hpp"

#include <memory>

#include "infra/clock.hpp"
#include "infra/log_pipeline.hpp"

namespace tolvane::testing {

CapturedLog::CapturedLog(std::string_view filter) {
    auto pipeline =
        std::make_shared<log::LogPipeline>(log::LogFilter::parse(filter).filter, system_clock());
    pipeline->add_console(m_out.get(), log::Colour::Off);
    log::install_pipeline(std::move(pipeline));
}

CapturedLog::~CapturedLog() {
    // Runs before m_out is destroyed, so the installed pipeline goes before its stream is closed.
    log::install_pipeline(nullptr);
}

}  // namespace tolvane::testing
