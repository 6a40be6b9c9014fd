#include "support/captured_stream.hpp"

#include <stdexcept>

namespace tolvane::testing {

CapturedStream::CapturedStream() : m_file(std::tmpfile()) {
    if (!m_file) throw std::runtime_error("tmpfile failed");
}

CapturedStream::~CapturedStream() {
    std::fclose(m_file);
}

std::string CapturedStream::text() const {
    std::fflush(m_file);
    long end = std::ftell(m_file);
    std::string all;
    std::rewind(m_file);
    char buffer[4096];
    while (size_t got = std::fread(buffer, 1, sizeof buffer, m_file)) all.append(buffer, got);
    std::fseek(m_file, end, SEEK_SET);
    return all;
}

}  // namespace tolvane::testing
