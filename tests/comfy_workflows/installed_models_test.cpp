// The installed-model listing against the image server stand-in: one
// folder's listing and its sentences, the five folders at once, the failures
// that empty a list and the one that fails the record, and the single
// MiniMax H3 node probe behind videoCapable.

#include "comfy_workflows/installed_models.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "comfy_client/comfy_log.hpp"
#include "comfy_client/expected_sentence.hpp"
#include "comfy_client/model_folders.hpp"
#include "comfy_client/node_schema.hpp"
#include "comfy_client/settings_store.hpp"
#include "comfy_workflows/commands.hpp"
#include "comfyui/comfy_standin.hpp"
#include "command/command.hpp"
#include "infra/executor.hpp"
#include "infra/json/codec.hpp"
#include "infra/own_thread_executor.hpp"
#include "infra/paths.hpp"
#include "support/command_call.hpp"
#include "support/loopback_http_server.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::Fault;
using standins::comfyui::ComfyStandin;
using standins::comfyui::ComfyStandinOptions;
using standins::comfyui::ModelFolders;

constexpr ServerTimeouts SHORT{.request = 10s, .quick = 300ms, .transfer = 10s};
const std::string VIDEO_PROBE = "/object_info/MiniMaxH3ImageToVideo";

struct NamesCase {
    std::string what;
    std::string listing;
    std::vector<std::string> names;
};

void PrintTo(const NamesCase& c, std::ostream* out) {
    *out << c.what;
}

class ModelNamesFromListing : public ::testing::TestWithParam<NamesCase> {};

TEST_P(ModelNamesFromListing, KeepsTheServersNamesAndOrder) {
    EXPECT_EQ(model_names_from_listing(nlohmann::json::parse(GetParam().listing)),
              GetParam().names);
}

INSTANTIATE_TEST_SUITE_P(
    Listings, ModelNamesFromListing,
    ::testing::Values(
        NamesCase{"strings and named objects, the rest skipped",
                  R"(["a.safetensors",{"name":"  b.safetensors\u00a0"},3,"",{"file":"c"},)"
                  R"({"name":4},null,[ "d" ]," \t "])",
                  {"a.safetensors", "b.safetensors"}},
        NamesCase{"duplicates and order kept", R"(["z","a","z"])", {"z", "a", "z"}},
        NamesCase{"an object lists nothing", R"({"name":"a"})", {}},
        NamesCase{"a string lists nothing", R"("a")", {}}));

class InstalledModelsTest : public ::testing::Test {
protected:
    void start(ModelFolders folders) {
        auto started =
            ComfyStandin::start(ComfyStandinOptions{.model_folders = std::move(folders)});
        ASSERT_TRUE(started.has_value()) << started.error().display();
        m_standin = std::move(*started);
        set_base(" " + base() + "\t");
    }
    void SetUp() override { start(standins::comfyui::default_model_folders()); }

    std::string base() const { return m_standin->base_url(); }
    // The address as the settings file holds it, written by hand.
    void set_base(const std::string& typed) {
        tolvane::testing::write_file(m_app / "comfy_settings.json",
                                     nlohmann::json{{"enabled", true}, {"baseUrl", typed}}.dump());
    }
    void script(const std::string& path, Fault fault) {
        m_standin->server().faults().set("GET", path, std::move(fault));
    }
    std::size_t requests_to(std::string_view path) const {
        std::size_t count = 0;
        for (const auto& entry : m_standin->server().request_log().entries()) {
            count += entry.path == path ? 1 : 0;
        }
        return count;
    }
    ComfyInstalledModels listed() {
        return list_installed_models(m_app.path(), own_thread_executor(), SHORT);
    }

    tolvane::testing::TempDir m_app;
    std::unique_ptr<ComfyStandin> m_standin;
};

class ListModelsInFolder : public InstalledModelsTest,
                           public ::testing::WithParamInterface<FaultSentence> {};

