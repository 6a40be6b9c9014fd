// A compiled shot still and a compiled location plate rendered on the image
// server stand-in and counted by tiny detectors through the services' own
// figure gate: the attempts the prompt log records, the renders sent, the
// notice, the seed on the row and the file that is kept.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "comfy_client/settings_store.hpp"
#include "comfyui/comfy_standin.hpp"
#include "comfyui/png_image.hpp"
#include "gate_records.hpp"
#include "imagegen/asset_reference_run.hpp"
#include "imagegen/generation_services.hpp"
#include "imagegen/shot_image_run.hpp"
#include "imagegen_figcount/gate.hpp"
#include "imagegen_figcount/gate_switch.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "imagegen_fixture.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"
#include "promptkit_assets.hpp"
#include "support/captured_log.hpp"
#include "tiny_detector.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

// People on the stand-in's 40 x 32 renders, each 24 rows high on one ground
// line and placed symmetrically, so the mirrored pass sees the same boxes.
const std::string ONE = R"({"boxes":[[16,4,24,28]],"scores":[0.9],"labels":[1]})";
const std::string TWO = R"({"boxes":[[4,4,12,28],[28,4,36,28]],"scores":[0.9,0.9],"labels":[1,1]})";
const std::string THREE =
    R"({"boxes":[[4,4,12,28],[16,4,24,28],[28,4,36,28]],"scores":[0.9,0.9,0.9],)"
    R"("labels":[1,1,1]})";

constexpr std::int64_t FIRST_SEED = 9;

enum class Target { Shot, LocationPlate };

struct GateRunCase {
    std::string name;
    Target target = Target::Shot;
    // The compiled shot's framing; its cast is two.
    std::string framing = "wide_establishing";
    // What both detectors see on every render.
    std::string seen;
    std::size_t renders = 1;
    // Each figure-count record: its verdict, then its count, reason or counts.
    std::vector<std::string> records;
    // The one notice expected, "{0}" standing for the row's id and "{1}" for
    // the shot's; empty: none.
    std::string notice;

    friend void PrintTo(const GateRunCase& c, std::ostream* out) { *out << c.name; }
};

// Each "figcount" record as "{verdict} {count|reason|counts}".
std::vector<std::string> gate_records(const std::string& log) {
    const auto field = [](const std::string& line, const std::string& key) -> std::string {
        const auto at = line.find(" " + key + "=");
        if (at == std::string::npos) return "";
        const auto start = at + key.size() + 2;
        return line.substr(start, line.find(' ', start) - start);
    };
    std::vector<std::string> records;
    for (const std::string& line : prompt_lines(log)) {
        if (!line.starts_with("figcount ")) continue;
        std::string detail = field(line, "count");
        if (detail.empty()) detail = field(line, "reason");
        if (detail.empty()) detail = field(line, "counts");
        records.push_back(field(line, "verdict") + " " + detail);
    }
    return records;
}

// The seed of the image kept: the last re-roll's, else the first.
std::int64_t kept_seed(const std::string& log) {
    std::int64_t seed = FIRST_SEED;
    const std::string key = " reroll_seed=";
    for (const std::string& line : prompt_lines(log)) {
        if (const auto at = line.find(key); at != std::string::npos)
            seed = std::stoll(line.substr(at + key.size()));
    }
    return seed;
}

// What a run left: its row's id, status and seed, and its image file.
struct Kept {
    std::string id;
    std::string status;
    std::optional<std::int64_t> seed_used;
    fs::path file;
};

class FigureGateRuns : public ImagegenTest, public ::testing::WithParamInterface<GateRunCase> {
protected:
    static void SetUpTestSuite() { tolvane::testing::use_test_onnx_runtime(); }

    void SetUp() override {
        ImagegenTest::SetUp();
        auto connection = db();
        plant_compilable_shot(connection, id, shot, GetParam().framing, 2);
        auto standin = standins::comfyui::ComfyStandin::start({});
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_standin = std::move(*standin);
        ASSERT_TRUE(comfy::save_settings(m_app_dir.path(),
                                         {.enabled = true, .base_url = m_standin->base_url()}));
        ASSERT_TRUE(figcount::store_gate_switch(m_app_dir.path(), true));
        const fs::path models = figcount::models_dir(m_app_dir.path());
        fs::create_directories(models);
        m_models = std::make_unique<tolvane::testing::TinyEnsemble>(models, GetParam().seen,
                                                                    GetParam().seen);
        m_gate = std::make_unique<figcount::FigureGate>(m_models->table());
    }

