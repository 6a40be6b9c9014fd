#pragma once
// The narration's connection to the project database. Every operation on the
// speakers, audio clips and paragraph rows takes one, and only open_audio_db
// makes one, so that their tables are up to date before any statement on
// them runs.
// Safe from any thread; a connection belongs to the thread that opened it.

#include <string_view>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"

namespace tolvane::audio {

class AudioDb : public sqlite::Connection {
private:
    explicit AudioDb(sqlite::Connection connection) : sqlite::Connection(std::move(connection)) {}
    friend Result<AudioDb> open_audio_db(std::string_view project_id);
};

// Opens the project's database as project::open_project_db does, with the
// narration's tables brought up to date as well.
// Errors: those of project::open_project_db.
Result<AudioDb> open_audio_db(std::string_view project_id);

}  // namespace tolvane::audio
