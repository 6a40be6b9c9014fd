// The render run against the image server stand-in, whose jobs take no time:
// a still and a clip end to end, the failures of every step, the time limit,
// the refusal by admission, and the admission guard on every road. The
// progress events are read back from the installed emitter.

#include "comfy_render/render_run.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <limits>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "comfy_client/comfy_log.hpp"
#include "comfy_client/reference_upload.hpp"
#include "comfy_render/reference_resolution.hpp"
#include "comfy_render/render_admission.hpp"
#include "comfyui/png_image.hpp"
#include "comfyui_standin/standin_fixture.hpp"
#include "fast_clock.hpp"
#include "infra/managed_state.hpp"
#include "infra/runtime.hpp"

namespace tolvane::imagegen::comfy {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using standins::BreakAnswer;
using standins::Fault;
using standins::comfyui::JobEnd;
using standins::comfyui::JobScript;
using Strings = std::vector<std::string>;

// The largest 64-bit value is the hardest to carry. A signed integer would turn it into -1, and a
// double would round 2^64-1 up to 2^64, so a run that passed the seed through either would fail
// the equality check on the queued graph.
constexpr std::uint64_t TOP_SEED = std::numeric_limits<std::uint64_t>::max();

// The title goes under _meta only when there is one, so an untitled node has no _meta key at all.
// The "tol:" titles are what mark the prompt, the params, the output and the reference slots in
// these graphs.
json node(std::string_view class_type, json inputs, std::string_view title = "") {
    json made = {{"class_type", class_type}, {"inputs", std::move(inputs)}};
    if (!title.empty()) made["_meta"] = {{"title", title}};
    return made;
}

// A link names the source node and its output index. Index 0 is fixed here, so these graphs can
// only wire up a node's first output.
json link(std::string_view id) {
    return json::array({id, 0});
}

// A still graph the stand-in runs: the sampler "5" is the params node, the
// save node "4" the output; every reference slot is a LoadImage from "10" on.
json still_graph(const Strings& ref_slots = {}) {
    // The stored values differ on purpose from those still() asks for: an empty text, seed 1 and
    // 20 steps against a real prompt, TOP_SEED and 3 steps. A run that forwarded the graph without
    // filling it in would therefore show up in the queued graph.
    json graph = {
        {"1", node("EmptyLatentImage", {{"width", 64}, {"height", 64}})},
        {"2", node("CLIPTextEncode", {{"text", ""}}, "tol:positive")},
        {"3", node("VAEDecode", {{"samples", link("5")}, {"vae", link("7")}})},
        {"4", node("SaveImage", {{"images", link("3")}}, "tol:output")},
        {"5", node("KSampler",
                   {{"seed", 1},
                    {"steps", 20},
                    {"cfg", 1.0},
                    {"positive", link("2")},
                    {"latent_image", link("1")}},
                   "tol:params")},
        {"7", node("VAELoader", {{"vae_name", "flux2-vae.safetensors"}})},
    };
    // Ids follow slot order and stay clear of the fixed nodes "1" to "7". With {"subject",
    // "location", "item:1"} the loaders become "10", "11" and "12", and the tests look them up by
    // these ids.
    int next = 10;
    for (const std::string& slot : ref_slots) {
        graph[std::to_string(next++)] = node("LoadImage", {{"image", "x.png"}}, "tol:ref:" + slot);
    }
    return graph;
}

// A clip graph: the decoded frames become a video that "4" saves (animated),
// with a LoadImage for each keyframe slot from "20" on.
json clip_graph(const Strings& frame_slots) {
    json graph = still_graph();
    graph["6"] = node("CreateVideo", {{"images", link("3")}, {"fps", 24.0}});
    // Assigning to "4" replaces the SaveImage node, so the graph still has a single node titled
    // "tol:output" and it now writes a video. A clip graph without frame slots thereby doubles as
    // the wrong kind of workflow for a still.
    graph["4"] = node("SaveVideo", {{"video", link("6")}}, "tol:output");
    // The first frame slot gets id "20" and the second "21", which is how the keyframe test tells
    // the filled loader from the pruned one.
    int next = 20;
    for (const std::string& frame : frame_slots) {
        graph[std::to_string(next++)] =
            node("LoadImage", {{"image", "x.png"}}, "tol:frame:" + frame);
    }
    return graph;
}

// Equal seeds have to give equal bytes: tests call this once for the request and again to work out
// the expected upload name. Different seeds stand for different images, so a mix-up between slots
// is noticed.
std::string png(std::uint64_t seed) {
    return standins::comfyui::seeded_png(standins::comfyui::OutputSize::Small, seed);
}

// Counts the renders it admitted that still hold their guard; refuses all when told to.
class CountingAdmission final : public RenderAdmission {
public:
    std::expected<AdmissionGuard, RenderRefusal> admit_render(
        const AdmissionRequest& request) override {
        const std::lock_guard lock(m_mutex);
        // The request is recorded before the refusal is looked at, so asked() also lists the
        // renders that were turned away.
        m_asked.push_back(request);
        if (m_refusal) return std::unexpected(*m_refusal);
        ++m_in_flight;
        // The count is raised just above and handed over to the InFlight token. From here on the
        // guard alone decides when the render stops counting.
        return AdmissionGuard(InFlight{&m_in_flight});
    }

