/*
 * Stores metadata templates and their fields in a project's database and reads them back, filling
 * a project that has none with four built-in templates. The public functions open a connection of
 * their own for each call; only the seeding overload works on one the caller holds. A template row
 * goes in before its fields, which carry its id. The first failing step ends a call through TRY
 * and its error goes to the caller.
 */
#include "project/metadata_templates.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "infra/clock.hpp"
#include "infra/sqlite.hpp"
#include "infra/time_format.hpp"
#include "infra/uuid.hpp"
#include "project/project_db.hpp"

namespace tolvane::project {

namespace {

// One built-in field. The views point at string literals, so nothing here owns or frees text.
struct DefaultField {
    std::string_view name;
    // Written to the table as it stands. select_fields turns it back with field_type_from_column,
    // so a word that function refuses would make the whole template's fields unreadable.
    std::string_view type;  // "string", "number" or "list"
    // Text whatever the type is: "1" for a number, "[]" for an empty list.
    std::optional<std::string_view> default_value;
};

// The span lets field arrays of different lengths sit in one table; it borrows them, so they must
// be constants that outlive it.
struct DefaultTemplate {
    std::string_view name;
    std::string_view description;
    std::span<const DefaultField> fields;
};

// The position in the array becomes the stored sort_order: name gets 0, age 1, and so on to
// description with 4. Moving a line changes the order in newly seeded projects only.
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

// This order only decides which rows are inserted first; a listing sorts by name and gives
// Character, Event, Item, Location.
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
    auto db = TRY(open_project_db(project_id));
    return seed_default_templates(db, project_id);
}

// Does not look for templates that are already there: the caller decides whether seeding is due,
// as get_templates does by listing first.
Result<void> seed_default_templates(sqlite::Connection& db, std::string_view project_id) {
    // Each insert commits on its own, so a failure keeps what came before it.
    for (const DefaultTemplate& entry : DEFAULT_TEMPLATES) {
        // Made here rather than inside the insert because the field rows below need the same id.
        const std::string template_id = uuid_v4();
        const std::string created_at = now_text();
        TRY(db.execute(
            "INSERT INTO metadata_templates (id, project_id, name, description, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
            template_id, project_id, entry.name, entry.description, created_at, created_at));
        // Starts again at 0 for each template, since orders are compared only within one template.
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

namespace {

// Ends in a space so that a WHERE clause can be appended directly. template_from_row reads these
// columns by position, so a change here must be made there too.
constexpr std::string_view TEMPLATE_COLUMNS =
    "SELECT id, project_id, name, description, created_at, updated_at FROM metadata_templates ";

// The statement must be standing on a row, that is, its last step answered Row.
MetadataTemplate template_from_row(const sqlite::Statement& row) {
    return MetadataTemplate{.id = row.column_text(0),
                            .project_id = row.column_text(1),
                            .name = row.column_text(2),
                            .description = row.column_optional_text(3),
                            .created_at = row.column_text(4),
                            .updated_at = row.column_text(5)};
}

Result<std::vector<MetadataTemplate>> select_templates(sqlite::Connection& db,
                                                       std::string_view project_id) {
    sqlite::Statement select =
        TRY(db.prepare(std::string(TEMPLATE_COLUMNS) + "WHERE project_id = ?1 ORDER BY name ASC"));
    TRY(select.bind(1, project_id));
    std::vector<MetadataTemplate> templates;
    while (TRY(select.step()) == sqlite::Step::Row) templates.push_back(template_from_row(select));
    return templates;
}

// Filters by template id alone, so an unknown id gives an empty list, not an error. Fields with
// equal sort_order come in order of their names, which keeps the result stable.
Result<std::vector<TemplateField>> select_fields(std::string_view project_id,
                                                 std::string_view template_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    sqlite::Statement select = TRY(db.prepare(
        "SELECT id, template_id, field_name, field_type, default_value, sort_order, created_at "
        "FROM template_fields WHERE template_id = ?1 ORDER BY sort_order ASC, field_name ASC"));
    TRY(select.bind(1, template_id));
    std::vector<TemplateField> fields;
    while (TRY(select.step()) == sqlite::Step::Row) {
        // Fallible parts come first: leaving an aggregate half-built would leak it.
        const FieldType field_type = TRY(field_type_from_column(select.column_text(3), 3));
        fields.push_back(
            TemplateField{.id = select.column_text(0),
                          .template_id = select.column_text(1),
                          .field_name = select.column_text(2),
                          .field_type = field_type,
                          .default_value = select.column_optional_text(4),
                          // Only 32-bit orders are ever written.
                          .sort_order = static_cast<std::int32_t>(select.column_int64(5)),
                          .created_at = select.column_text(6)});
    }
    return fields;
}

}  // namespace

// An empty listing is what triggers seeding, so a project whose last template was deleted gets the
// built-in ones again at its next listing.
Result<std::vector<MetadataTemplate>> get_templates(std::string_view project_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    std::vector<MetadataTemplate> templates = TRY(select_templates(db, project_id));
    if (!templates.empty()) return templates;
    // Not atomic with the check: two listings at once could both seed.
    TRY(seed_default_templates(project_id));
    // The seeding wrote through a connection of its own. Its inserts are committed by now, and
    // this fresh statement starts a new read that sees them.
    return select_templates(db, project_id);
}

Result<MetadataTemplate> create_template(std::string_view project_id, std::string_view name,
                                         std::optional<std::string> description,
                                         const Clock& clock) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    MetadataTemplate created{.id = uuid_v4(),
                             .project_id = std::string(project_id),
                             .name = std::string(name),
                             .description = std::move(description),
                             .created_at = rfc3339_utc(clock.now()),
                             .updated_at = {}};
    // Copied rather than read from the clock again, so a new template has equal times.
    created.updated_at = created.created_at;
    TRY(
        db.execute("INSERT INTO metadata_templates (id, project_id, name, description, created_at, "
                   "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                   created.id, created.project_id, created.name, created.description,
                   created.created_at, created.updated_at));
    return created;
}

// An id that matches nothing, or belongs to another project, deletes no row and still succeeds.
Result<void> delete_template(std::string_view project_id, std::string_view template_id) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    // The foreign keys remove the fields and clear the documents' links.
    TRY(db.execute("DELETE FROM metadata_templates WHERE id = ?1 AND project_id = ?2", template_id,
                   project_id));
    return {};
}

// A given sort_order is stored unchanged, even when another field of the template already has it.
Result<TemplateField> add_template_field(std::string_view project_id, std::string_view template_id,
                                         std::string_view field_name, FieldType field_type,
                                         std::optional<std::string> default_value,
                                         std::optional<std::int32_t> sort_order,
                                         const Clock& clock) {
    sqlite::Connection db = TRY(open_project_db(project_id));
    TemplateField field{.id = uuid_v4(),
                        .template_id = std::string(template_id),
                        .field_name = std::string(field_name),
                        .field_type = field_type,
                        .default_value = std::move(default_value),
                        .sort_order = 0,
                        .created_at = rfc3339_utc(clock.now())};
    if (sort_order) {
        field.sort_order = *sort_order;
    } else {
        // Without a given order the field goes last. With orders 0 to 4 stored, MAX is 4 and the
        // answer 5; with no fields MAX is NULL, COALESCE makes it -1 and the answer is 0. Gaps are
        // not filled: orders 0 and 10 give 11.
        sqlite::Statement last =
            TRY(db.prepare("SELECT COALESCE(MAX(sort_order), -1) + 1 FROM template_fields WHERE "
                           "template_id = ?1"));
        TRY(last.bind(1, template_id));
        // An aggregate without GROUP BY yields exactly one row, so only failure needs checking
        // here, not Done.
        TRY(last.step());
        field.sort_order = static_cast<std::int32_t>(last.column_int64(0));
    }
    TRY(db.execute(
        "INSERT INTO template_fields (id, template_id, field_name, field_type, default_value, "
        "sort_order, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        field.id, field.template_id, field.field_name, field_type_word(field.field_type),
        field.default_value, field.sort_order, field.created_at));
    return field;
}

// Works in two steps: the template is looked up by id and project together, then its fields by
// template id. The first lookup is what ties the fields to this project, so it has to come first.
// A template without fields is answered with an empty list.
Result<TemplateWithFields> get_template_with_fields(std::string_view project_id,
                                                    std::string_view template_id) {
    // Declared outside the block so that it outlives the statement and connection, which close at
    // the block's end before select_fields opens its own.
    MetadataTemplate found;
    {
        sqlite::Connection db = TRY(open_project_db(project_id));
        sqlite::Statement select =
            TRY(db.prepare(std::string(TEMPLATE_COLUMNS) + "WHERE id = ?1 AND project_id = ?2"));
        TRY(select.bind_all(template_id, project_id));
        // Done on the first step means that no template has this id in this project.
        if (TRY(select.step()) == sqlite::Step::Done) {
            return std::unexpected(AppError::no_rows());
        }
        found = template_from_row(select);
    }
    std::vector<TemplateField> fields = TRY(select_fields(project_id, template_id));
    return TemplateWithFields{.template_ = std::move(found), .fields = std::move(fields)};
}

}  // namespace tolvane::project
