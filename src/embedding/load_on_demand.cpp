/*
 * Brings the embedding model into the shared slot the first time a caller needs it. The status is
 * the gate: it is read once without the lock for the quick answer, and again under the load lock
 * before anything is decided. The load itself runs as a task on the shelf's blocking executor
 * while the caller waits, still holding the lock. The slot is filled before the status turns
 * ready, and both failure paths store an error status.
 */
#include "embedding/load_on_demand.hpp"

#include <chrono>
#include <variant>

#include "embedding/blocking_task.hpp"
#include "embedding/model_files.hpp"
#include "infra/log.hpp"

namespace tolvane::embedding {
namespace {

constexpr std::string_view TARGET = "embedding";
constexpr std::string_view SHUTTING_DOWN = "App is shutting down";
constexpr std::string_view DOWNLOAD_RUNNING = "Embedding model download in progress";
constexpr std::string_view NOT_DOWNLOADED =
    "Embedding model not downloaded. Download it from Settings > Models.";

bool is_ready(const EmbeddingStatus& status) {
    return std::holds_alternative<status::Ready>(status);
}

bool is_fetching(const EmbeddingStatus& status) {
    return std::holds_alternative<status::Checking>(status) ||
           std::holds_alternative<status::Downloading>(status);
}

TextResult<void> fail(std::string_view text) {
    return std::unexpected(std::string(text));
}

// The lock is declared after the replaced pointer and so is released first: an earlier model is
// destroyed only once the slot's mutex is free, and its teardown cannot hold up other users of the
// slot.
void put(ModelSlot& slot, std::unique_ptr<Embedder> model) {
    std::unique_ptr<Embedder> replaced;
    const std::lock_guard lock(slot.mutex);
    replaced = std::exchange(slot.model, std::move(model));
}

}  // namespace

TextResult<void> ensure_loaded(EmbeddingState& state, const EmbeddingLoader& loader) {
    if (is_ready(state.status->get())) return {};
    if (state.shutting_down->load()) return fail(SHUTTING_DOWN);

    const std::lock_guard loading(*state.load_lock);
    // Asked again because shutdown may have begun while this caller waited for the lock, and a
    // load started then would be wasted.
    if (state.shutting_down->load()) return fail(SHUTTING_DOWN);
    // A stored error is neither fetching nor ready, so a call after a failed load gets past these
    // checks and tries the file again.
    const EmbeddingStatus now = state.status->get();
    if (is_fetching(now)) return fail(DOWNLOAD_RUNNING);
    // Another caller finished a load while this one waited for the lock.
    if (is_ready(now)) return {};

    const std::optional<ModelFile> file = find_model_file(loader.shelf);
    if (!file) return fail(NOT_DOWNLOADED);

    state.status->set(status::Loading{}, Announce::Yes);
    const auto started = std::chrono::steady_clock::now();
    // Capturing the loader by reference holds only because get() below keeps this frame alive
    // until the task has ended. The result has two layers: the outer one fails when the task
    // itself broke down, the inner one when the loader returned its own error.
    auto loaded = post_task(*loader.shelf.blocking, [&loader, path = file->path] {
                      return loader.load(path);
                  }).get();
    if (!loaded) {
        std::string text = blocking_task_failure(loaded.error());
        log::write(log::Level::Error, TARGET, "load panicked", {{"error", text}});
        state.status->set(status::Error{text}, Announce::Yes);
        return std::unexpected(std::move(text));
    }
    if (!*loaded) {
        std::string text = std::move(loaded->error());
        log::write(log::Level::Error, TARGET, "load failed",
                   {{"model", file->model_name}, {"error", text}});
        state.status->set(status::Error{text}, Announce::Yes);
        return std::unexpected(std::move(text));
    }
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    // Read before the move below, which leaves this pointer empty.
    const std::size_t width = (**loaded)->n_embd();
    put(*state.model, std::move(**loaded));
    // Must follow put: a caller that sees ready returns at once and expects to find the model in
    // the slot.
    state.status->set(status::Ready{}, Announce::Yes);
    log::write(log::Level::Info, TARGET, "ready",
               {{"model", file->model_name}, {"n_embd", width}, {"elapsed_ms", elapsed.count()}});
    return {};
}

}  // namespace tolvane::embedding
