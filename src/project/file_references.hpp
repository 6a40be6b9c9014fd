#pragma once
// References between documents: rows of file_references from a source
// document to what it mentions (for scanned rows the mention text without
// "@", kept as written, so a mention by handle and one by path are two
// targets). The scan of a saved document rewrites its outgoing rows.
//
// Commands, all on the sentence road: the dispatcher hands an error to
// app_error_to_ipc. Errors: NotFound from open_project_db; DatabaseError with
// SQLite's message. No call uses a transaction: what a failed scan wrote
// before its failure stays.
// Threads: any; each call opens its own connection.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/clock.hpp"
#include "infra/json/options.hpp"
#include "infra/result.hpp"
#include "project/reference_scan.hpp"

namespace tolvane::project {

// A reference from one file to another.
struct FileReference {
    std::string id;
    std::string project_id;
    std::string source_file;
    std::string target_file;
    std::string reference_type;  // "link" for every scanned row
    std::optional<std::string> context;
    std::string created_at;
    std::string updated_at;
};
BOOST_DESCRIBE_STRUCT(FileReference, (),
                      (id, project_id, source_file, target_file, reference_type, context,
                       created_at, updated_at))

constexpr auto json_record(std::type_identity<FileReference>) {
    return json::record({}, json::field("context", json::Flag::SkipIfAbsent));
}

// All references that touch one file.
struct FileBidirectionalReferences {
    std::string file_path;
    std::vector<FileReference> outgoing;  // source is file_path, by target_file
    std::vector<FileReference> incoming;  // target is file_path, by source_file
};
BOOST_DESCRIBE_STRUCT(FileBidirectionalReferences, (), (file_path, outgoing, incoming))

// Updates the row of (project, source, target) in place (type, context,
// updated_at) or inserts one. The answer has the row's id and this call's
// time in both timestamps, also when an older row kept its created_at.
Result<FileReference> save_file_reference(std::string_view project_id, std::string_view source_file,
                                          std::string_view target_file,
                                          std::string_view reference_type,
                                          std::optional<std::string> context,
                                          const Clock& clock = system_clock());

// Outgoing by target, then incoming by source, both in byte order.
Result<FileBidirectionalReferences> get_file_references(std::string_view project_id,
                                                        std::string_view file_path);

// Deletes the rows in which the path is the source or the target. None is success.
Result<void> delete_file_references(std::string_view project_id, std::string_view file_path);

Result<bool> has_incoming_references(std::string_view project_id, std::string_view file_path);

// Replaces the file's outgoing rows with one "link" row per distinct mention
// (the first mention of a target gives its context; targets compare exactly)
// and returns every mention in text order, repeats included. Rows of other
// documents that target this file stay.
Result<std::vector<ParsedReference>> scan_file_references(std::string_view project_id,
                                                          std::string_view file_path,
                                                          std::string_view content,
                                                          const Clock& clock = system_clock());

}  // namespace tolvane::project