    // Call this before the render starts. The refusal is copied out on each admission and is not
    // cleared, so it applies to every later render as well.
    void refuse_with(RenderRefusal refusal) { m_refusal = std::move(refusal); }
    // The counter is atomic and read without the mutex, because the progress emitter reads it in
    // the middle of a render while the test's thread is waiting.
    int in_flight() const { return m_in_flight; }
    std::vector<AdmissionRequest> asked() const {
        const std::lock_guard lock(m_mutex);
        return m_asked;
    }

private:
    struct InFlight {
        // Takes over a count that was already raised; it doesn't raise it itself. Each increment
        // in admit_render must be matched by exactly one token.
        explicit InFlight(std::atomic<int>* count) : m_count(count) {}
        // The source gives up its pointer, so only the final holder lowers the count. Without the
        // exchange, moving the token into the guard would lower it once for the temporary and
        // again for the guard, taking one render from 1 to -1.
        InFlight(InFlight&& other) noexcept : m_count(std::exchange(other.m_count, nullptr)) {}
        // A copy would lower the same count a second time.
        InFlight(const InFlight&) = delete;
        ~InFlight() {
            if (m_count != nullptr) --*m_count;
        }
        std::atomic<int>* m_count;
    };

    mutable std::mutex m_mutex;
    std::vector<AdmissionRequest> m_asked;
    std::optional<RenderRefusal> m_refusal;
    // Tokens point straight at this member, so the admission has to outlive the guards it gave
    // out. The fixture holds it through a shared pointer for the whole test.
    std::atomic<int> m_in_flight{0};
};

class RenderRunTest : public tolvane::testing::StandinFixture {
protected:
    void SetUp() override {
        start({.tls = tolvane::testing::loopback_identity()});
        m_app.manage<RenderAdmission>(m_admission);
        // The emitter captures the fixture and is called while a render runs, so what it writes is
        // guarded by m_mutex.
        set_progress_emitter([this](const ComfyProgress& progress) -> TextResult<void> {
            const std::lock_guard lock(m_mutex);
            m_events.push_back(progress);
            // Only the run's own "queued" event has a message; the ones relayed from the socket
            // have none. Sampling on the first kind shows whether the guard was already held when
            // the graph was about to wait on the instance.
            if (progress.stage == "queued" && progress.message) {
                m_in_flight_when_queued = m_admission->in_flight();
            }
            // The event is stored before the throw, so it still shows in events(). Unwinding
            // releases the lock, which lets the emitter take it again for the error event that
            // follows. The stage to throw on is empty by default and then matches no named stage.
            if (progress.stage == m_throw_on) throw std::runtime_error("the window went away");
            return {};
        });
    }
    // The installed emitter holds a pointer to this fixture and would dangle once the fixture is
    // gone, so it is taken out before destruction.
    void TearDown() override { set_progress_emitter({}); }

    // A request for a shot with three sampling steps, which is where the expected "1/3" to "3/3"
    // comes from. It names the reference slots in the graph but supplies no references; tests that
    // declare slots add those themselves.
    ComfyRenderRequest still(Strings ref_slots = {}) const {
        return {.target = {.kind = TargetKind::Shot, .id = "shot-1"},
                .steps = 3,
                .dims = RenderSize{96, 64},
                .base_url = m_standin->base_url(),
                .workflow_json = still_graph(ref_slots).dump(2),
                .generation_id = "gen-1",
                .prompt = "a lighthouse at dusk",
                .seed = TOP_SEED,
                .cfg = 3.5};
    }

    // Two results are nested here. The outer one says whether the task itself came to an end and
    // is a test failure when it did not; the inner one is the render's own outcome, which the
    // failure tests examine. Waiting on get() means a test reads events and logs only once the run
    // has answered.
    KindedResult<std::string> render(const ComfyRenderRequest& request,
                                     RenderOptions options = {}) {
        auto outcome =
            run_with_admission(m_runtime.async_executor(), m_app, request, options).get();
        EXPECT_TRUE(outcome.has_value()) << outcome.error().display();
        // An outer error is folded into the inner type, so a test that goes on to check
        // has_value() stops there instead of reading an absent result.
        if (!outcome) return std::unexpected(outcome.error().display());
        return std::move(*outcome);
    }

