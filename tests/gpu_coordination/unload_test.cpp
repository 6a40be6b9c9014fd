// The chat-model unload against the chat host stand-in: each refusal with
// the requests it cost, which models are asked and in what order, the
// capability downgrades on a missing route (told by the answered status
// alone), the freshness of the cached record, and the user's unload by id.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "chat_host/chat_models.hpp"
#include "support/captured_log.hpp"
#include "unload_peer.hpp"

namespace tolvane::gpu_coordination {
namespace {

// Runs unload_chat_model and unload_chat_model_on_request against a local chat host and checks
// three things after each run: the returned UnloadResult, the requests the host received, and the
// capability record left in the shared state. A run first applies refusals that need no request,
// then probes if no fresh record is cached, lists the resident models and asks them to unload. The
// record and the stream counts live in m_state and outlast a run, so several tests make two runs
// and move the manual clock between them.
constexpr std::string_view NOT_CONFIRMED_SENTENCE =
    "The backend answered, but not with an unload confirmation.";

using standins::chat_host::ChatHostMode;
using standins::chat_host::ChatHostOptions;
using standins::chat_host::MIB;
using testing::CapturedLog;

// A run that probes and gets as far as the listing: the first two requests are the probe, the
// third asks what is resident.
const std::vector<std::string> PROBE_AND_PS{"/api/version", "/api/tags", "/api/ps"};

// One way for a run to end without an unload request. Members left out of a row take their
// defaults, so an empty paths list is a claim too: the refusal must cost no request at all.
struct RefusalCase {
    std::string_view name;
    ChatHostMode mode;
    UnloadIntent intent;
    // Shapes the provider, the host's models or the state before the run.
    std::function<void(chat::ModelProvider&, class UnloadRefusals&)> arrange;
    UnloadRefusal refused;
    // "{root}" stands for the management root.
    std::optional<std::string_view> error;
    // Compared in order, with the state spelled as the host reported it.
    std::vector<SkippedModel> skipped;
    std::vector<std::string> paths;
    // Logged under "gpu" at INFO.
    std::optional<std::string_view> logged;

    friend void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }
};

// The using declarations make protected members public, since the arrange functions in the table
// are lambdas outside the class and work on the fixture through a reference. WithParamInterface
// adds the parameter to a fixture that already has its test base.
class UnloadRefusals : public UnloadPeer, public ::testing::WithParamInterface<RefusalCase> {
public:
    using UnloadPeer::cache_full_record;
    using UnloadPeer::m_host;
    using UnloadPeer::m_state;
};

TEST_P(UnloadRefusals, SendNothingAndSayWhy) {
    const RefusalCase& c = GetParam();
    start({.mode = c.mode});
    chat::ModelProvider p = provider();
    // Runs after the host has started, because the arrangements touch its models and the shared
    // state, and before the run that reads them.
    if (c.arrange) c.arrange(p, *this);
    // Must exist before the run, or the lines it logs would be missed.
    const CapturedLog log("off,gpu=info");
    const UnloadResult result = unload_chat_model(*m_state, p, c.intent, options());
    if (c.logged) {
        EXPECT_NE(log.text().find(*c.logged), std::string::npos) << log.text();
    }
    EXPECT_EQ(result.refused, c.refused);
    EXPECT_EQ(result.provider_id, PROVIDER_ID);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.models.empty());
    EXPECT_EQ(result.unloaded, 0u);
    if (c.error) {
        std::string expected(*c.error);
        // The host's root is known only once it has started, so the table holds a placeholder; 6
        // is the length of "{root}".
        if (auto at = expected.find("{root}"); at != std::string::npos) {
            expected.replace(at, 6, root());
        }
        EXPECT_EQ(result.error, expected);
    } else {
        EXPECT_EQ(result.error, std::nullopt);
    }
    // Fatal on purpose: the loop below indexes both lists by the expected length.
    ASSERT_EQ(result.skipped.size(), c.skipped.size());
    for (std::size_t i = 0; i < c.skipped.size(); ++i) {
        EXPECT_EQ(result.skipped[i].name, c.skipped[i].name);
        EXPECT_EQ(result.skipped[i].state, c.skipped[i].state);
    }
    // Compares order as well as content, so an additional or repeated request fails the case.
    EXPECT_EQ(requested_paths(), c.paths);
    EXPECT_TRUE(m_host->unloads().entries().empty());
}

// ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and the
// calling test carries on with a failure recorded.
void load(UnloadRefusals& peer, std::string_view name) {
    ASSERT_TRUE(peer.m_host->models().load(name));
}

// The rows follow a run from its earliest refusal to its latest. Opt-in and provider kind come
// before the stream count, the stream count before the probe, and the dialect and the unload route
// before the listing. Only then can a busy counter or an idle card refuse. An empty listing gives
// NothingResident on an automatic run but NoModel on a manual one whose configured name is blank;
// a failed listing gives NoModel even on an automatic run, and its error is passed along.
INSTANTIATE_TEST_SUITE_P(
    Table, UnloadRefusals,
    ::testing::Values(
        RefusalCase{"not_opted_in", ChatHostMode::Stock, UnloadIntent::Manual,
                    [](auto& p, auto& peer) {
                        p.coordination_enabled = false;
                        // Refused before the stream count is even read.
                        peer.m_state->chat_streams().begin(PROVIDER_ID);
                    },
                    UnloadRefusal::NotCoordinated},
        RefusalCase{"hosted_kind", ChatHostMode::Stock, UnloadIntent::Manual,
                    [](auto& p, auto&) { p.kind = chat::ProviderKind::Anthropic; },
                    UnloadRefusal::NotCoordinated},
        RefusalCase{"management_address_unusable", ChatHostMode::Stock, UnloadIntent::Manual,
                    [](auto& p, auto&) { p.management_base_url = "ftp://gpu-box/"; },
                    UnloadRefusal::NoManagementRoot},
        RefusalCase{"no_address_at_all", ChatHostMode::Stock, UnloadIntent::Manual,
                    [](auto& p, auto&) { p.base_url = "/v1"; }, UnloadRefusal::NoManagementRoot},
        // No record is cached, yet nothing is probed while a reply streams.
        RefusalCase{"reply_streaming", ChatHostMode::Stock, UnloadIntent::Automatic,
                    [](auto&, auto& peer) { peer.m_state->chat_streams().begin(PROVIDER_ID); },
                    UnloadRefusal::AppStreamInFlight},
        RefusalCase{"opaque",
                    ChatHostMode::Opaque,
                    UnloadIntent::Manual,
                    nullptr,
                    UnloadRefusal::NotOllamaDialect,
                    std::nullopt,
                    {},
                    {"/api/version", "/v1/models"}},
        RefusalCase{"silent",
                    ChatHostMode::Silent,
                    UnloadIntent::Manual,
                    nullptr,
                    UnloadRefusal::NotOllamaDialect,
                    "No response from {root}/v1/models within 5s.",
                    {},
                    {"/api/version", "/v1/models"}},
        RefusalCase{"redirecting",
                    ChatHostMode::Redirect,
                    UnloadIntent::Manual,
                    nullptr,
                    UnloadRefusal::NotOllamaDialect,
                    "{root}/v1/models answered 301 Moved Permanently",
                    {},
                    {"/api/version", "/v1/models"}},
        RefusalCase{"unload_route_downgraded", ChatHostMode::Stock, UnloadIntent::Manual,
                    [](auto&, auto& peer) {
                        // The record has to be stored before it can be downgraded. As it is fresh,
                        // the run trusts the downgrade and sends neither a probe nor a listing.
                        peer.cache_full_record();
                        peer.m_state->capabilities().downgrade_unload(PROVIDER_ID);
                    },
                    UnloadRefusal::UnloadUnsupported},
        // The sleeping model does not hide the busy counter beside it.
        RefusalCase{
            "backend_busy",
            ChatHostMode::Swapping,
            UnloadIntent::Manual,
            [](auto&, auto& peer) {
                // This model is loaded and idle, so it could be unloaded by itself. The two
                // requests in flight on the other one still refuse the whole run.
                load(peer, "writer:8b");
                peer.m_host->models().place(
                    {.name = "sketch:3b", .vram_bytes = MIB, .state = "asleep", .in_flight = 2});
            },
            UnloadRefusal::BackendBusy,
            std::nullopt,
            {},
            PROBE_AND_PS},
        RefusalCase{"everything_asleep",
                    ChatHostMode::Swapping,
                    UnloadIntent::Manual,
                    [](auto&, auto& peer) {
                        // Both "Asleep" and "sleeping" count as asleep, so letter case does not
                        // matter, and the skipped list repeats each state unchanged.
                        peer.m_host->models().place({.name = "writer:8b", .state = "Asleep"});
                        peer.m_host->models().place({.name = "sketch:3b", .state = "sleeping"});
                    },
                    UnloadRefusal::NothingResident,
                    std::nullopt,
                    {{"writer:8b", "Asleep"}, {"sketch:3b", "sleeping"}},
                    PROBE_AND_PS,
                    "[INFO] [gpu] nothing to unload — every listed model already claims no VRAM "
                    "provider=gpu-box skipped=2"},
        RefusalCase{"nothing_listed_automatic",
                    ChatHostMode::Stock,
                    UnloadIntent::Automatic,
                    nullptr,
                    UnloadRefusal::NothingResident,
                    std::nullopt,
                    {},
                    PROBE_AND_PS,
                    "[INFO] [gpu] nothing to unload — the endpoint listed no models at all "
                    "provider=gpu-box"},
        RefusalCase{"nothing_listed_no_model",
                    ChatHostMode::Stock,
                    UnloadIntent::Manual,
                    [](auto& p, auto&) { p.model = " \t"; },
                    UnloadRefusal::NoModel,
                    std::nullopt,
                    {},
                    PROBE_AND_PS},
        RefusalCase{"listing_missing_no_model",
                    ChatHostMode::NoPs,
                    UnloadIntent::Automatic,
                    [](auto& p, auto&) { p.model = ""; },
                    UnloadRefusal::NoModel,
                    "{root}/api/ps answered 404 Not Found",
                    {},
                    PROBE_AND_PS}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class ChatUnload : public UnloadPeer {
protected:
    // Asks provider() afresh, so each run uses the stock settings with "writer:8b" configured;
    // tests that need other settings call the unload directly.
    UnloadResult run(UnloadIntent intent = UnloadIntent::Manual) {
        return unload_chat_model(*m_state, provider(), intent, options());
    }
    // Taken from the host's own record of unloads, so it checks what really reached the host and
    // not what the result claims.
    std::vector<std::string> unloaded_names() const {
        std::vector<std::string> names;
        for (const auto& entry : m_host->unloads().entries()) names.push_back(entry.model);
        return names;
    }
};

TEST_F(ChatUnload, AnEmptyListingUnloadsTheConfiguredModelOnTheButtonOnly) {
    start();
    chat::ModelProvider p = provider();
    // The blanks are trimmed before the name is sent, as the plain "writer:8b" in the result and
    // in the host's record shows.
    p.model = "  writer:8b\n";
    // Disabled for chat, still coordinated: the flag is not looked at.
    p.enabled = false;
    // Nothing was loaded after start(), so the listing is empty. A manual run then falls back to
    // the configured name, where an automatic one is refused with NothingResident.
    const UnloadResult result = unload_chat_model(*m_state, p, UnloadIntent::Manual, options());
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.refused, std::nullopt);
    ASSERT_EQ(result.models.size(), 1u);
    EXPECT_EQ(result.models[0].name, "writer:8b");
    EXPECT_TRUE(result.models[0].unloaded);
    EXPECT_EQ(result.unloaded, 1u);
    EXPECT_EQ(unloaded_names(), std::vector<std::string>{"writer:8b"});
}

TEST_F(ChatUnload, OnlyAReplyStillStreamingHoldsTheUnloadBack) {
    start();
    ChatStreamCounts& streams = m_state->chat_streams();
    // Counts are kept per provider: the stream of "another-provider" stays open throughout and
    // must not hold this one back.
    streams.begin(PROVIDER_ID);
    streams.begin("another-provider");
    streams.end(PROVIDER_ID);
    // An extra end must not wrap the count around.
    streams.end(PROVIDER_ID);
    // The count is 1, then 0, and the surplus end leaves it at 0. A wrapped count would look like
    // a running stream and refuse this run.
    EXPECT_EQ(run().refused, std::nullopt);
    streams.begin(PROVIDER_ID);
    // Also shows that the surplus end left no debt: at -1 this new stream would only bring the
    // count back to 0, and the run would go ahead.
    EXPECT_EQ(run().refused, UnloadRefusal::AppStreamInFlight);
}

TEST_F(ChatUnload, UnloadsWhatHoldsTheCardAndPassesOverWhatSleeps) {
    start({.mode = ChatHostMode::Swapping});
    ASSERT_TRUE(m_host->models().load("sketch:3b"));
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    // Sleeping models are still listed, so the run has to tell them apart by state and not by
    // presence.
    ASSERT_TRUE(m_host->models().put_to_sleep("sketch:3b"));
    const UnloadResult result = run(UnloadIntent::Automatic);
    // A skipped model does not spoil the outcome; ok depends on the models that were asked.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(unloaded_names(), std::vector<std::string>{"writer:8b"});
    ASSERT_EQ(result.skipped.size(), 1u);
    EXPECT_EQ(result.skipped[0].name, "sketch:3b");
    EXPECT_EQ(result.skipped[0].state, "asleep");
    for (const auto& model : m_host->models().resident()) EXPECT_EQ(model.state, "asleep");
    // The probe's record was stored for the next run.
    EXPECT_EQ(tier(), CapabilityTier::Full);
}

TEST_F(ChatUnload, EveryModelIsAskedInTurnWhateverHappensToTheOneBefore) {
    start();
    for (std::string_view name : {"writer:8b", "sketch:3b"})
        ASSERT_TRUE(m_host->models().load(name));
    m_host->models().place({.name = "draft:1b", .vram_bytes = 512 * MIB});
    // This entry changes nothing and uses up one request, so the first model is unloaded normally
    // and the delay queued next falls on the second. Probe and listing go to other routes and do
    // not consume the queue.
    m_host->server().faults().queue("POST", "/api/chat", {.count = 1});
    m_host->server().faults().queue("POST", "/api/chat",
                                    {.delay = SHORT_LIMITS.overall + 300ms, .count = 1});
    // Three models are asked in the order in which the host got them: confirmed, timed out,
    // confirmed. The last one shows that the loop goes on after a failure.
    const UnloadResult result = run();
    ASSERT_EQ(result.models.size(), 3u);
    EXPECT_EQ(result.models[0].name, "writer:8b");
    EXPECT_TRUE(result.models[0].unloaded);
    EXPECT_EQ(result.models[1].name, "sketch:3b");
    EXPECT_FALSE(result.models[1].unloaded);
    // The failure is recorded on the model itself, while result.error stays empty because the run
    // as a whole was carried out.
    EXPECT_EQ(result.models[1].error,
              root() + "/api/chat did not answer within 120s — the backend may be mid-swap.");
    EXPECT_EQ(result.models[2].name, "draft:1b");
    EXPECT_TRUE(result.models[2].unloaded);
    EXPECT_EQ(result.unloaded, 2u);
    // Two of three are confirmed, and one unconfirmed model is enough to make ok false.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, std::nullopt);
    // A time-out is no missing route.
    EXPECT_EQ(tier(), CapabilityTier::Full);
}

TEST_F(ChatUnload, AnAnswerWithoutTheConfirmationIsNoUnload) {
    start();
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    // A 200 alone is not enough. The body is valid JSON but its done_reason is "stop", so the
    // model is reported as not confirmed and is not counted.
    m_host->server().faults().set("POST", "/api/chat",
                                  {.status = 200, .body = R"({"done_reason":"stop"})"});
    const UnloadResult result = run();
    ASSERT_EQ(result.models.size(), 1u);
    EXPECT_EQ(result.models[0].error, std::string(NOT_CONFIRMED_SENTENCE));
    EXPECT_EQ(result.unloaded, 0u);
    EXPECT_FALSE(result.ok);
}

TEST_F(ChatUnload, AMissingListingFallsBackToTheConfiguredModelAndLosesTheStatusRoute) {
    start({.mode = ChatHostMode::NoPs});
    // An automatic run falls back here although it would refuse an empty listing: a missing route
    // says nothing about what is resident, whereas an empty answer does.
    const UnloadResult result = run(UnloadIntent::Automatic);
    EXPECT_EQ(result.refused, std::nullopt);
    // The listing failure is reported even though the run succeeds, so error being set does not
    // imply that ok is false.
    EXPECT_EQ(result.error, root() + "/api/ps answered 404 Not Found");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(unloaded_names(), std::vector<std::string>{"writer:8b"});
    // The probe had stored a record with a status route, and the 404 took that away. The tier
    // drops to None although the unload itself worked.
    EXPECT_EQ(tier(), CapabilityTier::None);
}

// How the unload route answers and whether that counts as missing. Without unload_status no fault
// is set and the host's mode decides the answer.
struct MissingRouteCase {
    std::string_view name;
    ChatHostMode mode;
    std::optional<int> unload_status;
    bool downgraded;

    friend void PrintTo(const MissingRouteCase& c, std::ostream* out) { *out << c.name; }
};

class UnloadRouteAnswers : public ChatUnload,
                           public ::testing::WithParamInterface<MissingRouteCase> {};

// The root carries "404" in its path, so every failure text has the digits;
// only the answered status may decide.
TEST_P(UnloadRouteAnswers, DowngradeTheUnloadRouteOnlyWhenItIsMissing) {
    const MissingRouteCase& c = GetParam();
    start({.path_prefix = "/v404", .mode = c.mode});
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    if (c.unload_status) {
        m_host->server().faults().set("POST", "/v404/api/chat", {.status = *c.unload_status});
    }
    // Captures from WARN upward, because a failed unload is logged as a warning with provider,
    // model and error text.
    const CapturedLog log("off,gpu=warn");
    const UnloadResult first = run();
    ASSERT_EQ(first.models.size(), 1u);
    ASSERT_TRUE(first.models[0].error.has_value());
    // Confirms the setup: the digits are in the text for all cases through the path prefix, also
    // when the status is 405 or 500.
    EXPECT_NE(first.models[0].error->find("404"), std::string::npos);
    EXPECT_NE(log.text().find("unload failed provider=gpu-box model=writer:8b error=" +
                              *first.models[0].error),
              std::string::npos)
        << log.text();
    // Losing the unload route leaves StatusOnly, since the listing still works.
    EXPECT_EQ(tier(), c.downgraded ? CapabilityTier::StatusOnly : CapabilityTier::Full);

    // While the route is marked missing, nothing more is sent until a probe replaces the record.
    const UnloadResult second = run();
    EXPECT_EQ(second.refused,
              c.downgraded ? std::optional(UnloadRefusal::UnloadUnsupported) : std::nullopt);
    const auto paths = requested_paths();
    // requested_paths covers both runs. A downgraded route was tried once, by the first run; after
    // a 500 the second run tries again, which makes 2.
    EXPECT_EQ(std::ranges::count(paths, "/v404/api/chat"), c.downgraded ? 1 : 2);
    // One millisecond past the freshness limit, so the next run probes again and replaces the
    // downgraded record.
    m_clock.advance(CAPABILITY_FRESHNESS + 1ms);
    m_host->server().faults().clear();
    // Recovery is checked only where clearing the fault brings the route back; in NoUnload mode it
    // stays absent.
    if (c.mode == ChatHostMode::Stock) {
        EXPECT_TRUE(run().ok);
        EXPECT_EQ(tier(), CapabilityTier::Full);
    }
}

// A 405 counts as missing just like an absent route, while a 500 means the route exists and failed
// this time.
INSTANTIATE_TEST_SUITE_P(
    Table, UnloadRouteAnswers,
    ::testing::Values(MissingRouteCase{"route_absent", ChatHostMode::NoUnload, std::nullopt, true},
                      MissingRouteCase{"method_refused", ChatHostMode::Stock, 405, true},
                      MissingRouteCase{"server_error", ChatHostMode::Stock, 500, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ChatUnload, AListingFailureWithTheDigitsKeepsTheStatusRoute) {
    start({.path_prefix = "/v404"});
    m_host->server().faults().set("GET", "/v404/api/ps", {.status = 500});
    // The listing fails with 500, so the run falls back to the configured model and succeeds. The
    // 404 in the path must not be taken for the answered status, or the tier would drop to None.
    const UnloadResult result = run();
    EXPECT_EQ(result.error, root() + "/api/ps answered 500 Internal Server Error");
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(tier(), CapabilityTier::Full);
}

struct FreshnessCase {
    std::string_view name;
    std::chrono::nanoseconds age;
    bool probes;

    friend void PrintTo(const FreshnessCase& c, std::ostream* out) { *out << c.name; }
};

class CachedRecordAge : public ChatUnload, public ::testing::WithParamInterface<FreshnessCase> {};

TEST_P(CachedRecordAge, DecidesWhetherTheRunProbesFirst) {
    const FreshnessCase& c = GetParam();
    start();
    cache_full_record();
    // Noted before the clock moves, so a kept record can be told from a replaced one by its
    // probed_at.
    const Clock::Instant cached_at = m_clock.monotonic_now();
    m_clock.advance(c.age);
    EXPECT_TRUE(run().ok);
    // A usable cached record saves exactly the two probe requests; listing and unload are sent in
    // either case.
    const std::vector<std::string> without_probe{"/api/ps", "/api/chat"};
    const std::vector<std::string> with_probe{"/api/version", "/api/tags", "/api/ps", "/api/chat"};
    EXPECT_EQ(requested_paths(), c.probes ? with_probe : without_probe);
    const auto record = m_state->capabilities().cached(PROVIDER_ID);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->probed_at, c.probes ? m_clock.monotonic_now() : cached_at);
}

// The limit is inclusive: at 300 s the record is still used, and one millisecond later the run
// probes first.
INSTANTIATE_TEST_SUITE_P(Table, CachedRecordAge,
                         ::testing::Values(FreshnessCase{"age_299s", 299s, false},
                                           FreshnessCase{"age_300s", 300s, false},
                                           FreshnessCase{"age_300s_and_1ms", 300s + 1ms, true}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ChatUnload, AStaleUnreachableRecordIsReplacedBeforeTheDialectTest) {
    start();
    // The host is up, yet the cached record says otherwise. While it is fresh it is believed, and
    // the text "gone" in the result can only come from it.
    m_state->capabilities().store(
        PROVIDER_ID, BackendCapabilities::unreachable("gone", m_clock.monotonic_now()));
    const UnloadResult fresh = run();
    EXPECT_EQ(fresh.refused, UnloadRefusal::NotOllamaDialect);
    EXPECT_EQ(fresh.error, "gone");
    // Past the limit the record is replaced before its dialect is judged. Otherwise an unreachable
    // host would be refused for good, even after coming back.
    m_clock.advance(CAPABILITY_FRESHNESS + 1ms);
    EXPECT_TRUE(run().ok);
}

// The user's unload by provider id, over a provider store.
struct RequestCase {
    std::string_view name;
    std::function<TextResult<std::vector<chat::ModelProvider>>(const chat::ModelProvider&)> store;
    // Empty for a store failure and for an unconfirmed unload as well as for success, so a caller
    // cannot take a missing refusal to mean that a model was unloaded.
    std::optional<UnloadRefusal> refused;
    std::optional<std::string_view> error;
    std::uint64_t changes;

    friend void PrintTo(const RequestCase& c, std::ostream* out) { *out << c.name; }
};

class UnloadOnRequest : public ChatUnload, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(UnloadOnRequest, NotesAChangeOnlyWhenAModelWasConfirmed) {
    const RequestCase& c = GetParam();
    start();
    const chat::ModelProvider stored = provider();
    // Captures by reference; both the case and the stored provider outlive the call below.
    const ProviderSource source = [&] { return c.store(stored); };
    const UnloadResult result =
        unload_chat_model_on_request(*m_state, source, PROVIDER_ID, options());
    EXPECT_EQ(result.provider_id, PROVIDER_ID);
    EXPECT_EQ(result.refused, c.refused);
    EXPECT_EQ(result.error, c.error);
    // The state is new for each case, so the counter is the number of changes noted by this one
    // request.
    EXPECT_EQ(m_state->change_counter(), c.changes);
    // The command leaves no outcome for the memory manager.
    EXPECT_EQ(m_state->take_eviction_outcome(RemoteService::Chat), std::nullopt);
}

using Stored = TextResult<std::vector<chat::ModelProvider>>;

// The store is given the stock provider and decides what the lookup sees. An empty list is a
// deleted provider and gives a refusal, while a store failure gives its error text and no refusal.
INSTANTIATE_TEST_SUITE_P(
    Table, UnloadOnRequest,
    ::testing::Values(
        RequestCase{"confirmed", [](const auto& p) { return Stored{std::vector{p}}; }, std::nullopt,
                    std::nullopt, 1},
        RequestCase{"deleted_provider",
                    [](const auto&) { return Stored{std::vector<chat::ModelProvider>{}}; },
                    UnloadRefusal::ProviderUnknown, std::nullopt, 0},
        RequestCase{"store_unreadable",
                    [](const auto&) {
                        return Stored{std::unexpect, "failed to read providers: denied"};
                    },
                    std::nullopt, "failed to read providers: denied", 0},
        RequestCase{"refused",
                    [](auto p) {
                        // The lambda takes its provider by value, so the edit touches only this
                        // copy and not the stored one.
                        p.coordination_enabled = false;
                        return Stored{std::vector{p}};
                    },
                    UnloadRefusal::NotCoordinated, std::nullopt, 0},
        RequestCase{"nothing_confirmed",
                    [](auto p) {
                        // This model is not one the host confirms. The run is neither refused nor
                        // failed as a whole, but without a confirmation no change is noted.
                        p.model = "missing:1b";
                        return Stored{std::vector{p}};
                    },
                    std::nullopt, std::nullopt, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::gpu_coordination
