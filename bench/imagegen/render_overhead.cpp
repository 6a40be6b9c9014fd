// The client's own cost of one render against the image server stand-in with
// jobs that take no time: three reference uploads (each probed first), the
// prompt queued with POST /prompt, the prompt followed over the progress
// socket to its end, and its 4 MiB PNG downloaded. Beside it, the same
// requests made by `curl` in the same run, one process per request, the
// prompt followed by polling /history. Prints p50 and p90 of both and the
// ratio client / curl.
//
//   bench_render_overhead [renders]    (default 20)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "comfy_client/comfy_server.hpp"
#include "comfy_client/output_download.hpp"
#include "comfy_client/progress_message.hpp"
#include "comfy_client/progress_socket.hpp"
#include "comfy_client/reference_upload.hpp"
#include "comfy_render/prompt_following.hpp"
#include "comfyui/comfy_standin.hpp"
#include "comfyui/png_image.hpp"
#include "infra/runtime.hpp"
#include "infra/uuid.hpp"

extern char** environ;

namespace {

using namespace tolvane;
using namespace tolvane::imagegen::comfy;
using Steady = std::chrono::steady_clock;
using Millis = std::chrono::duration<double, std::milli>;
namespace comfyui = tolvane::standins::comfyui;

// The LoadImage nodes are linked to nothing: they make the prompt name the uploaded files while
// the picture comes from nodes 1 to 4. curl_render looks its output up under "4", so the SaveImage
// node must keep that id.
nlohmann::json graph_with_references(const std::vector<std::string>& names, std::uint64_t seed) {
    // A link such as {"1", 0} becomes a JSON array, because its elements are not themselves key
    // and value pairs; the nested pairs around it become objects.
    nlohmann::json graph = {
        {"1", {{"class_type", "EmptyLatentImage"}, {"inputs", {{"width", 64}, {"height", 64}}}}},
        {"2",
         {{"class_type", "KSampler"},
          {"inputs", {{"latent_image", {"1", 0}}, {"steps", 4}, {"seed", seed}}}}},
        {"3", {{"class_type", "VAEDecode"}, {"inputs", {{"samples", {"2", 0}}}}}},
        {"4", {{"class_type", "SaveImage"}, {"inputs", {{"images", {"3", 0}}}}}},
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names give the ids "100", "110" and "120", clear of the fixed nodes "1" to "4".
        graph["1" + std::to_string(i) + "0"] = {{"class_type", "LoadImage"},
                                                {"inputs", {{"image", names[i]}}}};
    }
    return graph;
}

// Runs curl with `arguments` (no shell) and returns what it wrote to its output.
std::string curl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"curl", "-s", "--fail-with-body"});
    // argv points into the strings of `arguments`, so that vector must not change between here and
    // the spawn.
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, "curl", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go before the read loop, or read would never
    // report the end of the output.
    close(pipe_ends[1]);
    std::string out;
    char buffer[65536];
    // The pipe is drained before the wait: a child with more output than the pipe holds would
    // block on writing and never exit.
    for (ssize_t got; (got = read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, got);
    close(pipe_ends[0]);
    // After a failed spawn there is no child to reap, and the output is simply empty. The exit
    // status is not looked at; callers judge by the text or the file they get.
    if (spawned == 0) waitpid(child, nullptr, 0);
    return out;
}

struct Render {
    std::vector<std::string> references;  // PNG bytes, new to the server
    std::uint64_t seed = 0;
};

Render make_render(std::uint64_t number) {
    Render render{.seed = number};
    for (std::uint64_t i = 0; i < 3; ++i) {
        // Each number owns eight seeds and uses three: number 2 draws 16, 17 and 18, number 3
        // draws 24, 25 and 26. No two renders share an image, so no upload can be skipped as
        // already stored.
        render.references.push_back(
            comfyui::seeded_png(comfyui::OutputSize::Small, number * 8 + i));
    }
    return render;
}

// Goes through the client's own calls in the order a render needs them, and gives up with false at
// the first one that fails.
bool client_render(const std::string& base, const Render& render, Runtime& runtime) {
    const ComfyServer server(base);
    std::vector<std::string> names;
    for (const std::string& png : render.references) {
        auto stored = upload_reference(server, reference_upload_name(png), png);
        if (!stored) return false;
        // The graph must use the name the server answered with, not the one that was proposed.
        names.push_back(*stored);
    }
    const std::string client_id = uuid_v4();
    // The socket is opened before the prompt is queued, under the same client_id that the prompt
    // carries. A job that takes no time could otherwise finish before anyone listened.
    auto socket =
        open_progress_socket(*progress_socket_url(base, client_id), runtime.async_executor());
    if (!socket) return false;
    const nlohmann::json body = {{"prompt", graph_with_references(names, render.seed)},
                                 {"client_id", client_id}};
    auto queued = server.send({.method = http::Method::Post,
                               .url = "/prompt",
                               .headers = {{"Content-Type", "application/json"}},
                               .body = body.dump()},
                              Limit::Request);
    if (!queued || !queued->is_success()) return false;
    const std::string prompt_id =
        nlohmann::json::parse(queued->body, nullptr, false).value("prompt_id", "");
    const PromptFollowing following{.server = server,
                                    .prompt_id = prompt_id,
                                    .clock = system_clock(),
                                    .started = system_clock().monotonic_now(),
                                    .relay = [](std::string_view, const ProgressDetail&) {}};
    // The socket's events are handed over for good; following returns the outputs once the prompt
    // has ended.
    auto outputs = follow_prompt(following, std::move(socket->events));
    if (!outputs) return false;
    auto file = pick_output_file(*outputs, std::nullopt);
    if (!file) return false;
    auto bytes =
        download_output(server, {file->filename, file->subfolder, file->type}, OutputKind::Still);
    // 4u << 20 is 4,194,304 bytes, so a truncated or small picture fails the render instead of
    // passing as a fast one.
    return bytes && bytes->size() >= (4u << 20);
}