    // Hands out a copy made under the lock, so callers can walk through it without holding the
    // mutex the emitter needs.
    std::vector<ComfyProgress> events() const {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    // The stages with every run of socket-relayed ones ("queued"/"running"
    // without a message) folded into one "socket".
    Strings stage_outline() const {
        Strings outline;
        for (const ComfyProgress& event : events()) {
            // The missing message is the only thing that tells a relayed "queued" from the run's
            // own, as both have the same stage name.
            const bool relayed =
                (event.stage == "queued" || event.stage == "running") && !event.message;
            const std::string said = relayed ? "socket" : event.stage;
            // Only relayed events are folded. For example "queued" with a message, then "queued",
            // "running", "running" without one, then "done" gives queued, socket, done. An event
            // of the run's own is kept even when it repeats, so a doubled "error" or "queued"
            // can't hide.
            if (outline.empty() || outline.back() != said || !relayed) outline.push_back(said);
        }
        return outline;
    }

    std::size_t requests(const std::string& method, const std::string& path) const {
        const auto entries = m_standin->server().request_log().entries();
        return std::count_if(entries.begin(), entries.end(), [&](const auto& entry) {
            return entry.method == method && entry.path == path;
        });
    }

    // The prompt id the run logged when the instance accepted its graph.
    std::string queued_prompt_id() const {
        // The render returns only bytes, so its prompt id is taken from the log. The text between
        // the first "=" and the next space is the id: "prompt_id=abc x" gives "abc". The first
        // match wins, so a test should run one render before asking.
        const std::string text = m_log.text();
        const auto line = text.find("queued ComfyUI prompt prompt_id=");
        if (line == std::string::npos) return "";
        const auto start = text.find('=', line) + 1;
        return text.substr(start, text.find(' ', start) - start);
    }

    // The graph the instance ran for the render.
    json queued_graph() const {
        // The graph is the third element of the prompt array in a history entry. Without an entry
        // the result is a null JSON value, for instance when the graph was not accepted.
        const auto entry = m_standin->jobs().history(queued_prompt_id());
        return entry ? entry->prompt.at(2) : json();
    }

    // The bytes of the file the instance saved for the render.
    std::string saved_output() const {
        const auto entry = m_standin->jobs().history(queued_prompt_id());
        // An empty string stands for no saved file, so comparing it with downloaded bytes fails
        // rather than throws.
        if (!entry || entry->outputs.empty()) return "";
        // A saved video is listed under images too, which lets the clip test use the same lookup.
        // Only the first file of the first output is read.
        const auto& saved = entry->outputs.begin()->second.images.at(0);
        return get("/view?filename=" + form_encode(saved.filename) +
                   "&subfolder=" + form_encode(saved.subfolder) + "&type=" + saved.type)
            .body;
    }

    Runtime m_runtime{RuntimeOptions{.async_threads = 2, .blocking_threads = 1}};
    ManagedState m_app;
    std::shared_ptr<CountingAdmission> m_admission = std::make_shared<CountingAdmission>();
    mutable std::mutex m_mutex;
    std::vector<ComfyProgress> m_events;
    std::string m_throw_on;
    // Starts at -1 so that a run which sent no "queued" event can be told from one that sent it
    // with no guard held.
    int m_in_flight_when_queued = -1;
    // Several helpers and checks read this captured text; queued_prompt_id() depends on the
    // wording of one of its lines.
    ComfyLog m_log;
};

TEST_F(RenderRunTest, AStillWithThreeReferencesIsUploadedQueuedFollowedAndDownloaded) {
    ComfyRenderRequest request = still({"subject", "location", "item:1"});
    // The role "prop" has no slot of its own name and fills "item:1", since it is neither the
    // subject nor the location. Three different images make sure each one lands in its own slot.
    request.references = {{"subject", png(1)}, {"location", png(2)}, {"prop", png(3)}};
    const auto bytes = render(request);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;

    EXPECT_EQ(*bytes, saved_output());
    // A PNG file starts with one non-text byte followed by the letters "PNG", hence offset 1 and
    // length 3.
    EXPECT_EQ(bytes->substr(1, 3), "PNG");
    EXPECT_EQ(requests("POST", "/upload/image"), 3U);
    const json graph = queued_graph();
    // The expected name is computed from the image bytes alone, so this ties the content of each
    // reference to the node that loads it.
    EXPECT_EQ(graph["10"]["inputs"]["image"], reference_upload_name(png(1)));
    EXPECT_EQ(graph["11"]["inputs"]["image"], reference_upload_name(png(2)));
    EXPECT_EQ(graph["12"]["inputs"]["image"], reference_upload_name(png(3)));
    EXPECT_EQ(graph["2"]["inputs"]["text"], "a lighthouse at dusk");
    // All 64 bits of the seed reach the instance as an unsigned number.
    EXPECT_TRUE(graph["5"]["inputs"]["seed"].is_number_unsigned());
    EXPECT_EQ(graph["5"]["inputs"]["seed"].get<std::uint64_t>(), TOP_SEED);
    EXPECT_EQ(graph["5"]["inputs"]["steps"], 3);

    EXPECT_EQ(stage_outline(),
              (Strings{"uploading_refs", "queued", "socket", "downloading", "done"}));
    const auto sent = events();
    EXPECT_EQ(sent.front().message, "Uploading 3 image(s)…");
    EXPECT_EQ(sent.at(1).message, "Queued on ComfyUI…");
    Strings steps;
    for (const ComfyProgress& event : sent) {
        EXPECT_EQ(event.generation_id, "gen-1");
        EXPECT_EQ(event.shot_id, "shot-1");
        // A shot target fills shot_id and leaves the asset version empty; the clip test below
        // checks the reverse. The kind stays absent for a still.
        EXPECT_EQ(event.asset_version_id, std::nullopt);
        EXPECT_EQ(event.kind, std::nullopt);
        // A step is taken to come with its total, so total_steps is read without a check of its
        // own.
        if (event.step) steps.push_back(fmt::format("{}/{}", *event.step, *event.total_steps));
    }
    EXPECT_EQ(steps, (Strings{"1/3", "2/3", "3/3"}));

    ASSERT_EQ(m_admission->asked().size(), 1U);
    EXPECT_EQ(m_admission->asked()[0].vram_floor_mb, 0U);
    // One guard held at "queued" and none after the answer show that admission covers the time on
    // the instance and is given back on success.
    EXPECT_EQ(m_in_flight_when_queued, 1);
    EXPECT_EQ(m_admission->in_flight(), 0);
    EXPECT_NE(m_log.text().find("ws=true"), std::string::npos) << m_log.text();
    EXPECT_NE(m_log.text().find("downloaded ComfyUI output"), std::string::npos);
}

TEST_F(RenderRunTest, AClipWithOneOfTwoKeyframesPrunesTheOtherAndKeepsItsVideo) {
    ComfyRenderRequest request = still();
    request.target = {.kind = TargetKind::AssetVersion, .id = "version-9"};
    request.workflow_json = clip_graph({"first", "last"}).dump();
    // Only the "first" slot gets an image, leaving "last" without one. A still with an unfilled
    // slot is an error, while a clip drops the slot and goes on.
    request.keyframes = {{"first", png(4)}};
    request.frames = 49;
    request.video = true;
    request.video_slots = true;
    const auto bytes = render(request);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;

    EXPECT_EQ(*bytes, saved_output());
    const json graph = queued_graph();
    EXPECT_EQ(graph["20"]["inputs"]["image"], reference_upload_name(png(4)));
    // The unfilled loader is removed before queueing; had it stayed, the instance would have been
    // asked to load the placeholder "x.png".
    EXPECT_FALSE(graph.contains("21"));
    EXPECT_EQ(m_admission->asked().at(0).vram_floor_mb, VIDEO_VRAM_FLOOR_MB);
    EXPECT_TRUE(m_admission->asked().at(0).video);
    EXPECT_EQ(stage_outline(),
              (Strings{"uploading_refs", "queued", "socket", "downloading", "done"}));
    for (const ComfyProgress& event : events()) {
        // Every event of a clip is marked, the first and the last included, so the check runs over
        // all of them and not just the relayed ones.
        EXPECT_EQ(event.kind, "video");
        EXPECT_EQ(event.asset_version_id, "version-9");
        EXPECT_EQ(event.shot_id, std::nullopt);
    }
    EXPECT_NE(m_log.text().find("pruned the unfilled slots off a video graph"), std::string::npos);
    EXPECT_EQ(m_admission->in_flight(), 0);
}

TEST_F(RenderRunTest, ACompiledChainIsUploadedUnderItsOwnNamesAndSpliced) {
    ComfyRenderRequest request = still();
    // The graph from still() declares no reference slots, so the LoadImage nodes found later can
    // only come from the splice.
    request.chain_references = {{"pk_hero.png", png(5), "hero"}, {"pk_room.png", png(6), "room"}};
    request.guidance = 2.5F;
    const auto bytes = render(request);
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;

    Strings loaded;
    const json graph = queued_graph();
    for (const auto& [id, entry] : graph.items()) {
        if (entry["class_type"] == "LoadImage") loaded.push_back(entry["inputs"]["image"]);
    }
    // The ids the splice gives its nodes are not part of what is tested, so the names are sorted
    // before they are compared.
    std::sort(loaded.begin(), loaded.end());
    // Chain images keep the names given in the request, unlike slot references, whose upload names
    // are worked out from their bytes.
    EXPECT_EQ(loaded, (Strings{"pk_hero.png", "pk_room.png"}));
    EXPECT_EQ(events().front().message, "Uploading 2 image(s)…");
    EXPECT_NE(m_log.text().find("spliced a compiled reference chain onto the workflow "
                                "generation_id=gen-1 chain=2 guidance=2.5"),
              std::string::npos)
        << m_log.text();
}

TEST_F(RenderRunTest, ExtraReferencesAreNeitherUploadedNorAnError) {
    // One slot is declared and three references are on offer. Only the subject is used, so the
    // upload count and the first message both have to say 1 and not 3.
    ComfyRenderRequest request = still({"subject"});
    request.references = {{"subject", png(1)}, {"location", png(2)}, {"prop", png(3)}};
    ASSERT_TRUE(render(request).has_value());
    EXPECT_EQ(requests("POST", "/upload/image"), 1U);
    EXPECT_EQ(events().front().message, "Uploading 1 image(s)…");
    EXPECT_NE(m_log.text().find("extras unused resolved=3 declared=1"), std::string::npos)
        << m_log.text();
}

TEST_F(RenderRunTest, WithoutASocketTheRunPollsAndATrailingSlashAddsNoSecondOne) {
    // An answer of 503 makes the WebSocket handshake fail while the other routes go on working, so
    // the run has to finish by polling.
    m_standin->server().faults().set("GET", "/ws", {.status = 503});
    ComfyRenderRequest request = still();
    // With two slashes at the end, plain joining would ask for "///prompt". The request log is
    // matched against the exact path "/prompt", so the count of 1 below shows that the slashes
    // were dropped.
    request.base_url += "//";
    const auto bytes = render(request, {.follow = {.poll_interval = 5ms}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;
    // Nothing to upload: the first event is "queued", and without the socket
    // nothing comes between it and the download.
    EXPECT_EQ(stage_outline(), (Strings{"queued", "downloading", "done"}));
    EXPECT_EQ(requests("POST", "/prompt"), 1U);
    EXPECT_NE(m_log.text().find("progress socket unavailable — polling /history instead"),
              std::string::npos);
    EXPECT_NE(m_log.text().find("ws=false"), std::string::npos);
}

// An instance behind TLS: followed over its wss:// socket when its
// certificate verifies, and by polling /history, as without a socket, when
// the socket refuses it.
struct SecureCase {
    std::string name;
    // Applies to the progress socket alone; the other requests trust the certificate in both
    // cases.
    bool socket_trusts_it;
    Strings outline;
    Strings steps;
    std::string logged;
};

// GoogleTest finds this by argument lookup and prints the name in place of the raw bytes of the
// struct. It has to stay in the namespace of the type to be found.
void PrintTo(const SecureCase& c, std::ostream* out) {
    *out << c.name;
}

class RenderRunOverTlsTest : public RenderRunTest,
                             public ::testing::WithParamInterface<SecureCase> {};

TEST_P(RenderRunOverTlsTest, AnHttpsInstanceIsFollowedOverItsSecureSocketOrByPolling) {
    const SecureCase& secure = GetParam();
    ComfyRenderRequest request = still();
    request.base_url = *m_standin->secure_base_url();
    const tls::ClientTrust trusted = tolvane::testing::loopback_trust();
    // The HTTP requests and the socket take separate trust settings. With an empty trust for the
    // socket only, queueing and downloading still work over TLS, and just the handshake fails on
    // the self-signed certificate.
    const auto bytes =
        render(request, {.server_trust = trusted,
                         .socket_trust = secure.socket_trusts_it ? trusted : tls::ClientTrust{},
                         .follow = {.poll_interval = 5ms}});
    ASSERT_TRUE(bytes.has_value()) << bytes.error().message;

    EXPECT_EQ(*bytes, saved_output());
    EXPECT_EQ(stage_outline(), secure.outline);
    Strings steps;
    for (const ComfyProgress& event : events()) {
        if (event.step) steps.push_back(fmt::format("{}/{}", *event.step, *event.total_steps));
    }
    // Step counts arrive over the socket only, so the polled case expects none although its output
    // is the same.
    EXPECT_EQ(steps, secure.steps);
    EXPECT_NE(m_log.text().find(secure.logged), std::string::npos) << m_log.text();
}

// The last argument turns the case names into test names, which may hold only letters, digits and
// underscores. That is why these names have no spaces, unlike the descriptions in the other
// suites.
INSTANTIATE_TEST_SUITE_P(
    Sockets, RenderRunOverTlsTest,
    ::testing::Values(
        SecureCase{"Trusted",
                   true,
                   {"queued", "socket", "downloading", "done"},
                   {"1/3", "2/3", "3/3"},
                   "ws=true"},
        SecureCase{"NotTrusted",
                   false,
                   {"queued", "downloading", "done"},
                   {},
                   "progress socket unavailable — polling /history instead error=ComfyUI "
                   "progress socket refused the connection: the server's certificate did not "
                   "verify: self-signed certificate"}),
    [](const ::testing::TestParamInfo<SecureCase>& secure) { return secure.param.name; });

TEST_F(RenderRunTest, WithNoAdmissionRegisteredEveryRenderIsAdmitted) {
    // No admission is put into this state, so the run finds none and goes ahead. The one managed
    // in m_app must not have been asked.
    const ManagedState bare;
    const auto outcome = run_with_admission(m_runtime.async_executor(), bare, still(), {}).get();
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->has_value()) << outcome->error().message;
    EXPECT_TRUE(m_admission->asked().empty());
}

struct RefusalCase {
    std::string what;
    bool video;
    // The video memory floor the admission must be asked for: zero for a still, the fixed video
    // floor for a clip.
    std::uint64_t floor;
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << c.what;
}

class RenderRefused : public RenderRunTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RenderRefused, SendsOneErrorAndNeverContactsTheInstance) {
    const std::string sentence =
        "A chat reply is still streaming on gpu-box. The render wasn't sent after waiting 90s "
        "— try again once the reply finishes.";
    const std::string record = R"({"poolHost":"gpu-box","retryable":true})";
    // The three texts take different ways out: the message goes to the progress event and the
    // returned error, the record goes with the error, and the detail shows up in the log.
    m_admission->refuse_with({.message = sentence,
                              .detail = R"({"reason":"waiting_on_chat","waitedS":90})",
                              .record = record});
    ComfyRenderRequest request = still();
    // Only the flag changes; the graph stays that of a still. This works because the refusal comes
    // before the graph is sent anywhere.
    request.video = GetParam().video;
    const auto bytes = render(request);
    ASSERT_FALSE(bytes.has_value());
    // The refusal keeps its kind and record on the way to the command's answer.
    EXPECT_EQ(bytes.error(), Rejection::refused(sentence, record));

