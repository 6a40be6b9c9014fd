// The GPU coordination commands through their wrappers, against the chat host
// and ComfyUI stand-ins and on the manager's virtual clock: what each command
// answers, which failures ride the record and which become the error text,
// what it leaves in the coordination state (registry, change counter,
// inboxes), and the chat send's park with its events.

#include "memory/gpu_commands.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "chat_host/chat_host.hpp"
#include "comfyui/comfy_standin.hpp"
#include "gpu_coordination/provider_lookup.hpp"
#include "gpu_coordination/refusals.hpp"
#include "gpu_coordination/virtual_time.hpp"
#include "gpu_coordination/wait_events.hpp"
#include "infra/json/codec.hpp"
#include "infra/managed_state.hpp"
#include "infra/paths.hpp"
#include "memory_fixture.hpp"
#include "support/command_call.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::memory {
namespace {

using namespace std::chrono_literals;
using testing::MemoryFixture;
using tolvane::testing::call_command;
using tolvane::testing::command_named;
using tolvane::testing::CommandReply;
namespace gc = gpu_coordination;

class RecordedWaitEvents final : public gc::WaitEvents {
public:
    // Both kinds of event go into one list as JSON text, so a test can compare their order and
    // exact wording together.
    void announce(const gc::GpuWaiting& waiting) override { add(json::to_text(waiting)); }
    void resolve(const gc::GpuWaitingResolved& resolved) override { add(json::to_text(resolved)); }
    // Returns a copy made under the lock, so the caller can compare it without holding the mutex.
    std::vector<std::string> sent() const {
        const std::lock_guard guard(m_mutex);
        return m_sent;
    }

private:
    void add(std::string payload) {
        const std::lock_guard guard(m_mutex);
        m_sent.push_back(std::move(payload));
    }
    // Held for each access to m_sent; mutable because sent() is const and still has to lock.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_sent;
};

// Parses a successful reply into T, which must be default constructible. ASSERT macros need a
// function returning void, so this uses EXPECT and falls back to an empty T: a bad reply is
// reported here and the caller's own checks go on without a crash.
template <class T>
T decoded(const CommandReply& reply) {
    EXPECT_TRUE(reply.ok) << reply.text;
    auto value = json::from_text<T>(reply.text);
    EXPECT_TRUE(value.has_value()) << reply.text;
    return value.value_or(T{});
}

class GpuCommands : public ::testing::Test {
protected:
    GpuCommands() {
        m_state.manage(m_memory.manager);
        // The source captures this and reads the members at call time. A set m_store_error wins
        // over the list, so a test can leave providers in place and still make the lookup fail.
        m_state.manage(std::make_shared<gc::ProviderSource>(
            [this]() -> TextResult<std::vector<chat::ModelProvider>> {
                if (m_store_error) return std::unexpected(*m_store_error);
                return m_providers;
            }));
        // Registered under the interface type rather than as RecordedWaitEvents; the fixture keeps
        // its own pointer to read the events back.
        m_state.manage<gc::WaitEvents>(m_events);
    }

    CommandReply call(std::string_view name, std::string arguments = "{}") {
        return call_command(command_named(gpu_command_table(), name), std::move(arguments),
                            m_state);
    }
    // A command that sleeps on the manager's clock, with the clock moved one
    // second whenever it sleeps; `each_step` runs before every move.
    CommandReply call_driven(
        std::string_view name, std::string arguments,
        const std::function<void(int)>& each_step = [](int) {}) {
        // The step number passed to each_step counts from 0 and the hook runs before the move, so
        // what step n changes is seen by a command polling each second at (n + 1) seconds.
        return gc::testing::drive<CommandReply>(
            m_memory.clock, [&] { return call(name, arguments); }, 1, each_step);
    }

    gc::GpuCoordinationState& coordination() { return *m_memory.manager->coordination(); }
    VirtualClock& clock() { return m_memory.clock; }

