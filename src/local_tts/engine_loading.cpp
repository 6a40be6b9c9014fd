/*
 * Brings an engine into the state's slot, or stores why that failed. load_and_install resolves the
 * resources folder, runs the host's loader on the pool and waits, then installs the result. Its
 * failures share one lambda that prints, stores and returns the message.
 */
#include "local_tts/engine_loading.hpp"

#include <string>

#include "infra/task.hpp"
#include "local_tts/model_files.hpp"
#include "local_tts/progress_line.hpp"
#include "local_tts/zarozav_engine.hpp"

namespace tolvane::local_tts {

// The lambda keeps a reference to `out`, so the stream has to outlive every copy of the loader.
EngineLoader zarozav_engine_loader(std::ostream& out) {
    return
        [&out](
            const std::filesystem::path& resources_dir,
            const std::filesystem::path& model_dir) -> TextResult<std::shared_ptr<ZarozavEngine>> {
            return std::make_shared<ZarozavEngine>(
                TRY(ZarozavEngine::load(resources_dir, model_dir, out)));
        };
}

TextResult<void> load_and_install(TtsState& state, const ZarozavHost& host,
                                  std::string_view ready_line) {
    const auto fail = [&](std::string message, std::string_view printed_prefix) {
        print_progress(*host.out, std::string(printed_prefix) + message);
        state.status->set(status::Error{message}, Announce::Yes);
        return std::unexpected(std::move(message));
    };
    auto resources = resolve_resources_dir(host.resources, *host.out);
    if (!resources) return fail(std::move(resources.error()), "");

    // Two results are nested here: the outer one fails when the job did not finish, the inner one
    // is the loader's own. Both must be checked before `**loaded` is read.
    auto loaded = post_task(*host.blocking, [load = host.load, resources = *resources,
                                             model_dir = zarozav_model_dir(host.app_dir)] {
                      return load(resources, model_dir);
                  }).get();
    if (!loaded) return fail("engine load task panicked: " + loaded.error().message(), "");
    if (!*loaded) return fail(std::move(loaded->error()), "engine load failed: ");

    install_engine(*state.engine, std::move(**loaded));
    state.status->set(status::Ready{}, Announce::Yes);
    print_progress(*host.out, ready_line);
    return {};
}

}  // namespace tolvane::local_tts