// Mirrors client_render step by step with one curl process per request. Writing the references and
// the prompt to `scratch` falls inside the measured time.
bool curl_render(const std::string& base, const Render& render,
                 const std::filesystem::path& scratch) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < render.references.size(); ++i) {
        const std::string name = reference_upload_name(render.references[i]);
        const auto path = scratch / name;
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before curl reads it.
        std::ofstream(path, std::ios::binary) << render.references[i];
        // The answer is thrown away: this request is made for its cost, to match the probe the
        // client makes before an upload.
        curl({"-o", "/dev/null", base + "/view?filename=" + form_encode(name) + "&type=input"});
        const auto answer = nlohmann::json::parse(
            curl({"-F", "image=@" + path.string() + ";type=image/png;filename=" + name, "-F",
                  "type=input", "-F", "overwrite=true", base + "/upload/image"}),
            nullptr, false);
        names.push_back(answer.value("name", name));
    }
    const auto prompt_file = scratch / "prompt.json";
    std::ofstream(prompt_file) << nlohmann::json{
        {"prompt", graph_with_references(names, render.seed)},
        {"client_id", "curl"}}.dump();
    const std::string prompt_id =
        nlohmann::json::parse(curl({"-H", "Content-Type: application/json", "--data-binary",
                                    "@" + prompt_file.string(), base + "/prompt"}),
                              nullptr, false)
            .value("prompt_id", "");
    nlohmann::json entry;
    // There is no pause between polls; starting a process for each one spaces them out. After 2000
    // polls without an entry the render counts as failed.
    for (int poll = 0; poll < 2000 && entry.is_null(); ++poll) {
        auto history =
            nlohmann::json::parse(curl({base + "/history/" + prompt_id}), nullptr, false);
        // Until the prompt shows up in the history, `entry` stays null and the loop goes on.
        if (history.is_object() && history.contains(prompt_id)) entry = history[prompt_id];
    }
    if (entry.is_null()) return false;
    const auto& file = entry["outputs"]["4"]["images"][0];
    const auto out = scratch / "out.png";
    curl({"-o", out.string(),
          base + "/view?filename=" + form_encode(file.value("filename", "")) +
              "&subfolder=" + form_encode(file.value("subfolder", "")) +
              "&type=" + form_encode(file.value("type", ""))});
    return std::filesystem::file_size(out) >= (4u << 20);
}

// Needs at least one value, and sorts its own copy. The position is rounded down without
// interpolation: of 20 values, rank 0.5 gives 9.5 and so index 9, rank 0.9 gives 17.1 and so index
// 17.
double percentile(std::vector<double> values, double rank) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(rank * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    // An argument that is not a number reads as 0 and is raised to 1, which keeps the timing lists
    // from being empty.
    const int renders = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    comfyui::ComfyStandinOptions options;
    options.default_script.output = comfyui::OutputSize::Large;
    auto standin = comfyui::ComfyStandin::start(std::move(options));
    if (!standin) {
        std::fprintf(stderr, "the stand-in did not start: %s\n", standin.error().display().c_str());
        return 1;
    }
    const std::string base = (*standin)->base_url();
    const auto scratch = std::filesystem::temp_directory_path() / ("render-bench-" + uuid_v4());
    std::filesystem::create_directories(scratch);
    Runtime runtime(RuntimeOptions{.async_threads = 2, .blocking_threads = 1});

    std::vector<double> client_ms;
    std::vector<double> curl_ms;
    std::uint64_t number = 1;
    // One render of each first, unmeasured, so both start warm.
    bool ok = client_render(base, make_render(number++), runtime) &&
              curl_render(base, make_render(number++), scratch);
    for (int i = 0; ok && i < renders; ++i) {
        // Both inputs are drawn before the clock starts, so making the PNGs is not timed.
        const Render for_client = make_render(number++);
        const Render for_curl = make_render(number++);
        auto start = Steady::now();
        ok = client_render(base, for_client, runtime);
        client_ms.push_back(Millis(Steady::now() - start).count());
        start = Steady::now();
        // A failed client render skips the curl one; the loop then ends and no figures are
        // printed.
        ok = ok && curl_render(base, for_curl, scratch);
        curl_ms.push_back(Millis(Steady::now() - start).count());
    }
    // Removed before `ok` is looked at, so a failed render leaves no scratch files either.
    std::filesystem::remove_all(scratch);
    if (!ok) {
        std::fprintf(stderr, "a render failed\n");
        return 1;
    }
    const double c50 = percentile(client_ms, 0.5), c90 = percentile(client_ms, 0.9);
    const double k50 = percentile(curl_ms, 0.5), k90 = percentile(curl_ms, 0.9);
    std::printf("%d renders each; milliseconds; ratio = client / curl\n", renders);
    std::printf("render (3 uploads, queue, follow, 4 MiB download)\n");
    std::printf(
        "  client p50 %8.2f p90 %8.2f | curl p50 %8.2f p90 %8.2f | ratio p50 %.2fx p90 %.2fx\n",
        c50, c90, k50, k90, c50 / k50, c90 / k90);
    return 0;
}