    MemoryFixture m_memory;
    std::vector<chat::ModelProvider> m_providers;
    std::optional<std::string> m_store_error;
    std::shared_ptr<RecordedWaitEvents> m_events = std::make_shared<RecordedWaitEvents>();
    tolvane::testing::TempDir m_data;
    // Declared after m_data because it reads that path while being built. It points the XDG data
    // directory at the temporary one, which keeps a test's settings file away from the user's own.
    tolvane::testing::ScopedEnv m_env{"XDG_DATA_HOME", m_data.path().string()};
    // The last member is destroyed first, so the provider lambda held here goes before the members
    // it reaches through this.
    ManagedState m_state;
};

chat::ModelProvider provider(std::string id, chat::ProviderKind kind, std::string base_url,
                             bool coordinated = true) {
    // enabled is not set here and keeps the type's default; the test of a disabled provider sets
    // it to false itself.
    return {.id = std::move(id),
            .kind = kind,
            .label = "GPU box",
            .base_url = std::move(base_url),
            .model = "writer:8b",
            .coordination_enabled = coordinated};
}

// ---- gpu_probe_provider -------------------------------------------------

class ProbeCommand : public GpuCommands {
protected:
    // Done in SetUp and not in the constructor because ASSERT_TRUE returns from a void function; a
    // failed start then skips the test body instead of dereferencing a missing host.
    void SetUp() override {
        auto host = standins::chat_host::ChatHost::start({.clock = &clock()});
        ASSERT_TRUE(host.has_value()) << host.error().display();
        m_host = std::move(*host);
    }
    std::size_t requests() const { return m_host->server().request_log().entries().size(); }

    std::unique_ptr<standins::chat_host::ChatHost> m_host;
};

// One answer serves both ways of being outside coordination: coordinationEnabled is false here
// even when the provider's own flag is true, as in the openai_opted_in row.
constexpr std::string_view UNCOORDINATED =
    R"({"providerId":"p","coordinationEnabled":false,"kind":null,"tier":"unknown",)"
    R"("version":null,"hasStatus":false,"hasUnload":false,"managementRoot":null,)"
    R"("hostKey":null,"ageSecs":null,"error":null})";

struct UngatedCase {
    const char* name;
    chat::ProviderKind kind;
    bool coordinated;
};

class ProbeGate : public ProbeCommand, public ::testing::WithParamInterface<UngatedCase> {};

TEST_P(ProbeGate, AnswersNothingKnownWithoutAskingOrStoring) {
    // The address is that of a running host, so the zero requests below come from the gate and not
    // from an endpoint that could not be reached.
    m_providers = {
        provider("p", GetParam().kind, m_host->openai_base_url(), GetParam().coordinated)};
    const auto reply = call("gpu_probe_provider", R"({"providerId":"p"})");
    ASSERT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, UNCOORDINATED);
    EXPECT_EQ(requests(), 0u);
    // The cache stays empty too, so an ungated provider cannot later be mistaken for one that was
    // probed.
    EXPECT_FALSE(coordination().capabilities().cached("p").has_value());
}

// The first two rows opt in with a kind that is not coordinated, the third has a coordinated kind
// without opting in; either condition alone is enough to close the gate.
INSTANTIATE_TEST_SUITE_P(
    Table, ProbeGate,
    ::testing::Values(UngatedCase{"openai_opted_in", chat::ProviderKind::Openai, true},
                      UngatedCase{"anthropic_opted_in", chat::ProviderKind::Anthropic, true},
                      UngatedCase{"ollama_not_opted_in", chat::ProviderKind::Ollama, false}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ProbeCommand, ACoordinatedProviderIsProbedEvenWhenDisabledAndItsRecordStored) {
    m_providers = {provider("p", chat::ProviderKind::Ollama, m_host->openai_base_url())};
    // Set by hand and asserted, so the test keeps its meaning whatever default enabled has.
    m_providers[0].enabled = false;
    ASSERT_FALSE(m_providers[0].enabled);
    const auto view =
        decoded<gc::BackendCapabilitiesPublic>(call("gpu_probe_provider", R"({"providerId":"p"})"));
    EXPECT_TRUE(view.coordination_enabled);
    EXPECT_EQ(view.kind, gc::BackendKind::OllamaDialect);
    EXPECT_EQ(view.tier, gc::CapabilityTier::Full);
    // The provider was given the OpenAI-style address, but the record must hold the server's root,
    // where the management routes start.
    EXPECT_EQ(view.management_root, m_host->base_url());
    EXPECT_EQ(view.error, std::nullopt);
    const auto stored = coordination().capabilities().cached("p");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->kind, gc::BackendKind::OllamaDialect);
    // The virtual clock has not moved since the probe, so the stored time can be compared for
    // equality.
    EXPECT_EQ(stored->probed_at, clock().monotonic_now());
}