TEST_P(ListModelsInFolder, SaysWhatWentWrong) {
    script("/models/loras", GetParam().fault);
    const auto listing = list_models_in_folder(ComfyServer(base(), SHORT), "loras");
    ASSERT_FALSE(listing.has_value());
    expect_sentence(listing.error().message, GetParam().expected, base());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ListModelsInFolder,
    ::testing::Values(FaultSentence{"a refusal",
                                    {.status = 500, .body = "{}"},
                                    "ComfyUI /models/loras answered 500 Internal Server Error"},
                      FaultSentence{"a body that is not JSON",
                                    {.status = 200, .body = "[unclosed"},
                                    "{base} did not return a model list for 'loras': …"},
                      FaultSentence{"silence past the quick limit",
                                    {.break_answer = BreakAnswer::NeverAnswer},
                                    "No response from {base} within 0.3s."}));

TEST_F(InstalledModelsTest, AMissingFolderOrAnObjectListsNothing) {
    start({{"checkpoints", {"a.safetensors"}}});
    const ComfyServer server(base(), SHORT);
    EXPECT_EQ(list_models_in_folder(server, "loras"), std::vector<std::string>{}) << "404";
    script("/models/checkpoints", {.status = 200, .body = R"({"a.safetensors":1})"});
    EXPECT_EQ(list_models_in_folder(server, "checkpoints"), std::vector<std::string>{});
}

TEST_F(InstalledModelsTest, ListsTheFiveFoldersIntoTheRecord) {
    start({{"checkpoints", {"sd_xl_base_1.0.safetensors", "dup.safetensors", "dup.safetensors"}},
           {"diffusion_models", {"flux2-dev-fp8.safetensors"}},
           {"text_encoders", {"mistral_3_small_flux2_fp8.safetensors"}},
           {"vae", {"flux2-vae.safetensors"}},
           {"loras", {"flux2-turbo-lora.safetensors"}}});
    EXPECT_EQ(json::to_text(listed()),
              R"({"ok":true,"error":null,"checkpoints":["sd_xl_base_1.0.safetensors",)"
              R"("dup.safetensors","dup.safetensors"],"diffusionModels":)"
              R"(["flux2-dev-fp8.safetensors"],"textEncoders":)"
              R"(["mistral_3_small_flux2_fp8.safetensors"],"vaes":["flux2-vae.safetensors"],)"
              R"("loras":["flux2-turbo-lora.safetensors"],"videoCapable":false})");
    for (const char* folder :
         {"checkpoints", "diffusion_models", "text_encoders", "vae", "loras"}) {
        EXPECT_EQ(requests_to(std::string("/models/") + folder), 1u) << folder;
    }
    EXPECT_EQ(requests_to(VIDEO_PROBE), 0u) << "no MiniMax H3 file: no probe";
}

TEST_F(InstalledModelsTest, AFailedFolderIsAnEmptyList) {
    start({{"checkpoints", {"c"}},
           {"diffusion_models", {"d"}},
           {"text_encoders", {"t"}},
           {"vae", {"v"}}});
    script("/models/text_encoders", {.status = 500, .body = "{}"});
    const ComfyInstalledModels installed = listed();
    EXPECT_TRUE(installed.ok);
    EXPECT_EQ(installed.error, std::nullopt);
    EXPECT_EQ(installed.checkpoints, std::vector<std::string>{"c"});
    EXPECT_EQ(installed.diffusion_models, std::vector<std::string>{"d"});
    EXPECT_TRUE(installed.text_encoders.empty()) << "500";
    EXPECT_EQ(installed.vaes, std::vector<std::string>{"v"});
    EXPECT_TRUE(installed.loras.empty()) << "404";
}