    // A refused render has no "queued" event before its error, as nothing was queued.
    ASSERT_EQ(events().size(), 1U);
    EXPECT_EQ(events()[0].stage, "error");
    EXPECT_EQ(events()[0].message, sentence);
    // The log holds requests of every kind, so an empty one rules out an early upload or a socket
    // opened ahead of admission.
    EXPECT_TRUE(m_standin->server().request_log().entries().empty());
    const AdmissionRequest asked = m_admission->asked().at(0);
    EXPECT_EQ(asked.base_url, m_standin->base_url());
    EXPECT_EQ(asked.vram_floor_mb, GetParam().floor);
    EXPECT_EQ(asked.target.id, "shot-1");
    EXPECT_EQ(asked.generation_id, "gen-1");
    EXPECT_EQ(asked.video, GetParam().video);
    EXPECT_NE(m_log.text().find("ComfyUI generation refused by GPU coordination "
                                "generation_id=gen-1 "
                                R"(refusal={"reason":"waiting_on_chat","waitedS":90})"),
              std::string::npos)
        << m_log.text();
}

INSTANTIATE_TEST_SUITE_P(Kinds, RenderRefused,
                         ::testing::Values(RefusalCase{"a still", false, 0},
                                           RefusalCase{"a clip", true, VIDEO_VRAM_FLOOR_MB}));

// One failing step: how the stand-in or the request is set up for it, and
// the error the run ends with (whole, or its beginning when the rest is the
// HTTP client's own wording).
struct FailureCase {
    std::string what;
    // Runs after the request is built and before the render starts. It may change the request, set
    // a fault on a route or script the next job.
    std::function<void(ComfyRenderRequest&, standins::comfyui::ComfyStandin&)> arrange;
    std::string error;
    bool whole = true;
    // Whether the graph reached /prompt before the run failed.
    bool queued = true;
    // Left out by most cases, which then run under the default caps.
    OutputCaps caps;
    // Whether the instance gave no answer: the failure is then of the kind
    // unavailable, naming the instance.
    bool unanswered = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

class RenderFailure : public RenderRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RenderFailure, EndsWithOneErrorEventAndReleasesTheGuard) {
    ComfyRenderRequest request = still();
    GetParam().arrange(request, *m_standin);
    const auto bytes = render(request, {.follow = {.poll_interval = 5ms}, .caps = GetParam().caps});
    ASSERT_FALSE(bytes.has_value());
    // The whole message is compared where the app words it in full; otherwise only its beginning
    // is, so that changing parts such as a port or a parser's text don't matter.
    if (GetParam().whole) {
        EXPECT_EQ(bytes.error(), GetParam().error);
    } else {
        EXPECT_TRUE(bytes.error().message.starts_with(GetParam().error)) << bytes.error().message;
    }
    // An answer with an error status is a plain failure without a kind. Only a connection that
    // gave no answer at all is reported as unavailable.
    if (GetParam().unanswered) {
        EXPECT_EQ(bytes.error().kind, ErrorKind::Unavailable);
        EXPECT_EQ(bytes.error().record,
                  R"({"address":")" + m_standin->base_url() + R"(","what":"comfyui"})");
    } else {
        EXPECT_EQ(bytes.error().kind, std::nullopt);
    }

