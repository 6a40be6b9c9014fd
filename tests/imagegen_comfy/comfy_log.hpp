#pragma once
// The "comfy" log events of one test, read back as console lines.

#include <memory>
#include <string>

#include "infra/clock.hpp"
#include "infra/log_pipeline.hpp"
#include "support/captured_stream.hpp"

namespace tolvane::imagegen::comfy {

class ComfyLog {
public:
    ComfyLog() {
        auto pipeline = std::make_shared<log::LogPipeline>(
            log::LogFilter::parse("off,comfy=debug").filter, system_clock());
        pipeline->add_console(m_out.get(), log::Colour::Off);
        log::install_pipeline(std::move(pipeline));
    }
    ~ComfyLog() { log::install_pipeline(nullptr); }
    ComfyLog(const ComfyLog&) = delete;
    ComfyLog& operator=(const ComfyLog&) = delete;

    std::string text() const { return m_out.text(); }

private:
    tolvane::testing::CapturedStream m_out;
};

}  // namespace tolvane::imagegen::comfy