TEST_F(InstalledModelsTest, WhenEveryFolderFailsTheCheckpointsSentenceIsTheError) {
    script("/models/checkpoints", {.status = 503, .body = "{}"});
    for (const char* folder : {"diffusion_models", "text_encoders", "vae", "loras"}) {
        script(std::string("/models/") + folder, {.break_answer = BreakAnswer::DropConnection});
    }
    EXPECT_EQ(json::to_text(listed()),
              R"({"ok":false,"error":"ComfyUI /models/checkpoints answered 503 Service )"
              R"(Unavailable","checkpoints":[],"diffusionModels":[],"textEncoders":[],"vaes":[],)"
              R"("loras":[],"videoCapable":false})");
}

TEST_F(InstalledModelsTest, AnUnreachableInstanceFailsTheRecord) {
    const std::string unused =
        "http://127.0.0.1:" + std::to_string(tolvane::testing::LoopbackHttpServer::unused_port());
    set_base(unused);
    const ComfyInstalledModels installed = listed();
    EXPECT_FALSE(installed.ok);
    ASSERT_TRUE(installed.error.has_value());
    EXPECT_TRUE(installed.error->starts_with("Could not reach " + unused + ": "))
        << *installed.error;
    EXPECT_FALSE(installed.video_capable);
}

struct RefusedInstanceBase {
    std::string what;
    std::string base;
    std::string expected;  // the whole record
};

void PrintTo(const RefusedInstanceBase& c, std::ostream* out) {
    *out << c.what;
}

class RefusedInstanceAddress : public InstalledModelsTest,
                               public ::testing::WithParamInterface<RefusedInstanceBase> {};

TEST_P(RefusedInstanceAddress, AnswersOnTheRecordWithoutARequest) {
    set_base(GetParam().base);
    EXPECT_EQ(json::to_text(listed()), GetParam().expected);
    EXPECT_TRUE(m_standin->server().request_log().entries().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedInstanceAddress,
    ::testing::Values(
        RefusedInstanceBase{
            "only white space", " \t\u3000 ",
            R"({"ok":false,"error":"Set the instance address first, then try again.",)"
            R"("checkpoints":[],"diffusionModels":[],"textEncoders":[],"vaes":[],)"
            R"("loras":[],"videoCapable":false})"},
        RefusedInstanceBase{"user information, never repeated", "http://me:secret@127.0.0.1:1",
                            R"({"ok":false,"error":"Credentials in the server address are not )"
                            R"(supported","checkpoints":[],"diffusionModels":[],"textEncoders":[],)"
                            R"("vaes":[],"loras":[],"videoCapable":false})"}));

struct VideoCase {
    std::string what;
    ModelFolders folders;
    std::optional<Fault> probe;
    bool video_capable;
    std::size_t probes;
    // The warning expected, or empty for none.
    std::string warning;
};

void PrintTo(const VideoCase& c, std::ostream* out) {
    *out << c.what;
}

class VideoCapable : public InstalledModelsTest, public ::testing::WithParamInterface<VideoCase> {};

