/*
 * Brings the main pipeline and then the RAG pipeline into their slots and reports progress through
 * the shared status. load_models looks for a file and downloads if needed before it takes the load
 * lock, then checks shutdown, status and files again under it, because another caller may have
 * finished in between. The loads run on the blocking pool while the calling thread waits. Once
 * loading has begun, a main model failure ends the call, while a RAG failure leaves its slot as it
 * was.
 */
#include "local_llm/model_loading.hpp"

#include <mutex>
#include <variant>

#include "infra/log.hpp"
#include "infra/task.hpp"
#include "local_llm/pipeline.hpp"
#include "model_download/blocking_files.hpp"

namespace tolvane::local_llm {
namespace {

constexpr std::string_view TARGET = "llm";

AppError shutting_down() {
    return AppError::internal("App is shutting down");
}

bool is_ready(const LlmStatus& status) {
    return std::holds_alternative<status::Ready>(status);
}

// load_pipeline on the blocking pool; the outer error is a task that did not
// run to its end.
Result<TextResult<LlmPipeline>> load_on_blocking(const LoadContext& context,
                                                 const ModelSpec& model_file) {
    // get() blocks until the job ends, so a caller on the same pool could occupy the thread the
    // job needs. The executor is dereferenced here and must not be null, although shelf_has
    // accepts a null one.
    return post_task(*context.shelf.blocking,
                     [backend = context.backend, model_file] {
                         return load_pipeline(backend, model_file);
                     })
        .get();
}

void put(PipelineSlot& slot, LlmPipeline pipeline) {
    // Declared before the lock and so destroyed after the unlock: the old pipeline is released
    // without making users of the slot wait on the mutex.
    std::optional<LlmPipeline> replaced;
    const std::lock_guard lock(slot.mutex);
    replaced = std::exchange(slot.pipeline, std::move(pipeline));
}

void load_rag_pipeline(const LoadContext& context) {
    const RagContext rag = rag_context_size(context.shelf.memory);
    const std::filesystem::path path = context.shelf.folder / rag.file;
    auto exists = model_download::model_file_exists(*context.shelf.blocking, path);
    // The main model may be the large file with no small one beside it, so absence is not an
    // error.
    if (!exists || !*exists) return;
    const ModelSpec model_file =
        build_model_spec(context.shelf.folder, rag.file, rag_pipeline_config(rag.ctx_size));
    auto task = load_on_blocking(context, model_file);
    if (!task) {
        log::write(log::Level::Warn, TARGET, "RAG pipeline spawn panicked",
                   {{"error", task.error().text()}});
        return;
    }
    auto& loaded = *task;
    if (!loaded) {
        log::write(log::Level::Warn, TARGET, "RAG pipeline load failed",
                   {{"error", loaded.error()}});
        return;
    }
    log::write(log::Level::Info, TARGET, "RAG pipeline ready",
               {{"model", loaded->model_name}, {"ctx_size", loaded->config.ctx_size}});
    put(*context.state.rag_slot, std::move(*loaded));
}

}  // namespace

std::string_view pipeline_device(const LlmPipeline&) {
    return "CUDA";
}

Result<void> load_models(const LoadContext& context) {
    LlmState& state = context.state;
    if (context.shutting_down.load()) return std::unexpected(shutting_down());
    const bool on_disk = find_downloaded_model(context.shelf).has_value();
    if (is_ready(state.status->get())) return {};
    // An empty `download` is skipped, and a missing file then ends in the not-found error below. A
    // download error returns before this function has changed the status.
    if (!on_disk && context.download) TRY(context.download());
    if (context.shutting_down.load()) return std::unexpected(shutting_down());

    const std::lock_guard load(*state.load_lock);
    // Repeated because the wait for the lock can be long: shutdown may have begun, or the previous
    // holder may have set Ready, and loading again would only replace its pipelines.
    if (context.shutting_down.load()) return std::unexpected(shutting_down());
    if (is_ready(state.status->get())) return {};
    log::write(log::Level::Info, TARGET, "loading models into GPU");
    state.status->set(status::Loading{}, Announce::Yes);

    auto failed = [&](std::string message) {
        state.status->set(status::Error{message}, Announce::Yes);
        return AppError::internal(std::move(message));
    };
    const std::optional<ModelSpec> model_file = find_downloaded_model(context.shelf);
    if (!model_file) {
        return std::unexpected(
            failed("model files not found after download").lacking("local_model"));
    }
    auto task = load_on_blocking(context, *model_file);
    if (!task) return std::unexpected(failed("load task panicked: " + task.error().text()));
    auto& main = *task;
    if (!main) return std::unexpected(failed(std::move(main.error())));
    // Both texts are copied before the pipeline is moved into its slot, since the last log line
    // still needs them.
    const std::string model_name = main->model_name;
    const std::string device(pipeline_device(*main));
    put(*state.main_slot, std::move(*main));

    load_rag_pipeline(context);
    // Set after both slots are dealt with, so whoever sees Ready finds the RAG attempt finished
    // too.
    state.status->set(status::Ready{}, Announce::Yes);
    log::write(log::Level::Info, TARGET, "model ready",
               {{"model", model_name}, {"device", device}});
    return {};
}

}  // namespace tolvane::local_llm
