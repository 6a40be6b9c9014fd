#pragma once
// Everything the page and the agents do to a document's file runs in one order
// per document: the reads, saves and watches of the document, a move or a
// delete of it or of a folder above it, and the delete of its project. Each
// runs on the blocking pool after the work sent before it for the same
// document, and before the work sent after it, so a save sent before a delete
// lands before it and a save sent after a rename goes to the new name; work of
// other documents never waits for it. A move or a delete of a folder (or of
// the project) holds every document at or under it. A document is its project
// id and its path as the file system resolves it ("Doc.md" and "./Doc.md" are
// one document). The body declaring such an answer is Mode::InOrder, which
// hands the bodies their calls in the order sent; the page sends a long call
// in pieces and nothing else meanwhile, so its calls keep the order they were
// sent in whatever their size, and the bridge's turns that start while one is
// arriving come after its work (arriving_calls).
//
// Errors: work's own; work dropped at shutdown or that threw answers its
// AppError's display text (command/on_blocking_pool.hpp).
// Threads: call from the body; work must own what it reads (the body's
// arguments end with the body).

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "command/on_blocking_pool.hpp"
#include "infra/keyed_queues.hpp"
#include "infra/passage_gate.hpp"
#include "infra/runtime.hpp"

namespace tolvane::project {

// The queues of every document of the process.
KeyedQueues& document_queues();
// The key of the document or folder at `file_path`; the empty path is the whole project.
std::string document_key(std::string_view project_id, std::string_view file_path);

// Work on the places `keys` names (document_key), in their order.
template <class F>
auto in_path_order(Runtime& runtime, std::vector<std::string> keys, F work) {
    return command::on_blocking_pool(runtime, document_queues(), std::move(keys), std::move(work));
}

template <class F>
auto in_document_order(Runtime& runtime, std::string_view project_id, std::string_view file_path,
                       F work) {
    return in_path_order(runtime, {document_key(project_id, file_path)}, std::move(work));
}

// The window's calls on their way to their place: a call that has begun to
// arrive from the page (a long one arrives in pieces) holds a passage until
// its work is in the order (app/shell_command_bridge.hpp).
PassageGate& arriving_calls();

// For a caller that runs its work on its own thread (the bridge): blocks until
// the window's calls that had begun to arrive have their work in the order and
// the work sent before for the document has ended; work sent after waits until
// the turn is destroyed.
std::unique_ptr<KeyedQueues::Turn> wait_document_turn(std::string_view project_id,
                                                      std::string_view file_path);

// The body of a command whose work is `Work(project_id, file_path)`: that work
// in the document's order, on copies of the names it is given.
template <auto Work>
auto document_work(std::string_view project_id, std::string_view file_path, Runtime& runtime) {
    return in_document_order(
        runtime, project_id, file_path,
        [id = std::string(project_id), path = std::string(file_path)] { return Work(id, path); });
}

}  // namespace tolvane::project