    // Renders the case's target with the "prompts" lines captured until the
    // advisory count, if one started, has logged.
    Kept render(Target target) {
        GenerationServices services{.runtime = m_runtime,
                                    .app = m_state,
                                    .auth = m_auth,
                                    .places = {m_app_dir.path(), system_clock()},
                                    .clock = system_waitable_clock(),
                                    .render = {},
                                    .figure_gate = m_gate.get()};
        const tolvane::testing::CapturedLog log("off,prompts=info");
        Kept kept;
        if (target == Target::Shot) {
            const auto row = value_of(without_cause(generate_shot_image(
                {.project_id = id, .shot_id = shot, .seed = FIRST_SEED, .promptkit = true},
                services)));
            kept = {row.id, row.status, row.seed_used, still_path(row.id)};
        } else {
            const auto image = value_of(
                without_cause(generate_asset_reference({.project_id = id,
                                                        .asset_version_id = "yard-v1",
                                                        .seed = FIRST_SEED,
                                                        .quality = storyboard::ComfyQuality::Draft,
                                                        .promptkit = true},
                                                       services)));
            kept = {image.id, image.status, image.seed_used,
                    storyboard::reference_images_dir(id) / (image.id + ".png")};
        }
        // Shutdown waits for the background work, the advisory count included.
        EXPECT_TRUE(m_runtime.shutdown(std::chrono::seconds(30)));
        m_log = log.text();
        return kept;
    }

    std::size_t renders_sent() const {
        std::size_t sent = 0;
        for (const auto& entry : m_standin->server().request_log().entries())
            sent += entry.method == "POST" && entry.path == "/prompt" ? 1 : 0;
        return sent;
    }

    tolvane::testing::TempDir m_app_dir;
    std::unique_ptr<standins::comfyui::ComfyStandin> m_standin;
    std::unique_ptr<tolvane::testing::TinyEnsemble> m_models;
    std::unique_ptr<figcount::FigureGate> m_gate;
    ManagedState m_state;
    auth::AuthState m_auth{auth::make_auth_config(std::nullopt)};
    Runtime m_runtime{RuntimeOptions{.async_threads = 1, .blocking_threads = 2}};
    NoticeRecorder m_notices;
    std::string m_log;
};

TEST_P(FigureGateRuns, CountEveryAttemptAndKeepTheLastRender) {
    const GateRunCase& c = GetParam();
    const Kept kept = render(c.target);

    EXPECT_EQ(renders_sent(), c.renders);
    EXPECT_EQ(gate_records(m_log), c.records) << m_log;
    std::vector<std::string> notices;
    if (!c.notice.empty()) notices.push_back(fmt::format(fmt::runtime(c.notice), kept.id, shot));
    EXPECT_EQ(m_notices.notices(), notices);

    EXPECT_EQ(kept.status, "rendered");
    const std::int64_t seed = kept_seed(m_log);
    EXPECT_EQ(kept.seed_used, seed);
    // The stand-in's pixels follow from the seed: the file is the kept attempt's render.
    EXPECT_EQ(tolvane::testing::read_file(kept.file),
              standins::comfyui::seeded_png(standins::comfyui::OutputSize::Small,
                                            static_cast<std::uint64_t>(seed)));
}

const std::string NOTICE_SHOT =
    R"({{"generationId":"{0}","shotId":"{1}","assetVersionId":null,"expected":2,)"
    R"("attemptCounts":[3,3,3],)"
    R"("message":"Figure count checks failed on all 3 attempts (expected 2, saw 3, 3, 3) )"
    "\u2014 the kept image may show the wrong number of characters.\"}}";
const std::string NOTICE_PLATE =
    R"({{"generationId":"{0}","shotId":null,"assetVersionId":"yard-v1","expected":0,)"
    R"("attemptCounts":[1,1,1],"message":"Figure count checks failed on all 3 attempts )"
    "(expected 0, saw 1, 1, 1) \u2014 the kept image may show the wrong number of "
    "characters.\"}}";

INSTANTIATE_TEST_SUITE_P(
    Cases, FigureGateRuns,
    ::testing::Values(
        GateRunCase{.name = "wide_shot_seen_as_cast", .seen = TWO, .records = {"pass 2"}},
        GateRunCase{.name = "wide_shot_seen_one_too_many_every_time",
                    .seen = THREE,
                    .renders = 3,
                    .records = {"mismatch 3", "mismatch 3", "mismatch 3", "exhausted 3,3,3"},
                    .notice = NOTICE_SHOT},
        // The enforcing gate leaves the close framing to the advisory count.
        GateRunCase{.name = "close_shot_gets_only_the_advisory_count",
                    .framing = "close_single",
                    .seen = TWO,
                    .records = {"skip framing_not_wide", "advisory 2"}},
        GateRunCase{.name = "location_plate_with_a_figure_every_time",
                    .target = Target::LocationPlate,
                    .seen = ONE,
                    .renders = 3,
                    .records = {"mismatch 1", "mismatch 1", "mismatch 1", "exhausted 1,1,1"},
                    .notice = NOTICE_PLATE}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace tolvane::imagegen