    const auto sent = events();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back().stage, "error");
    EXPECT_EQ(sent.back().message, bytes.error().message);
    // Both closing stages are counted together, so this catches a second error as well as a "done"
    // sent in spite of the failure.
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const ComfyProgress& event) {
                                return event.stage == "error" || event.stage == "done";
                            }),
              1);
    // Counts requests that arrived, whether or not they were accepted, so a /prompt that is
    // refused or dropped still expects 1. It also shows that a failed queueing is not sent again.
    EXPECT_EQ(requests("POST", "/prompt"), GetParam().queued ? 1U : 0U);
    EXPECT_NE(m_log.text().find("ComfyUI generation failed generation_id=gen-1 error=" +
                                bytes.error().message),
              std::string::npos);
    // The guard has to be given back on every road out, or a failed render would go on counting as
    // in flight.
    EXPECT_EQ(m_admission->in_flight(), 0);
}

using Standin = standins::comfyui::ComfyStandin;

// The values after the expected error are positional: whole, queued, caps, unanswered. So "false,
// true, {}, true" means a prefix match, a graph that reached /prompt, default caps and no answer
// from the instance.
INSTANTIATE_TEST_SUITE_P(
    Steps, RenderFailure,
    ::testing::Values(
        FailureCase{"a workflow that is not JSON",
                    [](ComfyRenderRequest& r, Standin&) { r.workflow_json = "{"; },
                    "Not valid JSON: ", false, false},
        FailureCase{"a slot the shot cannot fill",
                    [](ComfyRenderRequest& r, Standin&) {
                        r.workflow_json = still_graph({"subject", "item:1"}).dump();
                        r.references = {{"subject", png(1)}};
                    },
                    "Workflow requires a item:1 reference this shot doesn't have", true, false},
        FailureCase{"a slot the asset version cannot fill",
                    [](ComfyRenderRequest& r, Standin&) {
                        r.workflow_json = still_graph({"location"}).dump();
                        // The kind of target changes the end of the sentence: "this asset version"
                        // here, "this shot" in the case above.
                        r.target = {.kind = TargetKind::AssetVersion, .id = "v"};
                    },
                    "Workflow requires a location reference this asset version doesn't have", true,
                    false},
        FailureCase{
            "a refused upload",
            [](ComfyRenderRequest& r, Standin& s) {
                // The graph needs a slot with a matching reference, because without one nothing is
                // uploaded and the fault would not be met.
                r.workflow_json = still_graph({"subject"}).dump();
                r.references = {{"subject", png(1)}};
                s.server().faults().set("POST", "/upload/image",
                                        {.status = 507, .body = R"({"error":"full"})"});
            },
            R"(ComfyUI rejected the reference upload (507 Insufficient Storage): {"error":"full"})",
            true, false},
        FailureCase{"a splice onto a graph without a sink",
                    [](ComfyRenderRequest& r, Standin&) {
                        json graph = still_graph();
                        // The KSampler is the graph's only conditioning sink. The decoder, which
                        // read from it, is pointed at the latent node so that no link is left
                        // hanging and the missing sink is the one thing wrong.
                        graph.erase("5");
                        graph["3"]["inputs"]["samples"] = link("1");
                        r.workflow_json = graph.dump();
                        // Setting a guidance is enough to start the splice; this request has no
                        // chain references.
                        r.guidance = 3.0F;
                    },
                    "This workflow has no conditioning sink the app recognizes — a compiled "
                    "shot needs a BasicGuider or a KSampler to attach its reference chain to.",
                    true, false},
        FailureCase{"an instance nobody answers at",
                    [](ComfyRenderRequest& r, Standin& s) {
                        // The request arrives and the connection is then closed without a reply,
                        // which counts as unreachable. The expected text stops before the port, as
                        // that differs from run to run.
                        s.server().faults().set("POST", "/prompt",
                                                {.break_answer = BreakAnswer::DropConnection});
                        (void)r;
                    },
                    "ComfyUI is unreachable at http://127.0.0.1:",
                    false,
                    true,
                    {},
                    true},
        FailureCase{
            "a /prompt refusal with its body verbatim",
            [](ComfyRenderRequest&, Standin& s) {
                s.server().faults().set(
                    "POST", "/prompt",
                    {.status = 400,
                     .body = R"({"error":{"type":"invalid_prompt"},"node_errors":{}})"});
            },
            R"(ComfyUI rejected the workflow (400 Bad Request): {"error":{"type":"invalid_prompt"},"node_errors":{}})"},
        FailureCase{"a /prompt answer that is not JSON",
                    [](ComfyRenderRequest&, Standin& s) {
                        s.server().faults().set("POST", "/prompt",
                                                {.status = 200, .body = "queued!"});
                    },
                    "ComfyUI returned an unreadable /prompt response: ", false},
        FailureCase{"a /prompt answer without a prompt id",
                    [](ComfyRenderRequest&, Standin& s) {
                        // The key is there but holds a number. An id has to be a string, so this
                        // is treated like a missing one.
                        s.server().faults().set("POST", "/prompt",
                                                {.status = 200, .body = R"({"prompt_id":7})"});
                    },
                    "ComfyUI's /prompt response contained no prompt_id"},
        FailureCase{"an execution error",
                    [](ComfyRenderRequest&, Standin& s) {
                        s.jobs().script_next({.end = JobEnd::ExecutionError});
                    },
                    "ComfyUI execution error in KSampler: Allocation on device (out of memory)"},
        FailureCase{"an interruption",
                    [](ComfyRenderRequest&, Standin& s) {
                        s.jobs().script_next({.end = JobEnd::Interrupted});
                    },
                    "The ComfyUI job was interrupted."},
        FailureCase{
            "a still whose output node wrote a video",
            [](ComfyRenderRequest& r, Standin&) { r.workflow_json = clip_graph({}).dump(); },
            "The workflow's output node produced a video file, not a still. Tag the "
            "SaveImage node tol:output, or use this workflow for video."},
        FailureCase{"a download refused",
                    [](ComfyRenderRequest&, Standin& s) {
                        // The job itself succeeds, so the run gets past queueing and following
                        // before this fails. The error names the file that was asked for.
                        s.server().faults().set("GET", "/view", {.status = 404});
                    },
                    "ComfyUI image download failed for ComfyUI_00001_.png (404 Not Found)"},
        FailureCase{"a download that breaks off",
                    [](ComfyRenderRequest&, Standin& s) {
                        // Part of an answer arrives here, so the failure has no kind, whereas the
                        // dropped connection in the next case is reported as unavailable.
                        s.server().faults().set("GET", "/view",
                                                {.break_answer = BreakAnswer::TruncateBody});
                    },
                    "ComfyUI image download was truncated: ", false},
        FailureCase{"a download nobody answers",
                    [](ComfyRenderRequest&, Standin& s) {
                        s.server().faults().set("GET", "/view",
                                                {.break_answer = BreakAnswer::DropConnection});
                    },
                    "ComfyUI image download failed: ",
                    false,
                    true,
                    {},
                    true},
        FailureCase{"an output past the still cap",
                    [](ComfyRenderRequest&, Standin&) {},
                    "ComfyUI's output 'ComfyUI_00001_.png' is larger than 64 bytes, the most "
                    "Tolvane downloads for a still, so it was not downloaded.",
                    true,
                    true,
                    {.still = 64}},
        FailureCase{"an address with user information",
                    [](ComfyRenderRequest& r, Standin&) {
                        r.base_url.insert(r.base_url.find("//") + 2, "ann:secret@");
                    },
                    "Credentials in the server address are not supported", true, false}));