TEST_F(ProbeCommand, AnEndpointThatDoesNotAnswerIsARecordNotAnError) {
    // Read while the host is still running, then used both as the provider's address and in the
    // expected error.
    const std::string base = m_host->openai_base_url();
    m_host->stop();
    m_providers = {provider("p", chat::ProviderKind::OpenaiCompatible, base)};
    const auto view =
        decoded<gc::BackendCapabilitiesPublic>(call("gpu_probe_provider", R"({"providerId":"p"})"));
    EXPECT_EQ(view.kind, gc::BackendKind::Unreachable);
    EXPECT_EQ(view.tier, gc::CapabilityTier::Unknown);
    EXPECT_EQ(view.error, "Could not reach " + base + "/models.");
    // The failed probe is cached like a successful one, so a later reader finds Unreachable and
    // not an absent record.
    EXPECT_TRUE(coordination().capabilities().cached("p").has_value());
}

// ---- the two commands that look a provider up ----------------------------

struct LookupCase {
    const char* command;
    std::optional<std::string> store_error;
    std::string expected;
};

class ProviderLookupFailure : public GpuCommands,
                              public ::testing::WithParamInterface<LookupCase> {};

TEST_P(ProviderLookupFailure, IsTheErrorText) {
    // The list has a provider, but not the one asked for: without a store error the id is simply
    // unknown, and with one the list is not reached at all.
    m_providers = {provider("other", chat::ProviderKind::Ollama, "http://gpu-box:11434/v1")};
    m_store_error = GetParam().store_error;
    const auto reply = call(GetParam().command, R"({"providerId":"p"})");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, GetParam().expected);
    // The wait command must look its provider up before it announces anything; otherwise the
    // interface would be told of a wait that never started.
    EXPECT_TRUE(m_events->sent().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, ProviderLookupFailure,
    ::testing::Values(LookupCase{"gpu_probe_provider", std::nullopt, "Provider not found."},
                      LookupCase{"gpu_probe_provider", "providers.json is unreadable",
                                 "providers.json is unreadable"},
                      LookupCase{"gpu_wait_for_render", std::nullopt, "Provider not found."},
                      LookupCase{"gpu_wait_for_render", "providers.json is unreadable",
                                 "providers.json is unreadable"}),
    [](const auto& tested) {
        // Test names must be unique within the suite. Each command appears twice, so the suffix
        // tells its unreadable store from its unknown provider.
        return std::string(tested.param.command) +
               (tested.param.store_error ? "_store" : "_unknown");
    });

// ---- gpu_pool_status ------------------------------------------------------

TEST_F(GpuCommands, ThePoolStatusIsThePublishedPoolsWithThisApplicationsJobs) {
    EXPECT_EQ(call("gpu_pool_status").text, "[]");
    // Published without any job of its own, so the busy kind found below comes from the render
    // marked on the same host key and shows that the two are merged by key.
    coordination().published_pools().publish({.host_key = "gpu-box:8188", .label = "GPU box"},
                                             clock().monotonic_now());
    auto render = m_memory.manager->mark_busy("gpu-box:8188", gc::BusyKind::Render);
    // The pool was published just before this move and not again, so its age reads exactly 80
    // seconds and it counts as stale, while the held render still shows.
    clock().advance(80s);
    const auto pools = decoded<std::vector<gc::RemotePoolInfo>>(call("gpu_pool_status"));
    ASSERT_EQ(pools.size(), 1u);
    EXPECT_EQ(pools[0].host_key, "gpu-box:8188");
    EXPECT_EQ(pools[0].busy, gc::BusyKind::Render);
    EXPECT_TRUE(pools[0].stale);
    EXPECT_EQ(pools[0].age_secs, 80u);
}

// ---- comfy_gpu_status and comfy_free_models ----------------------------

class ComfyCommands : public GpuCommands {
protected:
    void SetUp() override {
        // The card and the server get the same clock as the commands, so a driven test moves all
        // of them together.
        auto standin = standins::comfyui::ComfyStandin::start(
            {.card = {.clock = &clock()}, .clock = &clock()});
        ASSERT_TRUE(standin.has_value()) << standin.error().display();
        m_comfy = std::move(*standin);
    }
    // comfy_settings.json as a user's hand or an older version may have left it.
    void store_settings(std::string_view base_url, std::string_view min_free = "null",
                        bool coordinate = true) {
        // The address goes between quotes unescaped, so callers pass JSON-escaped text. min_free
        // is inserted bare and has to be a JSON value itself, such as null or 4096. Doubled braces
        // are fmt's way to write a literal one.
        tolvane::testing::write_file(
            paths::app_data_dir() / "comfy_settings.json",
            fmt::format(R"({{"enabled":false,"baseUrl":"{}","defaultWorkflowId":null,)"
                        R"("defaultVideoWorkflowId":null,"coordinateGpu":{},)"
                        R"("minFreeBeforeRenderMb":{}}})",
                        base_url, coordinate, min_free));
    }
    void script(std::string method, std::string path, standins::Fault fault) {
        m_comfy->server().faults().set(std::move(method), std::move(path), std::move(fault));
    }
    // Gives the requests in log order as method and path, for example "GET /queue", the form the
    // expected lists use.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        for (const auto& entry : m_comfy->server().request_log().entries()) {
            out.push_back(entry.method + " " + entry.path);
        }
        return out;
    }
    std::string base() const { return m_comfy->base_url(); }
    // The address without its scheme, host and port together, which is what the commands report as
    // hostKey.
    std::string host() const { return base().substr(std::string_view("http://").size()); }

    std::unique_ptr<standins::comfyui::ComfyStandin> m_comfy;
};

