#pragma once
// Shortens file-system paths before they go into log events, so that log lines
// do not carry the user's home folder and name. Pure text work; never fails.

#include <filesystem>
#include <string>

namespace tolvane::infra::telemetry {

// "./src/..." from the last "/src/" when the text holds one; otherwise a
// leading "/Users/<name>/" or "/home/<name>/" becomes "~/"; anything else is
// returned unchanged. Byte-wise and case-sensitive; the name is not examined.
std::string scrub_path(const std::filesystem::path& path);

}  // namespace tolvane::infra::telemetry