TEST_F(RenderRunTest, APromptPastItsTimeLimitIsAbandonedOnTheInstance) {
    // The job halts after its first step and doesn't finish by itself, so only the time limit can
    // end the run.
    m_standin->jobs().script_next({.hold_after_step = 1});
    // Lets the ten minutes of the limit go by without the test waiting for them.
    const FastClock clock;
    ComfyRenderRequest request = still();
    request.time_limit = 600s;
    // The stall window is set to 3600 s, well past the limit of 600 s. Otherwise the silence of
    // the held job could end the run as a stall before the limit is reached.
    const auto bytes =
        render(request, {.clock = &clock, .follow = {.stall_window = 3600s, .poll_interval = 5ms}});
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(), "The ComfyUI job ran past the 10-minute limit and was abandoned.");
    // Giving up locally would leave the job occupying the instance, so the run must also tell it
    // to stop, and do so once.
    EXPECT_EQ(requests("POST", "/interrupt"), 1U);
    EXPECT_NE(m_log.text().find("cancelled the abandoned ComfyUI prompt"), std::string::npos);
    EXPECT_EQ(events().back().stage, "error");
    EXPECT_EQ(m_admission->in_flight(), 0);
}

TEST_F(RenderRunTest, AThrowInsideTheRunStillSendsTheErrorAndReleasesTheGuard) {
    // By this stage the job is finished and the guard still held, so the throw tests the clean-up
    // late in a run. The "error" stage doesn't match, and that event gets through.
    m_throw_on = "downloading";
    const auto bytes = render(still());
    ASSERT_FALSE(bytes.has_value());
    EXPECT_EQ(bytes.error(),
              "The ComfyUI render stopped on an internal error: the window went away");
    EXPECT_EQ(events().back().stage, "error");
    EXPECT_EQ(events().back().message, bytes.error());
    EXPECT_EQ(m_in_flight_when_queued, 1);
    EXPECT_EQ(m_admission->in_flight(), 0);
}

