#include "promptkit/style_bible_store.hpp"

#include <string>

#include "infra/json/codec.hpp"
#include "infra/log.hpp"
#include "infra/sqlite_row_reader.hpp"
#include "infra/time_format.hpp"

namespace tolvane::promptkit {

Result<std::optional<StyleBible>> load_style_bible(sqlite::Connection& db,
                                                   std::string_view project_id) {
    std::string text;
    {
        auto select =
            TRY(db.prepare("SELECT json FROM promptkit_style_bible WHERE project_id = ?1"));
        TRY(select.bind(1, project_id));
        if (TRY(select.step()) == sqlite::Step::Done) return std::nullopt;
        text = TRY(sqlite::RowReader(select, sqlite::RefusalWording::ByIndex).text());
    }
    auto style = json::from_text<StyleBible>(text);
    if (!style) {
        log::write(log::Level::Warn, "promptkit",
                   "style bible did not deserialize \u2014 treating the project as having none",
                   {{"project_id", project_id}, {"error", style.error().display()}});
        return std::nullopt;
    }
    return std::move(*style);
}

Result<void> save_style_bible(sqlite::Connection& db, std::string_view project_id,
                              const StyleBible& style, const Clock& clock) {
    TRY(db.execute(
        "INSERT INTO promptkit_style_bible (project_id, json, updated_at) VALUES (?1, ?2, ?3) ON "
        "CONFLICT(project_id) DO UPDATE SET json = excluded.json, updated_at = "
        "excluded.updated_at",
        project_id, json::to_text(style), rfc3339_utc(clock.now())));
    return {};
}

}  // namespace tolvane::promptkit
