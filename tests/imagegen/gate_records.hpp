#pragma once
// What the figure count leaves behind for a test to read: the "prompts" log
// lines and the notices sent to the interface.

#include <mutex>
#include <string>
#include <vector>

#include "imagegen_figcount/gate_notice.hpp"
#include "infra/json/codec.hpp"

namespace tolvane::imagegen {

// The "prompts" lines, each from its message on.
inline std::vector<std::string> prompt_lines(const std::string& text) {
    std::vector<std::string> lines;
    const std::string marker = "[INFO] [prompts] ";
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const auto start = at + marker.size();
        lines.push_back(text.substr(start, text.find('\n', start) - start));
    }
    return lines;
}

// Remembers every notice sent while it lives, as its JSON text.
class NoticeRecorder {
public:
    NoticeRecorder() {
        figcount::set_gate_notice_emitter([this](const figcount::FigcountGateNotice& notice) {
            const std::lock_guard lock(m_mutex);
            m_notices.push_back(json::to_text(notice));
            return TextResult<void>();
        });
    }
    ~NoticeRecorder() { figcount::set_gate_notice_emitter(nullptr); }
    NoticeRecorder(const NoticeRecorder&) = delete;
    NoticeRecorder& operator=(const NoticeRecorder&) = delete;

    std::vector<std::string> notices() const {
        const std::lock_guard lock(m_mutex);
        return m_notices;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_notices;
};

}  // namespace tolvane::imagegen