TEST_P(VideoCapable, NeedsAModelAndTheNodeClass) {
    const VideoCase& c = GetParam();
    start(c.folders);
    if (c.probe) script(VIDEO_PROBE, *c.probe);
    ComfyLog log;
    const ComfyInstalledModels installed = listed();
    EXPECT_TRUE(installed.ok);
    EXPECT_EQ(installed.video_capable, c.video_capable);
    EXPECT_EQ(requests_to(VIDEO_PROBE), c.probes);
    if (c.warning.empty()) {
        EXPECT_EQ(log.text().find("[WARN]"), std::string::npos) << log.text();
    } else {
        EXPECT_NE(log.text().find(c.warning), std::string::npos) << log.text();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Instances, VideoCapable,
    ::testing::Values(VideoCase{"a MiniMax H3 model and the class, probed once for two models",
                                {{"diffusion_models",
                                  {"flux2.safetensors", "MiniMax-H3-video.safetensors",
                                   "minimax_h3_fp8.gguf"}}},
                                std::nullopt,
                                true,
                                1,
                                ""},
                      VideoCase{"the class unknown: an empty object, no warning",
                                {{"diffusion_models", {"MiniMax-H3-video.safetensors"}}},
                                Fault{.status = 200, .body = "{}"},
                                false,
                                1,
                                ""},
                      VideoCase{"the model under checkpoints only: no probe",
                                {{"checkpoints", {"minimax_h3_fp8.safetensors"}}},
                                std::nullopt,
                                false,
                                0,
                                ""},
                      VideoCase{"a probe answered 404",
                                {{"diffusion_models", {"minimax-h3.safetensors"}}},
                                Fault{.status = 404, .body = "{}"},
                                false,
                                1,
                                "ComfyUI /object_info answered non-200 class=MiniMaxH3ImageToVideo "
                                "status=404 Not Found"}));

// Runs nothing until `expected` works were posted, then each on a thread of
// its own. A caller that waited for one listing before posting the next is
// released after a second instead, and `all_at_once` says so.
class GateExecutor final : public Executor {
public:
    explicit GateExecutor(std::size_t expected) : m_expected(expected) {}
    ~GateExecutor() override {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        if (m_timer.joinable()) m_timer.join();
        for (std::thread& runner : m_runners) runner.join();
    }

    void post(std::function<void()> work) override {
        std::lock_guard lock(m_mutex);
        m_waiting.push_back(std::move(work));
        if (m_waiting.size() == m_expected) {
            m_all_at_once = !m_released;
            release();
        } else if (m_released) {
            release();
        } else if (!m_timer.joinable()) {
            m_timer = std::thread([this] {
                std::unique_lock timer_lock(m_mutex);
                if (!m_changed.wait_for(timer_lock, 1s, [this] { return m_released || m_stop; })) {
                    release();
                }
            });
        }
    }

    bool all_at_once() {
        std::lock_guard lock(m_mutex);
        return m_all_at_once;
    }

private:
    // Under the lock.
    void release() {
        m_released = true;
        for (auto& work : m_waiting) m_runners.emplace_back(std::move(work));
        m_waiting.clear();
        m_changed.notify_all();
    }

    std::size_t m_expected;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::function<void()>> m_waiting;
    std::vector<std::thread> m_runners;
    std::thread m_timer;
    bool m_released = false;
    bool m_stop = false;
    bool m_all_at_once = false;
};

TEST_F(InstalledModelsTest, TheFiveFoldersAreAskedAtOnce) {
    GateExecutor gate(MODEL_FOLDERS.size());
    const FolderListings listings = fetch_model_folders(ComfyServer(base(), SHORT), gate);
    EXPECT_TRUE(gate.all_at_once());
    for (std::size_t i = 0; i < MODEL_FOLDERS.size(); ++i) {
        EXPECT_TRUE(listings[i].has_value()) << MODEL_FOLDERS[i];
    }
    EXPECT_EQ(listings[1], std::vector<std::string>{"flux2-dev-fp8.safetensors"});
}

class InstalledModelsCommand : public InstalledModelsTest {
protected:
    tolvane::testing::TempDir m_home;
    tolvane::testing::ScopedEnv m_xdg{"XDG_DATA_HOME", m_home.path().string()};

    tolvane::testing::CommandReply call() {
        return tolvane::testing::call_command(
            tolvane::testing::command_named(command_table(), "comfy_list_installed_models"), "{}");
    }
};

TEST_F(InstalledModelsCommand, ReadsTheAddressFromTheSettings) {
    ASSERT_TRUE(save_settings(paths::app_data_dir(), {.base_url = base() + "/"}).has_value());
    const auto reply = call();
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_TRUE(reply.text.starts_with(R"({"ok":true,"error":null,"checkpoints":["sd_xl)"))
        << reply.text;
    EXPECT_EQ(requests_to("/models/vae"), 1u);
}

}  // namespace
}  // namespace tolvane::imagegen::comfy
