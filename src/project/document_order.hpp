#pragma once
// The page's reads and saves of one document, and the watch of its file, run
// on the blocking pool one after another in the order the page sent them, so
// that a save lands after the save sent before it and a read sees every save
// sent before it; those of other documents never wait for them. A document is
// its project id and its path as the page names it. The body declaring this answer
// is Mode::InOrder, which hands the bodies their calls in the order sent.
//
// Errors: work's own; work dropped at shutdown or that threw answers its
// AppError's display text (command/on_blocking_pool.hpp).
// Threads: call from the body; work must own what it reads (the body's
// arguments end with the body).

#include <string>
#include <string_view>
#include <utility>

#include "command/on_blocking_pool.hpp"
#include "infra/keyed_queues.hpp"
#include "infra/runtime.hpp"

namespace tolvane::project {

// The queues of every document of the process, one per project and path.
KeyedQueues& document_queues();
std::string document_key(std::string_view project_id, std::string_view file_path);

template <class F>
auto in_document_order(Runtime& runtime, std::string_view project_id, std::string_view file_path,
                       F work) {
    return command::on_blocking_pool(runtime, document_queues(),
                                     document_key(project_id, file_path), std::move(work));
}

// The body of a command whose work is `Work(project_id, file_path)`: that work
// in the document's order, on copies of the names it is given.
template <auto Work>
auto document_work(std::string_view project_id, std::string_view file_path, Runtime& runtime) {
    return in_document_order(
        runtime, project_id, file_path,
        [id = std::string(project_id), path = std::string(file_path)] { return Work(id, path); });
}

}  // namespace tolvane::project
