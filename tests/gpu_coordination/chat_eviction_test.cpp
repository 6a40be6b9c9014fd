// The coordinated eviction of the chat model: what each unload result tells
// the memory manager, the outcome recorded under `remote_chat` by a run of the
// registered action, and the 120 s budget on the virtual clock, after which
// the abandoned work sends nothing more.

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "gpu_coordination/chat_eviction.hpp"
#include "joining_executor.hpp"
#include "support/captured_log.hpp"
#include "unload_peer.hpp"

namespace tolvane::gpu_coordination {
namespace {

constexpr std::string_view NOT_CONFIRMED_SENTENCE =
    "The backend answered, but not with an unload confirmation.";

using testing::CapturedLog;
using Stored = TextResult<std::vector<chat::ModelProvider>>;

// "Declined: <reason>", "Released: <reason>", ...
std::string describe(const EvictionOutcome& outcome) {
    // Indexed by the position of the variant's active alternative, so the names must stand in the
    // order in which EvictionOutcome lists its types. A reordering there would mislabel outcomes,
    // and a sixth alternative would read past the end.
    constexpr std::array<std::string_view, 5> NAMES{"Released", "Declined", "TimedOut", "Failed",
                                                    "NoAction"};
    return std::string(NAMES[outcome.index()]) + ": " + reason_text(outcome);
}

// Gives an absent outcome the text "none", so a test that expected one fails with a readable
// comparison and does not dereference an empty optional.
std::string describe(const std::optional<EvictionOutcome>& outcome) {
    return outcome ? describe(*outcome) : "none";
}

struct OutcomeCase {
    std::string_view name;
    UnloadResult result;
    std::string_view outcome;

