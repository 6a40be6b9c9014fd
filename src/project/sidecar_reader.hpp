#pragma once
// Reading a TipTap sidecar. A sidecar is absent, exactly as if there were no
// file, when it cannot be read as UTF-8 text, holds only trimmable characters
// (white space and byte-order marks), or does not parse as one JSON value.
// Any JSON value counts as present, a non-document one too.
//
// Never fails; a blank or unparseable file is logged at WARN. Any thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane::project::tiptap {

// The file's whole content, unchanged, or nullopt when the sidecar is absent.
std::optional<std::string> read_sidecar(const std::filesystem::path& path);

// Why a sidecar holding `text` would read as absent ("it is blank", "it begins
// with a byte-order mark", or the JSON reader's error), or nullopt when it
// would read as present. A save checks with it so that it never stores what
// reads back as no sidecar.
std::optional<std::string> absent_sidecar_reason(std::string_view text);

}  // namespace tolvane::project::tiptap
