/*
 * Cuts a stream of chunks into lines, handing out whole lines straight from the chunk and copying
 * into m_partial just the tail that a later feed or finish completes.
 */
#include "audio/output_lines.hpp"

namespace tolvane::audio {
namespace {

std::string_view without_carriage_return(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

void OutputLines::feed(std::string_view chunk, const LineSink& sink) {
    for (std::size_t end = chunk.find('\n'); end != std::string_view::npos;
         end = chunk.find('\n')) {
        if (m_partial.empty()) {
            sink(without_carriage_return(chunk.substr(0, end)));
        } else {
            m_partial.append(chunk.substr(0, end));
            // The carriage return is cut after joining, so "a\r" followed by "\nb" gives "a" and
            // leaves "b" held.
            sink(without_carriage_return(m_partial));
            m_partial.clear();
        }
        chunk.remove_prefix(end + 1);
    }
    m_partial.append(chunk);
}

void OutputLines::finish(const LineSink& sink) {
    if (m_partial.empty()) return;
    sink(without_carriage_return(m_partial));
    m_partial.clear();
}

}  // namespace tolvane::audio
