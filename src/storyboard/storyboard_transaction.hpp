#pragma once
// Work on a project's storyboard that lands whole or not at all: the checks it
// makes against what is stored, its writes and the answer it reads back run on
// one connection inside one immediate transaction, committed only when the
// work succeeds. A failure anywhere (the opening, a check, a write, the
// answer, the commit) leaves the project as it was, and what the checks read
// is what the writes meet: no other connection writes in between.
//
// Errors: the work's own; a failed opening, begin or commit is turned into the
// work's error type by `from_store_error`.
// Threads: any; other writers of the project database wait while it runs.

#include <expected>
#include <string_view>
#include <type_traits>
#include <utility>

#include "infra/app_error.hpp"
#include "infra/sqlite.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::storyboard {

template <class Work, class FromStoreError>
std::invoke_result_t<Work&, StoryboardDb&> in_storyboard_transaction(
    std::string_view project_id, const FromStoreError& from_store_error, Work work) {
    auto db = open_storyboard_db(project_id);
    if (!db) return std::unexpected(from_store_error(db.error()));
    auto transaction = sqlite::Transaction::begin_immediate(*db);
    if (!transaction) return std::unexpected(from_store_error(AppError(transaction.error())));
    auto answer = work(*db);
    // Unless committed, the transaction rolls back as it goes.
    if (!answer) return answer;
    if (auto committed = transaction->commit(); !committed) {
        return std::unexpected(from_store_error(AppError(committed.error())));
    }
    return answer;
}

}  // namespace tolvane::storyboard