TEST_F(ComfyCommands, TheSettingsFileLivesWhereTheStatusReadsIt) {
    // Blanks count as no address and are reported as an empty baseUrl. The stored 0 must come back
    // as 0; a null in its place would give the default of 32768 seen in the ComfyStatus rows.
    store_settings("   ", "0");
    EXPECT_EQ(call("comfy_gpu_status").text,
              R"({"ok":false,"baseUrl":"","hostKey":null,"coordinateGpu":true,)"
              R"("minFreeBeforeRenderMb":0,"version":null,"deviceName":null,"vramTotalMb":null,)"
              R"("vramFreeMb":null,"torchVramTotalMb":null,"devices":[],)"
              R"("error":"No ComfyUI address is configured."})");
    EXPECT_TRUE(requests().empty());
}

// The string fields hold ready JSON fragments, quotes included, because they are pasted into the
// expected reply; a missing value is the word null.
struct StatusCase {
    const char* name;
    // The stats answer; none: the stand-in's own.
    std::optional<standins::Fault> stats;
    bool ok;
    std::string version;
    std::string device_name;
    std::string vram_free_mb;
    std::string devices;
    // "{base}" stands for the stand-in's address.
    std::string error;
};

class ComfyStatus : public ComfyCommands, public ::testing::WithParamInterface<StatusCase> {};

std::string with_base(std::string text, const std::string& base) {
    // The 6 is the length of the placeholder. The search restarts from the beginning after each
    // replacement, so base must not contain the placeholder itself or the loop would not end.
    for (auto at = text.find("{base}"); at != std::string::npos; at = text.find("{base}")) {
        text.replace(at, 6, base);
    }
    return text;
}

TEST_P(ComfyStatus, ReportsTheCardOrWhyNot) {
    const StatusCase& c = GetParam();
    store_settings(base());
    if (c.stats) script("GET", "/system_stats", *c.stats);
    const auto reply = call("comfy_gpu_status");
    ASSERT_TRUE(reply.ok) << reply.text;
    // The totals follow from whether a device was named. In MiB, 25769803776 / 1048576 is 24576
    // and 1073741824 / 1048576 is 1024.
    const std::string vram_total = c.device_name == "null" ? "null" : "24576";
    const std::string torch_total = c.device_name == "null" ? "null" : "1024";
    // Compared as whole text, so field names, their order and explicit nulls are part of what is
    // tested. The 32768 is the default that replaces the null written by store_settings().
    EXPECT_EQ(reply.text,
              fmt::format(R"({{"ok":{},"baseUrl":"{}","hostKey":"{}","coordinateGpu":true,)"
                          R"("minFreeBeforeRenderMb":32768,"version":{},"deviceName":{},)"
                          R"("vramTotalMb":{},"vramFreeMb":{},"torchVramTotalMb":{},)"
                          R"("devices":{},"error":{}}})",
                          c.ok, base(), host(), c.version, c.device_name, vram_total,
                          c.vram_free_mb, torch_total, c.devices, with_base(c.error, base())));
}

// The negative torch_vram_free has no meaning as a size and must come out as null in DEVICE_JSON,
// while vram_free of 13421772800 bytes becomes 12800 MB.
const std::string DEVICE = R"({"name":"cuda:0","vram_total":25769803776,"vram_free":13421772800,)"
                           R"("torch_vram_total":1073741824,"torch_vram_free":-1})";
const std::string DEVICE_JSON =
    R"({"name":"cuda:0","vramTotalMb":24576,"vramFreeMb":12800,"torchVramTotalMb":1024,)"
    R"("torchVramFreeMb":null})";