// --- which references fill which slots ------------------------------------------

struct ResolutionCase {
    std::string what;
    // The slots of the workflow, in the order in which the resolved ones are expected back.
    Strings declared;
    // The roles of the references on offer. The number after "@" in the expected values is a
    // position in this list.
    Strings roles;
    // "slot@index" for each resolved slot, or the strict form's error.
    Strings strict;
    Strings lenient;
};

void PrintTo(const ResolutionCase& c, std::ostream* out) {
    *out << c.what;
}

// Writes each pairing as text so that a mismatch is easy to read: "item:1@0" means that slot
// "item:1" takes the first role in the list.
Strings said(const std::vector<SlotReference>& resolved) {
    Strings out;
    for (const SlotReference& ref : resolved)
        out.push_back(fmt::format("{}@{}", ref.slot, ref.index));
    return out;
}

class ReferenceResolution : public ::testing::TestWithParam<ResolutionCase> {};

TEST_P(ReferenceResolution, StrictForStillsLenientForClips) {
    const ResolutionCase& c = GetParam();
    const auto strict = resolve_references(c.declared, c.roles, TargetKind::Shot);
    // An error is wrapped into a list of one, so a single expected field serves both outcomes of
    // the strict form.
    EXPECT_EQ(strict ? said(*strict) : Strings{strict.error()}, c.strict);
    // The lenient form has no error to give; a slot that nothing fills is simply absent from its
    // result.
    EXPECT_EQ(said(resolve_video_references(c.declared, c.roles)), c.lenient);
}

// In the first case "subject" and "location" are matched by name at positions 2 and 1. The item
// slots then take the remaining roles in their order: "prop" at 0 and "costume" at 3. When a role
// occurs twice, as "subject" does later, the earlier position wins.
INSTANTIATE_TEST_SUITE_P(
    Slots, ReferenceResolution,
    ::testing::Values(ResolutionCase{"every slot filled, in declared order",
                                     {"subject", "location", "item:1", "item:2"},
                                     {"prop", "location", "subject", "costume"},
                                     {"subject@2", "location@1", "item:1@0", "item:2@3"},
                                     {"subject@2", "location@1", "item:1@0", "item:2@3"}},
                      ResolutionCase{
                          "a missing item slot",
                          {"subject", "item:1"},
                          {"subject"},
                          {"Workflow requires a item:1 reference this shot doesn't have"},
                          {"subject@0"}},
                      ResolutionCase{"a second subject keeps the first",
                                     {"subject"},
                                     {"subject", "subject"},
                                     {"subject@0"},
                                     {"subject@0"}},
                      ResolutionCase{"nothing declared", {}, {"subject"}, {}, {}}));

}  // namespace
}  // namespace tolvane::imagegen::comfy
