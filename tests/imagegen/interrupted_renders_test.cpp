// The start-up sweep cancels the ComfyUI prompts that the rows it marks had
// queued, as the render's hook kept them.

#include "imagegen/interrupted_renders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <thread>

#include "comfy_client/prompt_submission.hpp"
#include "comfy_client/settings_store.hpp"
#include "comfyui/comfy_standin.hpp"
#include "imagegen_fixture.hpp"

namespace tolvane::imagegen {
namespace {

using InterruptedRenders = ImagegenTest;
using std::chrono::system_clock;
using Strings = std::vector<std::string>;

// A graph the stand-in runs: latent, sampler, decode, save.
nlohmann::json small_graph() {
    return {
        {"1", {{"class_type", "EmptyLatentImage"}, {"inputs", {{"width", 64}, {"height", 64}}}}},
        {"2", {{"class_type", "KSampler"}, {"inputs", {{"latent_image", {"1", 0}}, {"steps", 3}}}}},
        {"3", {{"class_type", "VAEDecode"}, {"inputs", {{"samples", {"2", 0}}}}}},
        {"4", {{"class_type", "SaveImage"}, {"inputs", {{"images", {"3", 0}}}}}},
    };
}

std::string queue_small_graph(const comfy::ComfyServer& server) {
    auto queued = comfy::submit_prompt(server, small_graph(), "c");
    EXPECT_TRUE(queued.has_value()) << (queued ? "" : queued.error().message);
    return queued.value_or("");
}

TEST_F(InterruptedRenders, TheQueuedPromptsOfTheMarkedRowsAreCancelled) {
    auto standin = standins::comfyui::ComfyStandin::start({});
    ASSERT_TRUE(standin.has_value()) << standin.error().display();
    const testing::TempDir app_dir;
    ASSERT_TRUE(
        comfy::save_settings(app_dir.path(), {.enabled = true, .base_url = (*standin)->base_url()})
            .has_value());
    // Queued before the kill: one running (held at its first step), one waiting behind it.
    (*standin)->jobs().script_next({.hold_after_step = 1});
    const comfy::ComfyServer server((*standin)->base_url());
    const std::string running = queue_small_graph(server);
    const std::string waiting = queue_small_graph(server);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((*standin)->jobs().queue_state().queue_running.empty() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    const auto started = system_clock::now();
    insert_still("g-running", "generating", "2024-01-01T00:00:00Z");
    insert_still("g-waiting", "generating", "2024-01-01T00:00:01Z");
    insert_still("g-cloud", "generating", "2024-01-01T00:00:02Z");
    prompt_id_keeper(storyboard::MediaTable::ShotStill, id, "g-running")(running);
    prompt_id_keeper(storyboard::MediaTable::ShotStill, id, "g-waiting")(waiting);

    storyboard::SweptRenders swept = value_of(storyboard::sweep_interrupted_renders(id, started));
    EXPECT_EQ(swept.rows, 3);
    std::ranges::sort(swept.prompt_ids);
    Strings expected = {running, waiting};
    std::ranges::sort(expected);
    EXPECT_EQ(swept.prompt_ids, expected);

    // The running one first: interrupting it starts the one behind it, which must
    // still be deleted from the queue rather than interrupted in its turn.
    const Strings running_first = {running, waiting};
    cancel_interrupted_prompts(app_dir.path(), running_first);
    const auto queue = (*standin)->jobs().queue_state();
    EXPECT_TRUE(queue.queue_pending.empty());
    const auto requests = (*standin)->server().request_log().entries();
    const auto count = [&](std::string_view method, std::string_view path) {
        return std::ranges::count_if(requests, [&](const auto& entry) {
            return entry.method == method && entry.path == path;
        });
    };
    EXPECT_EQ(count("POST", "/interrupt"), 1);
    EXPECT_EQ(count("POST", "/queue"), 1);
    (*standin)->jobs().release();
}

}  // namespace
}  // namespace tolvane::imagegen
