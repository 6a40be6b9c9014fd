#pragma once
// Following the files of the documents open in the window. Another program (a
// sync client, a version-control pull, another editor) may change a file while
// a view shows it; the view asks to watch the file while it is open, and every
// change of the file's text is announced as "document-file-changed"
// {projectId, filePath}, so that the view reads the file again. The file's
// folder is watched (inotify), so a file replaced by a rename, as most editors
// and this process save, is followed as well as one written in place.
//
// This process's own writes are not announced: the store tells the watch the
// text it is about to write (note_document_writing), and a change that leaves
// the file holding the text last seen or written there is no change.
//
// Threads: any. The announcements are made on the watch's own thread, started
// with the first watch; it ends with the process.
// Errors: watch answers the path guard's refusal, a project that is not there,
// or the OS error of the watch; unwatching a file that is not watched does
// nothing. A file that cannot be read when it changes is announced all the same.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include <boost/describe/class.hpp>

#include "infra/json/options.hpp"
#include "infra/rejection.hpp"
#include "infra/result.hpp"

namespace tolvane::project {

struct DocumentFileChanged {
    std::string project_id;
    // As the view named it when it asked to watch.
    std::string file_path;
};
BOOST_DESCRIBE_STRUCT(DocumentFileChanged, (), (project_id, file_path))

constexpr auto json_record(std::type_identity<DocumentFileChanged>) {
    return json::record({.casing = json::Casing::Camel});
}

using DocumentChangeEmitter = std::function<TextResult<void>(const DocumentFileChanged&)>;

// Installed by the set-up hook (or a test); an empty function removes it.
void set_document_change_emitter(DocumentChangeEmitter emitter);

// Each watch of a file is ended by one unwatch; the file is followed while any is left.
KindedResult<void> watch_document_file(std::string_view project_id, std::string_view file_path);
KindedResult<void> unwatch_document_file(std::string_view project_id, std::string_view file_path);

// Called by the store before it replaces `file` (the path its write goes to) with `text`.
void note_document_writing(const std::filesystem::path& file, std::string_view text);

}  // namespace tolvane::project
