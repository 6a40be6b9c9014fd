/*
 * Runs the model download as a transition of the shared status. An atomic conditional replace
 * claims the download, and the status found there decides whether this call proceeds, succeeds at
 * once or is refused. The caller that claimed it must end by storing downloaded or error, since
 * checking turns away every later download and load.
 */
#include "embedding/probe_download.hpp"

#include "infra/log.hpp"

namespace tolvane::embedding {
namespace {

constexpr std::string_view TARGET = "embedding";
constexpr model_download::ProgressWindow WHOLE_RANGE{0, 100};

template <class S>
bool holds(const EmbeddingStatus& status) {
    return std::holds_alternative<S>(status);
}

bool may_start(const EmbeddingStatus& status) {
    return holds<status::Idle>(status) || holds<status::Error>(status);
}

}  // namespace

KindedResult<void> download_into_state(EmbeddingState& state, EmbeddingDownload& download) {
    // The answer is the status from before the replacement, so the tests below judge what was
    // found, not the checking value just stored.
    const EmbeddingStatus found = state.status->replace_if(may_start, status::Checking{});
    if (holds<status::Downloaded>(found) || holds<status::Ready>(found)) {
        log::info(TARGET, "already downloaded, skipping download");
        return {};
    }
    if (!may_start(found)) {
        log::info(TARGET, "download/load already in progress");
        if (holds<status::Loading>(found)) {
            return std::unexpected<std::string>("Embedding model is loading into memory");
        }
        return std::unexpected<std::string>("Embedding model download already in progress");
    }
    log::info(TARGET, "probe_download started");

    auto fetched = download_model(download, WHOLE_RANGE);
    if (!fetched) {
        log::write(log::Level::Error, TARGET, "download failed",
                   {{"error", fetched.error().message}});
        // The message is copied here because the whole error is moved into the answer next.
        state.status->set(status::Error{fetched.error().message}, Announce::Yes);
        return std::unexpected(std::move(fetched.error()));
    }
    log::write(log::Level::Info, TARGET, "download complete", {{"model", fetched->model_name}});
    state.status->set(status::Downloaded{}, Announce::Yes);
    return {};
}

}  // namespace tolvane::embedding
