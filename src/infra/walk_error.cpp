/*
 * Builds walk failures in one of two shapes and renders them as text. The factories decide which
 * optionals are filled, and both renderers test m_ancestor first, because its presence alone marks
 * a loop.
 */
#include "infra/walk_error.hpp"

namespace tolvane {

WalkError WalkError::io(std::optional<std::filesystem::path> path, IoError error) {
    WalkError out;
    // The path may be empty here; with no path, display() gives just the I/O message and debug()
    // prints "path: None".
    out.m_path = std::move(path);
    out.m_io = std::move(error);
    return out;
}

WalkError WalkError::loop(std::filesystem::path child, std::filesystem::path ancestor) {
    WalkError out;
    out.m_path = std::move(child);
    out.m_ancestor = std::move(ancestor);
    return out;
}

std::string WalkError::display() const {
    // loop() sets child and ancestor together, so m_path can be dereferenced here without its own
    // test.
    if (m_ancestor) {
        return "File system loop found: " + m_path->string() + " points to an ancestor " +
               m_ancestor->string();
    }
    if (m_path) return "IO error for operation on " + m_path->string() + ": " + m_io->message();
    return m_io->message();
}

std::string WalkError::debug() const {
    if (m_ancestor) {
        return "Error { depth: 0, inner: Loop { ancestor: " + debug_quote(m_ancestor->string()) +
               ", child: " + debug_quote(m_path->string()) + " } }";
    }
    std::string path = m_path ? "Some(" + debug_quote(m_path->string()) + ")" : "None";
    return "Error { depth: 0, inner: Io { path: " + path + ", err: " + m_io->debug() + " } }";
}

}  // namespace tolvane