    friend void PrintTo(const OutcomeCase& c, std::ostream* out) { *out << c.name; }
};

class OutcomeOfAResult : public ::testing::TestWithParam<OutcomeCase> {};

// Checks the mapping alone: the results are built by hand, so no host, clock or executor takes
// part.
TEST_P(OutcomeOfAResult, TellsTheManagerWhetherTheEvictionActed) {
    EXPECT_EQ(describe(eviction_outcome_of(GetParam().result)), GetParam().outcome);
}

// A run that was turned away before any unload: only the reason and the skipped models are filled
// in.
UnloadResult refusal(UnloadRefusal refused, std::vector<SkippedModel> skipped = {}) {
    return {.refused = refused, .skipped = std::move(skipped)};
}

// Derives the totals from the model list so that a row cannot contradict itself. For confirmed,
// timed out, confirmed it counts unloaded = 2 of 3, which leaves ok false.
UnloadResult run_of(std::vector<UnloadedModel> models, std::optional<std::string> error = {}) {
    UnloadResult result{.models = std::move(models), .error = std::move(error)};
    for (const UnloadedModel& model : result.models) result.unloaded += model.unloaded ? 1 : 0;
    // The check for an empty list matters because 0 == 0 would otherwise report success for a run
    // that attempted nothing.
    result.ok = !result.models.empty() && result.unloaded == result.models.size();
    return result;
}

const UnloadedModel CONFIRMED{"writer:8b", true, std::nullopt};
const UnloadedModel TIMED_OUT{"sketch:3b", false, "sketch did not answer"};
const UnloadedModel NOT_CONFIRMED_MODEL{"writer:8b", false, std::string(NOT_CONFIRMED_SENTENCE)};

// The rows also fix which text wins. NothingResident reads as "asleep" when models were skipped
// and as "no models loaded" when the skipped list is empty. For a failure, the error of the run
// comes before the error of a model, and a fixed sentence stands in when neither is present.
INSTANTIATE_TEST_SUITE_P(
    Table, OutcomeOfAResult,
    ::testing::Values(
        OutcomeCase{"provider_unknown", refusal(UnloadRefusal::ProviderUnknown),
                    "Declined: that chat endpoint no longer exists"},
        OutcomeCase{"not_coordinated", refusal(UnloadRefusal::NotCoordinated),
                    "Declined: the chat endpoint isn't opted into GPU coordination"},
        OutcomeCase{"no_management_root", refusal(UnloadRefusal::NoManagementRoot),
                    "Declined: no management URL could be derived for the chat endpoint"},
        OutcomeCase{"not_ollama_dialect", refusal(UnloadRefusal::NotOllamaDialect),
                    "Declined: the chat endpoint doesn't serve the Ollama management API"},
        OutcomeCase{"unload_unsupported", refusal(UnloadRefusal::UnloadUnsupported),
                    "Declined: the chat endpoint has no unload route"},
        OutcomeCase{"app_stream_in_flight", refusal(UnloadRefusal::AppStreamInFlight),
                    "Declined: a chat reply is streaming through the endpoint right now"},
        OutcomeCase{"backend_busy", refusal(UnloadRefusal::BackendBusy),
                    "Declined: the chat backend reports requests in flight"},
        OutcomeCase{"no_model", refusal(UnloadRefusal::NoModel),
                    "Declined: the chat endpoint has no model to unload"},
        OutcomeCase{"all_asleep",
                    refusal(UnloadRefusal::NothingResident, {{"writer:8b", "asleep"}}),
                    "Declined: every model on the chat endpoint is already asleep, so there was "
                    "nothing to free"},
        OutcomeCase{"none_loaded", refusal(UnloadRefusal::NothingResident),
                    "Declined: the chat endpoint has no models loaded, so there was nothing to "
                    "free"},
        OutcomeCase{"all_confirmed", run_of({CONFIRMED}), "Released: the backend acted"},
        // One confirmation frees part of the card: the eviction acted.
        OutcomeCase{"partly_confirmed", run_of({CONFIRMED, TIMED_OUT, CONFIRMED}),
                    "Released: the backend acted"},
        OutcomeCase{"store_unreadable", run_of({}, "failed to read providers: denied"),
                    "Failed: failed to read providers: denied"},
        OutcomeCase{"diagnostic_before_model_error", run_of({TIMED_OUT}, "listing failed"),
                    "Failed: listing failed"},
        OutcomeCase{"not_confirmed", run_of({NOT_CONFIRMED_MODEL}),
                    "Failed: The backend answered, but not with an unload confirmation."},
        OutcomeCase{"nothing_said", run_of({{"writer:8b", false, std::nullopt}}),
                    "Failed: the chat backend confirmed no unload"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

class ChatEviction : public UnloadPeer {
protected:
    // The clock and the executor are passed as plain pointers to members of the fixture, so the
    // options must not be used after the test ends. The budget is left at its default here; the
    // timeout test sets it.
    ChatEvictionOptions eviction_options() {
        return {.clock = &m_clock,
                .probe_limits = SHORT_LIMITS,
                .unload_limits = SHORT_LIMITS,
                .executor = &m_executor};
    }

    JoiningExecutor m_executor;
};

// The table is built before a host is running, so a row cannot hold the stored provider itself. It
// holds a function that receives the provider and returns what the store would answer.
struct EvictionCase {
    std::string_view name;
    std::function<Stored(const chat::ModelProvider&)> store;
    std::string_view outcome;
    // After "coordinated chat-model eviction finished ".
    std::string_view logged;

    friend void PrintTo(const EvictionCase& c, std::ostream* out) { *out << c.name; }
};

class EvictionRuns : public ChatEviction, public ::testing::WithParamInterface<EvictionCase> {};

TEST_P(EvictionRuns, RecordTheirOutcomeUnderTheChatServiceAndLeaveTheCounter) {
    const EvictionCase& c = GetParam();
    start();
    // Puts a model on the card first; without it the confirmed row would have nothing to unload
    // and would end as Declined.
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    const chat::ModelProvider stored = provider();
    // The source captures `c` and `stored` by reference, so the action may only run while this
    // test body is active.
    const auto action = chat_eviction_action(
        m_state, [&] { return c.store(stored); }, std::string(PROVIDER_ID), eviction_options());
    // Must exist before the action runs to catch its final line. The filter silences other targets
    // and admits gpu from info upward.
    const CapturedLog log("off,gpu=info");
    (*action)();
    EXPECT_EQ(describe(m_state->take_eviction_outcome(RemoteService::Chat)), c.outcome);
    // An eviction records its outcome without counting as a change of the coordination state, so
    // the counter stays at its initial zero.
    EXPECT_EQ(m_state->change_counter(), 0u);
    EXPECT_NE(log.text().find("[INFO] [gpu] coordinated chat-model eviction finished " +
                              std::string(c.logged)),
              std::string::npos)
        << log.text();
}

// Each logged text can state elapsed_ms=0 exactly, because nothing moves the virtual clock during
// a run.
INSTANTIATE_TEST_SUITE_P(
    Table, EvictionRuns,
    ::testing::Values(
        EvictionCase{"confirmed", [](const auto& p) { return Stored{std::vector{p}}; },
                     "Released: the backend acted",
                     "provider=gpu-box ok=true unloaded=1 attempted=1 refused=none elapsed_ms=0 "
                     "error=none"},
        EvictionCase{"provider_deleted",
                     [](const auto&) { return Stored{std::vector<chat::ModelProvider>{}}; },
                     "Declined: that chat endpoint no longer exists",
                     "provider=gpu-box ok=false unloaded=0 attempted=0 refused=provider_unknown "
                     "elapsed_ms=0 error=none"},
        EvictionCase{"store_unreadable",
                     [](const auto&) {
                         // `std::unexpect` builds the error side of the result in place. An
                         // unreadable store is a failure and not a refusal, hence refused=none in
                         // the log, in contrast to the deleted provider above.
                         return Stored{std::unexpect, "failed to read providers: denied"};
                     },
                     "Failed: failed to read providers: denied",
                     "provider=gpu-box ok=false unloaded=0 attempted=0 refused=none elapsed_ms=0 "
                     "error=failed to read providers: denied"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(ChatEviction, EachRunOfTheActionIsAnEvictionOfItsOwn) {
    start();
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    const chat::ModelProvider stored = provider();
    const auto action = chat_eviction_action(
        m_state, [&] { return Stored{std::vector{stored}}; }, std::string(PROVIDER_ID),
        eviction_options());
    (*action)();
    // Nothing is left on the card the second time: an automatic run reads
    // that as nothing resident, and its outcome replaces the first one.
    (*action)();
    EXPECT_EQ(describe(m_state->take_eviction_outcome(RemoteService::Chat)),
              "Declined: the chat endpoint has no models loaded, so there was nothing to free");
    // Two runs but one unload request: the second found nothing resident and stopped before asking
    // for an unload.
    EXPECT_EQ(m_host->unloads().entries().size(), 1u);
}

TEST_F(ChatEviction, RunsOutAfter120sAndTheAbandonedWorkSendsNothingMore) {
    start();
    ASSERT_TRUE(m_host->models().load("writer:8b"));
    // The store hangs until the test lets it go, long after the budget.
    std::mutex mutex;
    std::condition_variable released_signal;
    bool released = false;
    const chat::ModelProvider stored = provider();
    // Blocks the work inside its first step. The lambda refers to locals of this test, so the work
    // has to be released and joined before the body returns.
    const ProviderSource hanging_store = [&] {
        std::unique_lock lock(mutex);
        released_signal.wait(lock, [&] { return released; });
        return Stored{std::vector{stored}};
    };
    const CapturedLog log("off,gpu=info");
    ChatEvictionOptions options = eviction_options();
    options.budget = CHAT_EVICTION_BUDGET;
    // The eviction blocks until its budget is spent, and this thread is the one that moves the
    // clock, so the call needs a thread of its own.
    auto eviction = std::async(std::launch::async, [&] {
        return evict_chat_model(m_state, hanging_store, std::string(PROVIDER_ID), options);
    });
    // The clock may move only once the eviction is waiting on it. Advanced earlier, the time would
    // pass before the budget began, and the steps below would no longer add up to its end.
    m_clock.wait_for_waiters(1);
    m_clock.advance(CHAT_EVICTION_BUDGET - 1ms);
    // The 100ms are real time, given to a wrongly early timeout to show itself while the virtual
    // clock stands at 119.999s.
    EXPECT_EQ(eviction.wait_for(100ms), std::future_status::timeout);
    m_clock.advance(1ms);
    EXPECT_EQ(describe(eviction.get()),
              "TimedOut: the backend didn't answer inside the unload budget");
    // The timeout is recorded in the state as well as returned. Taking it also removes it, which
    // the later check for a second outcome relies on.
    EXPECT_EQ(describe(m_state->take_eviction_outcome(RemoteService::Chat)),
              "TimedOut: the backend didn't answer inside the unload budget");
    EXPECT_NE(log.text().find("[WARN] [gpu] coordinated chat-model eviction timed out — "
                              "releasing the pool slot regardless provider=gpu-box budget_s=120"),
              std::string::npos)
        << log.text();

    {
        // The flag changes under the mutex the store waits with, so the notification cannot fall
        // between its test of the flag and its sleep.
        const std::lock_guard guard(mutex);
        released = true;
    }
    released_signal.notify_all();
    // The checks below prove an absence, so they are meaningful only after the abandoned work has
    // ended; before the join it might still be about to send.
    m_executor.join();
    // The released store returned a valid provider, so the work could have gone on to probe and
    // unload. No request, no cached record, no second outcome and a model still resident show that
    // it stopped there.
    EXPECT_TRUE(requested_paths().empty());
    EXPECT_EQ(m_state->capabilities().cached(PROVIDER_ID), std::nullopt);
    EXPECT_EQ(m_state->take_eviction_outcome(RemoteService::Chat), std::nullopt);
    EXPECT_EQ(m_host->models().resident().size(), 1u);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
