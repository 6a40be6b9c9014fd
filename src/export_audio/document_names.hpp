#pragma once
// The names a project-relative document path gives the audio export: its
// file name and the file stem that stands in for a missing chapter title.
// Paths use "/" between components. Pure; any thread.

#include <optional>
#include <string>
#include <string_view>

namespace tolvane::export_::audio {

// The last component ("Part One/chapter-1.md" gives "chapter-1.md"); none when
// the path has none (empty, or ending in "..").
std::optional<std::string> document_file_name(std::string_view file_path);

// The last component without its final extension ("scene.final.md" gives
// "scene.final"; a leading dot starts no extension); none as above.
std::optional<std::string> document_file_stem(std::string_view file_path);

}  // namespace tolvane::export_::audio
