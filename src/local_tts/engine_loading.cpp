#include "local_tts/engine_loading.hpp"

#include <string>

#include "infra/task.hpp"
#include "local_tts/model_files.hpp"
#include "local_tts/progress_line.hpp"

namespace tolvane::local_tts {

TextResult<void> load_and_install(TtsState& state, const ZarozavHost& host,
                                  std::string_view ready_line) {
    const auto fail = [&](std::string message, std::string_view printed_prefix) {
        print_progress(*host.out, std::string(printed_prefix) + message);
        state.status->set(status::Error{message}, Announce::Yes);
        return std::unexpected(std::move(message));
    };
    auto resources = resolve_resources_dir(host.resources, *host.out);
    if (!resources) return fail(std::move(resources.error()), "");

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
