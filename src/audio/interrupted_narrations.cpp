/*
 * Moves a project's rows still marked rendering to stale or pending in one UPDATE and answers how
 * many it changed.
 */
#include "audio/interrupted_narrations.hpp"

#include <string>

#include "infra/time_format.hpp"

namespace tolvane::audio {

Result<std::int64_t> sweep_interrupted_narrations(AudioDb& db, std::string_view project_id,
                                                  std::chrono::system_clock::time_point started_at,
                                                  const Clock& clock) {
    // julianday compares the stamps as times, not as text; a row stamped exactly at started_at
    // stays.
    TRY(db.execute(
        "UPDATE paragraph_audio SET status = CASE WHEN audio_file_path IS NULL THEN 'pending' "
        "ELSE 'stale' END, error_message = NULL, updated_at = ?3 WHERE project_id = ?1 AND "
        "status = 'rendering' AND julianday(updated_at) < julianday(?2)",
        project_id, rfc3339_utc(started_at), rfc3339_utc(clock.now())));
    return db.changes();
}

}  // namespace tolvane::audio
