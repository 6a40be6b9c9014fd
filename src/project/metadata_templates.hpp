#pragma once
// Metadata templates: named, ordered lists of typed fields that describe one
// kind of entity file (a character, a location, ...), kept in the project
// database's metadata_templates and template_fields tables.
//
// Commands, all on the sentence road: the dispatcher hands an error to
// app_error_to_ipc. Errors: NotFound from open_project_db when the project has
// no database (nothing is created); DatabaseError with SQLite's message for
// every failing statement, a field added to a template id that names no
// template included.
// Threads: any thread; each call opens its own connection.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/json/options.hpp"
#include "infra/result.hpp"
#include "project/field_type.hpp"

namespace tolvane::sqlite {
class Connection;
}

namespace tolvane::project {

//  Metadata template (e.g., "Character", "Location")
struct MetadataTemplate {
    std::string id;
    std::string project_id;
    std::string name;
    std::optional<std::string> description;
    std::string created_at;
    std::string updated_at;  // stays the creation time: nothing edits a template
};
BOOST_DESCRIBE_STRUCT(MetadataTemplate, (),
                      (id, project_id, name, description, created_at, updated_at))

constexpr auto json_record(std::type_identity<MetadataTemplate>) {
    return json::record({}, json::field("description", json::Flag::SkipIfAbsent));
}

//  Represents a field definition in a template
struct TemplateField {
    std::string id;
    std::string template_id;
    std::string field_name;
    FieldType field_type = FieldType::String;
    // As text: a list's JSON array ("[]"), a number's decimal text ("1").
    std::optional<std::string> default_value;
    std::int32_t sort_order = 0;
    std::string created_at;
};
BOOST_DESCRIBE_STRUCT(TemplateField, (),
                      (id, template_id, field_name, field_type, default_value, sort_order,
                       created_at))

constexpr auto json_record(std::type_identity<TemplateField>) {
    return json::record({}, json::field("default_value", json::Flag::SkipIfAbsent));
}

//  A template with its field definitions, by sort order and then name
struct TemplateWithFields {
    MetadataTemplate template_;  // "template" on the wire
    std::vector<TemplateField> fields;
};
BOOST_DESCRIBE_STRUCT(TemplateWithFields, (), (template_, fields))

constexpr auto json_record(std::type_identity<TemplateWithFields>) {
    return json::record({}, json::field("template_", "template"));
}

// The project's templates by name in byte order. A project without any gets
// the four defaults first (seeding errors are returned as they are).
Result<std::vector<MetadataTemplate>> get_templates(std::string_view project_id);

Result<MetadataTemplate> create_template(std::string_view project_id, std::string_view name,
                                         std::optional<std::string> description,
                                         const Clock& clock = system_clock());

// Deletes the template of this id and project with its fields; documents
// that followed it keep their values and lose the link. None is success.
Result<void> delete_template(std::string_view project_id, std::string_view template_id);

// Without a sort order the field goes after the template's last one (0 for
// the first); a given one is used as it is, negative or taken. The project
// id only picks the database: the template may belong to another project.
Result<TemplateField> add_template_field(std::string_view project_id, std::string_view template_id,
                                         std::string_view field_name, FieldType field_type,
                                         std::optional<std::string> default_value,
                                         std::optional<std::int32_t> sort_order,
                                         const Clock& clock = system_clock());

// DatabaseError "Query returned no rows" when the project has no template of
// that id; a stored field type that is no type fails the read.
Result<TemplateWithFields> get_template_with_fields(std::string_view project_id,
                                                    std::string_view template_id);

// Creates the four default templates (Character, Location, Item, Event) with
// their fields, in that order. Not a command: project creation calls it.
// Errors: those of open_project_db; DatabaseError when an insert fails. The
// first failure ends the seeding, and what was created before it stays.
Result<void> seed_default_templates(std::string_view project_id);
// The same on a connection the caller has (a create's, before its project has a record).
Result<void> seed_default_templates(sqlite::Connection& db, std::string_view project_id);

}  // namespace tolvane::project
