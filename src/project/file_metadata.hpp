#pragma once
// Per-document metadata: the template a document follows and its typed field
// values, in the project database's file_metadata row (one per project and
// path) and metadata_fields rows (one per field name). The same row carries
// the chapter columns (chapters.hpp) and the handle is one reserved field
// (file_handles.hpp); these operations give neither special treatment.
//
// Commands, all on the sentence road: the dispatcher hands an error to
// app_error_to_ipc. Paths are stored exactly as given, never normalised.
// Errors: NotFound from open_project_db when the project has no database
// (nothing is created); DatabaseError with SQLite's message for any failing
// statement, a template id that names no template included.
// Threads: any; every call opens its own connection. No call uses a
// transaction: each statement commits on its own.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/json/options.hpp"
#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "project/field_type.hpp"

namespace tolvane::project {

//  Represents metadata associated with a file
struct FileMetadata {
    std::string file_path;
    std::string project_id;
    std::optional<std::string> template_id;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(FileMetadata, (),
                      (file_path, project_id, template_id, created_at, updated_at))

constexpr auto json_record(std::type_identity<FileMetadata>) {
    return json::record({}, json::field("template_id", json::Flag::SkipIfAbsent));
}

//  Represents a single metadata field value for a file
struct MetadataField {
    std::string id;
    std::string project_id;
    std::string file_path;
    std::string field_name;
    FieldType field_type = FieldType::String;
    std::optional<std::string> value_text;
    std::optional<double> value_number;
    std::optional<std::string> value_json;  // JSON text, kept as a string
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(MetadataField, (),
                      (id, project_id, file_path, field_name, field_type, value_text, value_number,
                       value_json, created_at, updated_at))

constexpr auto json_record(std::type_identity<MetadataField>) {
    using json::Flag;
    return json::record({}, json::field("value_text", Flag::SkipIfAbsent),
                        json::field("value_number", Flag::SkipIfAbsent),
                        json::field("value_json", Flag::SkipIfAbsent));
}

//  Complete file metadata with all field values
struct FileMetadataWithFields {
    FileMetadata metadata;
    std::vector<MetadataField> fields;
};
BOOST_DESCRIBE_STRUCT(FileMetadataWithFields, (), (metadata, fields))

// The document's row with its fields by field_name in byte order, or nullopt
// when it has no row. A stored field_type that is no type fails the whole read.
Result<std::optional<FileMetadataWithFields>> get_file_metadata(std::string_view project_id,
                                                                std::string_view file_path);

// Creates the row or sets its template in place: created_at, the chapter
// columns and the field rows (the handle among them) of an existing row stay.
// The answer carries this call's time in both timestamps.
Result<FileMetadata> save_file_metadata(std::string_view project_id, std::string_view file_path,
                                        std::optional<std::string> template_id,
                                        const Clock& clock = system_clock());

// Creates the document's row when missing (no template), then updates the
// field of that name (id and created_at kept; a value not given is cleared)
// or inserts it. Neither the template nor the value columns are checked
// against the type. The answer carries this call's time in both timestamps.
Result<MetadataField> save_metadata_field(std::string_view project_id, std::string_view file_path,
                                          std::string_view field_name, FieldType field_type,
                                          std::optional<std::string> value_text,
                                          std::optional<double> value_number,
                                          std::optional<std::string> value_json,
                                          const Clock& clock = system_clock());

// Deletes the row and, by cascade, every field (the handle too). None is success.
Result<void> delete_file_metadata(std::string_view project_id, std::string_view file_path);

// Deletes the fields of that name; the document's row stays. None is success.
Result<void> delete_metadata_field(std::string_view project_id, std::string_view file_path,
                                   std::string_view field_name);

// For the other writers of the table (handles, chapters): creates the
// document's row with no template and `timestamp` as both times unless it
// exists. Fails with SQLite's error.
sqlite::SqlResult<void> ensure_file_metadata_row(sqlite::Connection& db,
                                                 std::string_view project_id,
                                                 std::string_view file_path,
                                                 std::string_view timestamp);

}  // namespace tolvane::project