// A 200 answer counts as ok even when it is an empty object or its version is a number: what
// cannot be read becomes null or an empty list. The 404 row is the one that turns ok off and fills
// the error.
INSTANTIATE_TEST_SUITE_P(
    Table, ComfyStatus,
    ::testing::Values(
        StatusCase{"two_devices",
                   standins::Fault{.status = 200,
                                   .body = R"({"system":{"comfyui_version":"0.3.9"},"devices":[)" +
                                           DEVICE + "," + DEVICE + "]}"},
                   true, R"("0.3.9")", R"("cuda:0")", "12800",
                   "[" + DEVICE_JSON + "," + DEVICE_JSON + "]", "null"},
        StatusCase{"an_empty_object", standins::Fault{.status = 200, .body = "{}"}, true, "null",
                   "null", "null", "[]", "null"},
        StatusCase{"version_not_text",
                   standins::Fault{.status = 200,
                                   .body = R"({"system":{"comfyui_version":3},"devices":[]})"},
                   true, "null", "null", "null", "[]", "null"},
        StatusCase{"not_comfyui", standins::Fault{.status = 404, .body = "{}"}, false, "null",
                   "null", "null", "[]",
                   R"("{base} answered 404 Not Found — is that a ComfyUI instance?")"}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(ComfyCommands, AnUnreachableInstanceStillReportsTheSettings) {
    // Neither value is the default, so finding 4096 and false in the reply shows that the settings
    // are reported even though the instance did not answer.
    store_settings(base(), "4096", false);
    m_comfy->stop();
    const auto status = decoded<gc::ComfyGpuInfo>(call("comfy_gpu_status"));
    EXPECT_FALSE(status.ok);
    EXPECT_EQ(status.base_url, base());
    EXPECT_EQ(status.host_key, host());
    EXPECT_FALSE(status.coordinate_gpu);
    EXPECT_EQ(status.min_free_before_render_mb, 4096u);
    // Just the start of the message is fixed, since what follows the colon depends on how the
    // connection failed.
    EXPECT_TRUE(status.error.value_or("").starts_with("Could not reach " + base() + ": "))
        << status.error.value_or("");
}

TEST_F(ComfyCommands, CredentialsInTheAddressAreNeitherSentNorRepeated) {
    store_settings("http://me:secret@" + host());
    const auto status = call("comfy_gpu_status");
    const auto free = call("comfy_free_models", R"({"confirmIdle":true})");
    // Both commands read the same stored address, so both replies are searched for the password as
    // well as for the explanation.
    for (const CommandReply* reply : {&status, &free}) {
        ASSERT_TRUE(reply->ok) << reply->text;
        EXPECT_EQ(reply->text.find("secret"), std::string::npos) << reply->text;
        EXPECT_NE(reply->text.find("Credentials in the server address are not supported"),
                  std::string::npos)
            << reply->text;
    }
    // The address is still reported, with the user and password cut out of it.
    EXPECT_EQ(decoded<gc::ComfyGpuInfo>(status).base_url, base());
    // Credentials are reported as an error and not as a refusal, so refused stays empty.
    EXPECT_EQ(decoded<gc::FreeResult>(free).refused, std::nullopt);
    EXPECT_TRUE(requests().empty());
}

TEST_F(ComfyCommands, AFreeWithoutConfirmIdleIsRejectedBeforeTheBody) {
    store_settings(base());
    const auto reply = call("comfy_free_models");
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(
        reply.text,
        "invalid argument `confirmIdle` of command `comfy_free_models`: missing required key");
    EXPECT_TRUE(requests().empty());
}

TEST_F(ComfyCommands, AFreeWithoutAnAddressIsRefusedAsNotConfigured) {
    store_settings(R"( \t)");  // a blank and a tab, JSON-escaped
    const auto reply = call("comfy_free_models", R"({"confirmIdle":true})");
    EXPECT_EQ(
        reply.text,
        R"({"ok":false,"refused":"not_configured","freed":false,"vramFreeBeforeMb":null,)"
        R"("vramFreeAfterMb":null,"waitedMs":0,"error":"No ComfyUI address is configured."})");
    // A refusal frees nothing, so the change counter must not move.
    EXPECT_EQ(coordination().change_counter(), 0u);
}

// Faults are keyed by method and path in one string, the same form as the expected requests. ok
// says the request was accepted, freed says the memory was seen to drop, and the two can differ.
struct FreeCase {
    const char* name;
    bool confirm_idle;
    std::vector<std::pair<std::string, standins::Fault>> faults;
    bool ok;
    std::optional<gc::FreeRefusal> refused;
    bool freed;
    // What the change counter moved by: once for a free the instance accepted.
    std::uint64_t changes;
    std::vector<std::string> requests;
};

class ComfyFree : public ComfyCommands, public ::testing::WithParamInterface<FreeCase> {};

TEST_P(ComfyFree, BumpsTheChangeCounterOnlyWhenAccepted) {
    const FreeCase& c = GetParam();
    store_settings(base());
    for (const auto& [route, fault] : c.faults) {
        // Splits the key at its first space: "GET /queue" becomes the method "GET" and the path
        // "/queue".
        const auto space = route.find(' ');
        script(route.substr(0, space), route.substr(space + 1), fault);
    }
    // Driven because confirming a free sleeps on the virtual clock between looks at the stats;
    // nothing would move that clock under a plain call().
    const auto result = decoded<gc::FreeResult>(
        call_driven("comfy_free_models", fmt::format(R"({{"confirmIdle":{}}})", c.confirm_idle)));
    EXPECT_EQ(result.ok, c.ok) << result.error.value_or("");
    EXPECT_EQ(result.refused, c.refused);
    EXPECT_EQ(result.freed, c.freed);
    EXPECT_EQ(coordination().change_counter(), c.changes);
    auto asked = requests();
    // The confirmation polls as long as it takes; only the start is fixed.
    if (asked.size() > c.requests.size()) asked.resize(c.requests.size());
    // A list shorter than expected was not padded above, so a request that was never made still
    // fails here.
    EXPECT_EQ(asked, c.requests);
}

// One running entry and nothing pending is enough to make the queue busy.
const standins::Fault BUSY_QUEUE{.status = 200,
                                 .body = R"({"queue_running":[[0,"p1",{}]],"queue_pending":[]})"};
// Each read reports the same 12884901888 free bytes, so the reading after the free is no better
// than the one before and the confirmation cannot succeed.
const standins::Fault FLAT_STATS{
    .status = 200, .body = R"({"devices":[{"name":"cuda:0","vram_free":12884901888}]})"};

// queue_busy and idleness_vouched_for answer with the same busy queue: with confirmIdle true the
// command asks and refuses, with false it skips GET /queue and frees at once. A free that is
// accepted but never confirmed still moves the counter, while a 500 from POST /free leaves it at 0
// and is an error without a refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, ComfyFree,
    ::testing::Values(FreeCase{"confirmed",
                               true,
                               {},
                               true,
                               std::nullopt,
                               true,
                               1,
                               {"GET /queue", "GET /system_stats", "POST /free",
                                "GET /system_stats"}},
                      FreeCase{"accepted_but_never_confirmed",
                               true,
                               {{"GET /system_stats", FLAT_STATS}},
                               true,
                               std::nullopt,
                               false,
                               1,
                               {"GET /queue", "GET /system_stats", "POST /free"}},
                      FreeCase{"queue_busy",
                               true,
                               {{"GET /queue", BUSY_QUEUE}},
                               false,
                               gc::FreeRefusal::QueueBusy,
                               false,
                               0,
                               {"GET /queue"}},
                      FreeCase{"idleness_vouched_for",
                               false,
                               {{"GET /queue", BUSY_QUEUE}},
                               true,
                               std::nullopt,
                               true,
                               1,
                               {"GET /system_stats", "POST /free"}},
                      FreeCase{"free_fails",
                               true,
                               {{"POST /free", standins::Fault{.status = 500, .body = "{}"}}},
                               false,
                               std::nullopt,
                               false,
                               0,
                               {"GET /queue", "GET /system_stats", "POST /free"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---- gpu_unload_chat_model ------------------------------------------------

TEST_F(GpuCommands, AnUnloadNotesAChangeOnlyWhenAModelWasUnloaded) {
    auto host = standins::chat_host::ChatHost::start({.clock = &clock()});
    ASSERT_TRUE(host.has_value()) << host.error().display();
    // The name has to match the model that provider() fills in, or there would be nothing loaded
    // for the unload to act on.
    ASSERT_TRUE((*host)->models().load("writer:8b"));
    m_providers = {provider("p", chat::ProviderKind::Ollama, (*host)->openai_base_url()),
                   provider("hosted", chat::ProviderKind::Openai, "https://api.example/v1")};

    const auto refused =
        decoded<gc::UnloadResult>(call("gpu_unload_chat_model", R"({"providerId":"hosted"})"));
    EXPECT_EQ(refused.refused, gc::UnloadRefusal::NotCoordinated);
    const auto unknown =
        decoded<gc::UnloadResult>(call("gpu_unload_chat_model", R"({"providerId":"gone"})"));
    EXPECT_EQ(unknown.refused, gc::UnloadRefusal::ProviderUnknown);
    // Both refusals came back as records in successful replies, and neither may count as a change.
    EXPECT_EQ(coordination().change_counter(), 0u);

    const auto unloaded =
        decoded<gc::UnloadResult>(call("gpu_unload_chat_model", R"({"providerId":"p"})"));
    EXPECT_TRUE(unloaded.ok);
    EXPECT_EQ(unloaded.unloaded, 1u);
    EXPECT_EQ(coordination().change_counter(), 1u);

    // Set after a successful unload of the same provider, so what differs in the next call is the
    // store. Here the failure rides in the record's error field, whereas the probe and the wait
    // turn the same failure into the error text.
    m_store_error = "providers.json is unreadable";
    const auto unreadable =
        decoded<gc::UnloadResult>(call("gpu_unload_chat_model", R"({"providerId":"p"})"));
    EXPECT_EQ(unreadable.error, "providers.json is unreadable");
    EXPECT_EQ(coordination().change_counter(), 1u);
}

// ---- the refusal inboxes --------------------------------------------------

TEST_F(GpuCommands, AChatRefusalIsTakenOnceByItsOwnProviderWithinAMinute) {
    coordination().chat_refusal().record(gc::chat_refusal_info("p", "gpu-box:11434"),
                                         clock().monotonic_now());
    // Asking for another provider must not consume the entry, which the next call proves by still
    // finding it.
    EXPECT_EQ(call("gpu_take_chat_refusal", R"({"providerId":"q"})").text, "null");
    const auto taken =
        decoded<gc::ChatRefusalInfo>(call("gpu_take_chat_refusal", R"({"providerId":"p"})"));
    EXPECT_EQ(taken.pool_host, "gpu-box:11434");
    // The first take emptied the inbox, so a second one finds nothing although no time has passed.
    EXPECT_EQ(call("gpu_take_chat_refusal", R"({"providerId":"p"})").text, "null");

    coordination().chat_refusal().record(gc::chat_refusal_info("p", "gpu-box:11434"),
                                         clock().monotonic_now());
    // One second past the minute. The refusal was recorded afresh above, so this null comes from
    // its age and not from an earlier take.
    clock().advance(61s);
    EXPECT_EQ(call("gpu_take_chat_refusal", R"({"providerId":"p"})").text, "null");
}

TEST_F(GpuCommands, EachRenderKindHasItsOwnRefusalSlot) {
    // The remaining seconds act as a label: 10 marks the refusal without a kind and 20 the video
    // one, so the test can tell which slot an answer came from.
    auto refusal = [](std::optional<std::string> kind, std::uint64_t remaining) {
        return gc::RenderRefusalInfo{
            .detail = gc::RenderRefusalDetail(gc::KeepWarm{.remaining_s = remaining}),
            .kind = std::move(kind)};
    };
    coordination().render_refusals().record(refusal(std::nullopt, 10), clock().monotonic_now());
    coordination().render_refusals().record(refusal("video", 20), clock().monotonic_now());

    // An image request finds nothing: neither the video refusal nor the one without a kind stands
    // in for it.
    EXPECT_EQ(call("gpu_take_render_refusal", R"({"kind":"image"})").text, "null");
    const auto clip =
        decoded<gc::RenderRefusalInfo>(call("gpu_take_render_refusal", R"({"kind":"video"})"));
    EXPECT_EQ(std::get<gc::KeepWarm>(clip.detail).remaining_s, 20u);
    const auto still = decoded<gc::RenderRefusalInfo>(call("gpu_take_render_refusal"));
    EXPECT_EQ(std::get<gc::KeepWarm>(still.detail).remaining_s, 10u);
    // A missing kind and an explicit null name the same slot, which the call before has just
    // emptied.
    EXPECT_EQ(call("gpu_take_render_refusal", R"({"kind":null})").text, "null");
}

// ---- gpu_wait_for_render and gpu_cancel_wait --------------------------

class WaitCommand : public GpuCommands {
protected:
    // Must equal the host and port of provider p's address, since the render marks, the cancels
    // and the expected events meet through this key.
    static constexpr std::string_view HOST = "gpu-box:11434";
    WaitCommand() {
        // The second provider has an address that yields no host, for the case where there is
        // nothing to wait on.
        m_providers = {provider("p", chat::ProviderKind::Ollama, "http://gpu-box:11434/v1"),
                       provider("nowhere", chat::ProviderKind::Ollama, "not an address")};
    }
    std::string resolved_event(std::uint64_t waited_ms, bool resolved) const {
        return fmt::format(
            R"({{"poolHost":"{}","waiting":"chat_behind_render","waitedMs":{},"resolved":{}}})",
            HOST, waited_ms, resolved);
    }
    // The announcement is expected at the very start, with sinceMs 0, and carries the full budget:
    // 30 minutes times 60 seconds times 1000 is 1800000.
    std::string waiting_event() const {
        return fmt::format(
            R"({{"poolHost":"{}","waiting":"chat_behind_render","sinceMs":0,"timeoutMs":1800000}})",
            HOST);
    }
};

TEST_F(WaitCommand, AProviderWithoutAHostHasNothingToWaitFor) {
    // A render is running on the other provider's host, so the immediate answer is due to the
    // missing host and not to an idle machine.
    auto render = m_memory.manager->mark_busy(std::string(HOST), gc::BusyKind::Render);
    EXPECT_EQ(call("gpu_wait_for_render", R"({"providerId":"nowhere"})").text,
              R"({"poolHost":"","resolved":true,"cancelled":false,"waitedMs":0})");
    EXPECT_TRUE(m_events->sent().empty());
}

TEST_F(WaitCommand, EndsWhenThisApplicationsRenderOnTheHostEnds) {
    // Kept in an optional so that the step hook can end the render in the middle of the wait by
    // resetting the guard.
    std::optional<gc::BusyGuard> render =
        m_memory.manager->mark_busy(std::string(HOST), gc::BusyKind::Render);
    const auto reply = call_driven("gpu_wait_for_render", R"({"providerId":"p"})", [&](int step) {
        // Steps 0, 1 and 2 move the clock to 3 seconds. Step 3 ends the render and then moves it
        // to 4, where the park looks again and reports 4000 ms.
        if (step == 3) render.reset();
    });
    EXPECT_EQ(reply.text, fmt::format(R"({{"poolHost":"{}","resolved":true,"cancelled":false,)"
                                      R"("waitedMs":4000}})",
                                      HOST));
    EXPECT_EQ(m_events->sent(),
              (std::vector<std::string>{waiting_event(), resolved_event(4000, true)}));
}

TEST_F(WaitCommand, ACancelOfTheHostEndsTheParkAsCancelled) {
    // A cancel with nobody waiting is accepted and must not be remembered, or the park started
    // below would end before step 2.
    EXPECT_EQ(call("gpu_cancel_wait", R"({"poolHost":"gpu-box:11434"})").text, "null");
    auto render = m_memory.manager->mark_busy(std::string(HOST), gc::BusyKind::Render);
    const auto reply = call_driven("gpu_wait_for_render", R"({"providerId":"p"})", [&](int step) {
        if (step == 2) {
            // Sent while the other command is parked. Step 2 runs at 2 seconds and the move after
            // it makes 3, so the park ends with 3000 ms waited.
            EXPECT_EQ(call("gpu_cancel_wait", R"({"poolHost":"gpu-box:11434"})").text, "null");
        }
    });
    const auto outcome = decoded<gc::GpuWaitOutcome>(reply);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_FALSE(outcome.resolved);
    EXPECT_EQ(outcome.waited_ms, 3000u);
    // A cancelled park still sends its closing event, with resolved false, so the interface can
    // take the waiting notice down.
    EXPECT_EQ(m_events->sent(),
              (std::vector<std::string>{waiting_event(), resolved_event(3000, false)}));
}

TEST_F(WaitCommand, ARenderThatOutlastsTheBudgetTimesTheParkOutAfterHalfAnHour) {
    // The guard lives to the end of the test, so the render never finishes and no cancel is sent;
    // the budget is what ends the wait.
    auto render = m_memory.manager->mark_busy(std::string(HOST), gc::BusyKind::Render);
    const auto outcome =
        decoded<gc::GpuWaitOutcome>(call_driven("gpu_wait_for_render", R"({"providerId":"p"})"));
    EXPECT_FALSE(outcome.resolved);
    EXPECT_FALSE(outcome.cancelled);
    // Reached after 1800 moves of one virtual second. A timeout sets neither resolved nor
    // cancelled, which is how a caller tells it from the other two endings.
    EXPECT_EQ(outcome.waited_ms, 1'800'000u);
}

}  // namespace
}  // namespace tolvane::memory
