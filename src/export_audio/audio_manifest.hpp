#pragma once
// The audio export manifest: every document of a project that has narration
// rows, in chapter order (a missing order counts as 0, ties by file path in
// byte order), with all its rows as tracks, whatever their status, and the
// totals. Whether the audio files exist is not looked at.
//
// Errors: NotFound from open_audio_db when the project has no database;
// DatabaseError with SQLite's text, or the row reader's, when a statement
// fails or a stored value has another type. Reads only.
// Threads: any; one connection of its own.

#include <string_view>
#include <vector>

#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_::audio {

Result<std::vector<ExportableFile>> get_export_audio_manifest(std::string_view project_id);

}  // namespace tolvane::export_::audio
