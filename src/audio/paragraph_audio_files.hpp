#pragma once
// Where a paragraph's narration lives on disk. The final file is named by its
// row's id, never by the paragraph id alone: a duplicated document carries
// the same paragraph ids, and its narration must not land on (or remove) the
// original's. The engine's raw output sits beside it under the raw name.
// Every path is formed with paths::project_audio_file_path, so a stored name
// never reaches outside the project's audio folder.
//
// Errors: removal reports the operating system's error; the reads treat a
// failed query as no rows. Threads: any; the connection is the caller's.

#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "infra/io_error.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::audio {

// "<row id>.wav".
std::string narration_file_name(std::string_view row_id);

// Every ".wav" in the name becomes ".raw.wav": "a.wav" -> "a.raw.wav".
std::string raw_audio_file_name(std::string_view final_name);

// The non-null audio names of the rows a query with bound keys returns.
template <class... Keys>
std::vector<std::string> audio_names(sqlite::Connection& db, std::string_view sql,
                                     const Keys&... keys) {
    std::vector<std::string> names;
    auto statement = db.prepare(sql);
    if (!statement || !statement->bind_all(keys...)) return names;
    for (auto step = statement->step(); step && *step == sqlite::Step::Row;
         step = statement->step()) {
        if (auto name = statement->column_optional_text(0)) names.push_back(std::move(*name));
    }
    return names;
}

// The files the given names resolve to in the project's audio folder.
std::set<std::filesystem::path> audio_paths(std::string_view project_id,
                                            const std::vector<std::string>& names);

// Removes a file that must exist: one already gone counts as a failure.
std::expected<void, IoError> remove_existing_file(const std::filesystem::path& path);

// Removes the final file of `name` and its raw intermediate, ignoring failures,
// unless the final file is one of `in_use` (another row still names it).
void remove_narration_files(std::string_view project_id, std::string_view name,
                            const std::set<std::filesystem::path>& in_use);

}  // namespace tolvane::audio
