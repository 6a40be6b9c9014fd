#include "project/metadata_templates.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "infra/clock.hpp"
#include "infra/sqlite.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

struct DefaultField {
    std::string_view name;
    std::string_view type;  // "string", "number" or "list"
    std::optional<std::string_view> default_value;
};

struct DefaultTemplate {
    std::string_view name;
    std::string_view description;
    std::span<const DefaultField> fields;
};

constexpr std::array CHARACTER_FIELDS = {
    DefaultField{"name", "string", std::nullopt},
    DefaultField{"age", "number", std::nullopt},
    DefaultField{"skills", "list", "[]"},
    DefaultField{"items", "list", "[]"},
    DefaultField{"description", "string", std::nullopt},
};
constexpr std::array LOCATION_FIELDS = {
    DefaultField{"name", "string", std::nullopt},
    DefaultField{"type", "string", "city"},
    DefaultField{"connected_to", "list", "[]"},
    DefaultField{"description", "string", std::nullopt},
};
constexpr std::array ITEM_FIELDS = {
    DefaultField{"name", "string", std::nullopt},
    DefaultField{"type", "string", "misc"},
    DefaultField{"quantity", "number", "1"},
    DefaultField{"description", "string", std::nullopt},
};
constexpr std::array EVENT_FIELDS = {
    DefaultField{"name", "string", std::nullopt},
    DefaultField{"date", "string", std::nullopt},
    DefaultField{"participants", "list", "[]"},
    DefaultField{"description", "string", std::nullopt},
};

constexpr std::array DEFAULT_TEMPLATES = {
    DefaultTemplate{"Character", "Template for character files", CHARACTER_FIELDS},
    DefaultTemplate{"Location", "Template for location/setting files", LOCATION_FIELDS},
    DefaultTemplate{"Item", "Template for item/object files", ITEM_FIELDS},
    DefaultTemplate{"Event", "Template for event/scene files", EVENT_FIELDS},
};

std::string now_text() {
    return rfc3339_utc(system_clock().now());
}

}  // namespace

Result<void> seed_default_templates(std::string_view project_id) {
    // Each insert commits on its own, so a failure keeps what came before it.
    auto db = TRY(open_project_db(project_id));
    for (const DefaultTemplate& entry : DEFAULT_TEMPLATES) {
        const std::string template_id = uuid_v4();
        const std::string created_at = now_text();
        TRY(db.execute(
            "INSERT INTO metadata_templates (id, project_id, name, description, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            template_id, project_id, entry.name, entry.description, created_at, created_at));
        std::int32_t sort_order = 0;
        for (const DefaultField& field : entry.fields) {
            TRY(db.execute(
                "INSERT INTO template_fields (id, template_id, field_name, field_type, "
                "default_value, sort_order, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                uuid_v4(), template_id, field.name, field.type, field.default_value, sort_order++,
                now_text()));
        }
    }
    return {};
}

}  // namespace tolvane::project
