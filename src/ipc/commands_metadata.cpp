// Signatures of the metadata commands.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ipc/command_catalogue.hpp"
#include "ipc/command_describe.hpp"
#include "project/field_type.hpp"
#include "project/file_handles.hpp"
#include "project/file_metadata.hpp"
#include "project/file_references.hpp"
#include "project/metadata_templates.hpp"
#include "project/reference_scan.hpp"

namespace tolvane::ipc {
namespace {

// Each array names the arguments of one entry in LINES. describe() pairs name i with the i-th type
// after the result, purely by index, so the array needs exactly as many names as the signature has
// argument types: a shorter one makes describe() read past the end of the span, and surplus names
// never reach the descriptor. The arrays sit at namespace scope because the entries hold only
// views of them, and a constexpr view must point to static storage.
constexpr Argument create_template_args[] = {{"project_id"}, {"name"}, {"description"}};
constexpr Argument get_templates_args[] = {{"project_id"}};
constexpr Argument get_template_with_fields_args[] = {{"project_id"}, {"template_id"}};
// Six names for six types: index 3 pairs field_type with FieldType, and indexes 4 and 5 are the
// optional default_value and sort_order. A name inserted in the middle shifts every later pairing,
// so the signature has to change at the same place.
constexpr Argument add_template_field_args[] = {{"project_id"}, {"template_id"},   {"field_name"},
                                                {"field_type"}, {"default_value"}, {"sort_order"}};
constexpr Argument delete_template_args[] = {{"project_id"}, {"template_id"}};
// template_id is optional in this signature, unlike in the template commands above, so metadata
// can be saved for a file without naming a template.
constexpr Argument save_file_metadata_args[] = {{"project_id"}, {"file_path"}, {"template_id"}};
// The result is an optional inside Fallible, so null is a successful answer and distinct from an
// error text.
constexpr Argument get_file_metadata_args[] = {{"project_id"}, {"file_path"}};
// The three value arguments are optional independently of each other; the signature does not
// require that exactly one is set or that it agrees with field_type. value_text and value_json are
// both optional strings, so only their order here tells them apart.
constexpr Argument save_metadata_field_args[] = {{"project_id"}, {"file_path"},  {"field_name"},
                                                 {"field_type"}, {"value_text"}, {"value_number"},
                                                 {"value_json"}};
constexpr Argument delete_metadata_field_args[] = {{"project_id"}, {"file_path"}, {"field_name"}};
constexpr Argument delete_file_metadata_args[] = {{"project_id"}, {"file_path"}};
// reference_type is a plain string, not an enumeration like field_type, so the signature does not
// limit its values. Only context may be null.
constexpr Argument save_file_reference_args[] = {
    {"project_id"}, {"source_file"}, {"target_file"}, {"reference_type"}, {"context"}};
constexpr Argument get_file_references_args[] = {{"project_id"}, {"file_path"}};
// Holds the same names as the array above but belongs to another entry, so an argument added to
// one command does not leak into the other.
constexpr Argument delete_file_references_args[] = {{"project_id"}, {"file_path"}};
// The command returns Fallible<bool>: false is an answer, and a failed check arrives as error text
// instead, so callers must not treat the two alike.
constexpr Argument has_incoming_references_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument get_file_handle_args[] = {{"project_id"}, {"file_path"}};
// The handle comes third here but second in validate_handle_unique_args. All of these arguments
// are strings, so a wrong order passes the compiler and shows up only as wrongly labelled
// arguments.
constexpr Argument save_file_handle_args[] = {{"project_id"}, {"file_path"}, {"handle"}};
constexpr Argument delete_file_handle_args[] = {{"project_id"}, {"file_path"}};
constexpr Argument get_all_project_handles_args[] = {{"project_id"}};
// current_file_path is a required string, so a caller has to send a value even when checking a
// handle for a file that has none yet.
constexpr Argument validate_handle_unique_args[] = {
    {"project_id"}, {"handle"}, {"current_file_path"}};
constexpr Argument scan_file_references_args[] = {{"project_id"}, {"file_path"}, {"content"}};

// The 20 entries fill positions 52 to 71. The last member of each points to the describe()
// instantiation for its signature, with the result form first and then the argument types. Entries
// with equal signatures share one instantiation: 56, 61, 64 and 68 all use Fallible<Unit> with two
// strings. The documentation texts are data that describe() copies into the descriptors, so
// editing one changes the catalogue's output.
constexpr CommandLine LINES[] = {
    {52, "create_template", Mode::Sync, "project store", " Create a new metadata template",
     std::span<const Argument>(create_template_args),
     &describe<Fallible<tolvane::project::MetadataTemplate>, std::string, std::string,
               std::optional<std::string>>},
    {53, "get_templates", Mode::Sync, "project store",
     " Get all templates for a project Auto-seeds templates if none exist",
     std::span<const Argument>(get_templates_args),
     &describe<Fallible<std::vector<tolvane::project::MetadataTemplate>>, std::string>},
    {54, "get_template_with_fields", Mode::Sync, "project store",
     " Get a template with all its fields",
     std::span<const Argument>(get_template_with_fields_args),
     &describe<Fallible<tolvane::project::TemplateWithFields>, std::string, std::string>},
    {55, "add_template_field", Mode::Sync, "project store", " Add a field to a template",
     std::span<const Argument>(add_template_field_args),
     &describe<Fallible<tolvane::project::TemplateField>, std::string, std::string, std::string,
               tolvane::project::FieldType, std::optional<std::string>,
               std::optional<std::int32_t>>},
    {56, "delete_template", Mode::Sync, "project store", " Delete a template and all its fields",
     std::span<const Argument>(delete_template_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {57, "save_file_metadata", Mode::Sync, "project store", " Create or update file metadata entry",
     std::span<const Argument>(save_file_metadata_args),
     &describe<Fallible<tolvane::project::FileMetadata>, std::string, std::string,
               std::optional<std::string>>},
    {58, "get_file_metadata", Mode::Sync, "project store",
     " Get file metadata with all field values", std::span<const Argument>(get_file_metadata_args),
     &describe<Fallible<std::optional<tolvane::project::FileMetadataWithFields>>, std::string,
               std::string>},
    {59, "save_metadata_field", Mode::Sync, "project store",
     " Save or update a metadata field value", std::span<const Argument>(save_metadata_field_args),
     &describe<Fallible<tolvane::project::MetadataField>, std::string, std::string, std::string,
               tolvane::project::FieldType, std::optional<std::string>, std::optional<double>,
               std::optional<std::string>>},
    {60, "delete_metadata_field", Mode::Sync, "project store", " Delete a metadata field",
     std::span<const Argument>(delete_metadata_field_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
    {61, "delete_file_metadata", Mode::Sync, "project store", " Delete all metadata for a file",
     std::span<const Argument>(delete_file_metadata_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {62, "save_file_reference", Mode::Sync, "project store", " Save a file reference",
     std::span<const Argument>(save_file_reference_args),
     &describe<Fallible<tolvane::project::FileReference>, std::string, std::string, std::string,
               std::string, std::optional<std::string>>},
    {63, "get_file_references", Mode::Sync, "project store",
     " Get all references for a file (both incoming and outgoing)",
     std::span<const Argument>(get_file_references_args),
     &describe<Fallible<tolvane::project::FileBidirectionalReferences>, std::string, std::string>},
    {64, "delete_file_references", Mode::Sync, "project store",
     " Delete all references for a specific file",
     std::span<const Argument>(delete_file_references_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {65, "has_incoming_references", Mode::Sync, "project store",
     " Check if a file has incoming references (used for delete validation)",
     std::span<const Argument>(has_incoming_references_args),
     &describe<Fallible<bool>, std::string, std::string>},
    {66, "get_file_handle", Mode::Sync, "project store", " Get the handle for a specific file",
     std::span<const Argument>(get_file_handle_args),
     &describe<Fallible<std::optional<std::string>>, std::string, std::string>},
    {67, "save_file_handle", Mode::Sync, "project store", " Save or update the handle for a file",
     std::span<const Argument>(save_file_handle_args),
     &describe<Fallible<Unit>, std::string, std::string, std::string>},
    {68, "delete_file_handle", Mode::Sync, "project store", " Delete the handle for a file",
     std::span<const Argument>(delete_file_handle_args),
     &describe<Fallible<Unit>, std::string, std::string>},
    {69, "get_all_project_handles", Mode::Sync, "project store",
     " Get all handles in the project with their file paths",
     std::span<const Argument>(get_all_project_handles_args),
     &describe<Fallible<std::vector<tolvane::project::HandleInfo>>, std::string>},
    {70, "validate_handle_unique", Mode::Sync, "project store",
     " Validate if a handle is unique (case-insensitive)",
     std::span<const Argument>(validate_handle_unique_args),
     &describe<Fallible<bool>, std::string, std::string, std::string>},
    {71, "scan_file_references", Mode::Sync, "project store",
     " Scan file content and update references in database This should be called whenever a file "
     "is saved",
     std::span<const Argument>(scan_file_references_args),
     &describe<Fallible<std::vector<tolvane::project::ParsedReference>>, std::string, std::string,
               std::string>},
};

}  // namespace

// A shared describe() instantiation knows only types, so it has to be called with the very entry
// that holds it; CommandTable::describe does this by passing each command to its own function
// pointer. Name, mode, documentation and argument names are then read from that entry.
std::span<const CommandLine> metadata_commands() {
    return LINES;
}

}  // namespace tolvane::ipc
