/*
 * Runs one query on the project's database and collects the paragraph ids it yields. A row counts
 * as soon as one of its three narration columns is set; an empty list means no row of the document
 * does.
 */
#include "mcp_socket/stranded_narration.hpp"

#include "infra/sqlite.hpp"
#include "project/project_db.hpp"

namespace tolvane::mcp_socket {

Result<std::vector<std::string>> stranded_paragraph_ids(std::string_view project_id,
                                                        std::string_view file_path) {
    auto db = TRY(project::open_project_db(project_id));
    auto statement = TRY(db.prepare(
        "SELECT paragraph_id FROM paragraph_audio WHERE project_id = ?1 AND file_path = ?2 AND "
        "(audio_file_path IS NOT NULL OR override_text IS NOT NULL OR pause_after_secs IS NOT "
        "NULL) ORDER BY sort_order, created_at"));
    TRY(statement.bind_all(project_id, file_path));
    std::vector<std::string> ids;
    for (;;) {
        // A failed step returns its error at once, so a partly read list is never taken for the
        // full one.
        const sqlite::Step step = TRY(statement.step());
        if (step != sqlite::Step::Row) break;
        ids.push_back(statement.column_text(0));
    }
    return ids;
}

}  // namespace tolvane::mcp_socket
