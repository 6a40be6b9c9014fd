#pragma once
// The log lines of one test, as the console writes them: installs a pipeline
// with `filter` (e.g. "off,auth=debug") for as long as it lives.

#include <string>
#include <string_view>

#include "support/captured_stream.hpp"

namespace tolvane::testing {

class CapturedLog {
public:
    explicit CapturedLog(std::string_view filter);
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    // Everything logged so far.
    std::string text() const { return m_out.text(); }

private:
    CapturedStream m_out;
};

}  // namespace tolvane::testing
