#pragma once
// A failure met while walking a directory tree: an I/O error on a known path,
// an I/O error without a path, or a symbolic-link loop.

#include <filesystem>
#include <optional>
#include <string>

#include "infra/io_error.hpp"

namespace tolvane {

class WalkError {
public:
    static WalkError io(std::optional<std::filesystem::path> path, IoError error);
    static WalkError loop(std::filesystem::path child, std::filesystem::path ancestor);

    // "IO error for operation on {path}: {io message}", the io message alone
    // when no path is known, or "File system loop found: {child} points to an
    // ancestor {ancestor}".
    std::string display() const;
    std::string debug() const;

    const std::optional<IoError>& io_error() const { return m_io; }
    const std::optional<std::filesystem::path>& path() const { return m_path; }

private:
    WalkError() = default;

    std::optional<std::filesystem::path> m_path;
    std::optional<IoError> m_io;
    std::optional<std::filesystem::path> m_ancestor;
};

}  // namespace tolvane
