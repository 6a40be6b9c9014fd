#pragma once
// A temporary stdio stream for code that writes to a FILE* (log console,
// notes), read back whole by the test.

#include <cstdio>
#include <string>

namespace tolvane::testing {

class CapturedStream {
public:
    CapturedStream();
    ~CapturedStream();
    CapturedStream(const CapturedStream&) = delete;
    CapturedStream& operator=(const CapturedStream&) = delete;

    std::FILE* get() const { return m_file; }
    // Everything written so far.
    std::string text() const;

private:
    std::FILE* m_file;
};

}  // namespace tolvane::testing
