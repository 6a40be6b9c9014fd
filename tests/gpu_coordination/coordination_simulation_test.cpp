// A seeded simulation of GPU coordination: two GPU hosts (ComfyUI stand-ins,
// each with a chat backend in its published reading), 500 render admissions,
// chat sends and local heavy-service acquisitions interleaved at random, with
// timeouts, 5xx answers, a silent host and a host whose chat model is swapped,
// all on the virtual clock. Whatever the order, no two local heavy services
// hold the slot at once, every park announced is resolved, every guard comes
// back, nothing is left waiting and the run ends. The seed is printed;
// TOLVANE_SIM_SEED replays one.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "comfy_client/settings_store.hpp"
#include "comfyui/comfy_standin.hpp"
#include "gpu_coordination/admission.hpp"
#include "gpu_coordination/chat_admission.hpp"
#include "gpu_coordination/contention.hpp"
#include "gpu_coordination/host_key.hpp"
#include "memory/coordination_pools.hpp"
#include "memory/manager.hpp"
#include "support/temp_dir.hpp"
#include "virtual_time.hpp"

namespace tolvane::gpu_coordination {
namespace {

using namespace std::chrono_literals;
using standins::BreakAnswer;
using standins::Fault;

// Counts renders, not steps. Renders are drawn in 4 of 10 steps, so a run takes about 1250 steps
// on average.
constexpr int RENDERS = 500;
constexpr std::uint32_t DEFAULT_SEED = 20240611;
// A timeout fault costs this much wall time, so it is short.
const imagegen::comfy::ServerTimeouts SHORT{.request = 150ms, .quick = 150ms, .transfer = 150ms};

// Builds a /system_stats body for one device. Arguments are in MB and the JSON holds bytes, hence
// the shift by 20: 1 MB becomes 1048576.
std::string stats(std::uint64_t free_mb, std::uint64_t total_mb, std::uint64_t torch_mb) {
    return fmt::format(
        R"({{"devices":[{{"name":"cuda:0","vram_free":{},"vram_total":{},"torch_vram_total":{}}}]}})",
        free_mb << 20, total_mb << 20, torch_mb << 20);
}

// The order must match FAULT_NAMES: meet_fault uses the value as an index there, and
// maybe_script_fault casts a random index back to this type.
enum class FaultKind { Timeout, ServerError, Silent, SwappedModel };
constexpr std::array<std::string_view, 4> FAULT_NAMES{"timeout", "5xx", "silent", "swapped_model"};

// Pairs every "gpu:waiting-resolved" with an open "gpu:waiting" of its host and kind.
class PairedEvents final : public WaitEvents {
public:
    void announce(const GpuWaiting& waiting) override {
        const std::lock_guard lock(m_mutex);
        // A count rather than a flag, since several parks may be open for the same host and kind.
        ++m_open[{waiting.pool_host, waiting.waiting}];
        ++announced;
    }
    void resolve(const GpuWaitingResolved& done) override {
        const std::lock_guard lock(m_mutex);
        // A resolve without an open announcement is counted apart instead of taking the count to
        // -1, which would cancel out a park left open under another key in the sum of still_open.
        int& open = m_open[{done.pool_host, done.waiting}];
        if (open == 0)
            ++unpaired;
        else
            --open;
        ++resolved;
    }
    int still_open() const {
        const std::lock_guard lock(m_mutex);
        int total = 0;
        for (const auto& [key, open] : m_open) total += open;
        return total;
    }

    // Atomic so that the test can read them without the mutex.
    std::atomic<int> announced = 0;
    std::atomic<int> resolved = 0;
    std::atomic<int> unpaired = 0;

private:
    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, WaitingKind>, int> m_open;
};

struct Host {
    // Null until start has filled this host, which is why the destructor checks it.
    std::unique_ptr<standins::comfyui::ComfyStandin> comfy;
    PoolKey key;
    chat::ModelProvider provider;
    std::optional<FaultKind> fault;
    int fault_until = 0;  // the step the fault ends at
};

// A guard together with the step it is due back and the index of its host in m_hosts. Erasing the
// entry destroys the guard, and that is what gives the place back.
template <class Guard>
struct Held {
    int until;
    std::size_t host;
    Guard guard;
};

struct Counts {
    // A refusal's kind is the first word of its description.
    std::map<std::string, int> renders;  // "dispatched", "admitted" or the refusal's kind
    std::map<std::string, int> chats;    // "sent", "refused", then the park's end
    std::map<std::string, int> faults_met;
    int heavy_acquisitions = 0;
    int heavy_refused = 0;
    int chat_unloads = 0;
    int comfy_frees = 0;
};

// One thread runs the steps and makes every random draw, while each heavy acquisition has a thread
// of its own. Call start first, then run, then collect_heavy_counts; the checks on what is left
// over make sense only after that.
class CoordinationSimulation {
public:
    explicit CoordinationSimulation(std::uint32_t seed) : m_random(seed) {}

    ~CoordinationSimulation() {
        for (Host& host : m_hosts) {
            if (host.comfy) host.comfy->stop();
        }
    }

    bool start() {
        for (std::size_t index = 0; index < m_hosts.size(); ++index) {
            auto standin = standins::comfyui::ComfyStandin::start(
                {.card = {.clock = &m_clock}, .clock = &m_clock});
            if (!standin) return false;
            Host& host = m_hosts[index];
            host.comfy = std::move(*standin);
            host.key = host_key(host.comfy->base_url());
            // The id is the key under which the capabilities are stored and the active chat
            // streams are read. publish repeats the base_url, so the reading and the provider name
            // the same backend.
            host.provider = {.id = fmt::format("gpu-{}", index),
                             .kind = chat::ProviderKind::Ollama,
                             .base_url = fmt::format("http://chat-{}/v1", index),
                             .model = "writer:8b",
                             .coordination_enabled = true};
        }
        const imagegen::comfy::ComfySettings stored{
            .enabled = true, .base_url = m_hosts[0].comfy->base_url(), .coordinate_gpu = true};
        if (!imagegen::comfy::save_settings(m_dir.path(), stored)) return false;
        register_services(0);
        return true;
    }

    void run() {
        // The step number grows on every pass, the render count only in the render branch. Due
        // times and faults are measured in steps, so they run out during chats and moves as well.
        for (int render = 0; render < RENDERS; ++m_step) {
            // Due guards go first, so this step's action never meets a guard whose time is already
            // up.
            release_due();
            maybe_script_fault();
            // The weights are 4 renders, 3 chats, 2 heavy acquisitions and 1 move of the services
            // in every 10 draws on average.
            switch (pick(10)) {
                case 0:
                case 1:
                case 2:
                case 3:
                    admit_one_render();
                    ++render;
                    break;
                case 4:
                case 5:
                case 6:
                    send_one_chat();
                    break;
                case 7:
                case 8:
                    start_heavy();
                    break;
                default:
                    // The chat backend and ComfyUI move to the other host.
                    register_services(pick(2));
                    break;
            }
        }
        release_all();
    }

    // Every held guard and waiting heavy acquisition let go, and their threads joined.
    void release_all() {
        m_renders.clear();
        m_chats.clear();
        // Goes on from where release_due stopped, because setting the same promise twice throws.
        for (; m_heavy_released < m_heavy_releases.size(); ++m_heavy_released) {
            m_heavy_releases[m_heavy_released].set_value();
        }
        // Joins only after all promises are set: the acquisitions queue behind one another, so a
        // holder may be waiting for a later entry's turn to be let go. get also passes on an
        // exception from the thread. m_heavy_released and m_heavy_due keep their values, so this
        // ends a run and no step may follow.
        for (auto& holder : m_heavy_holders) holder.get();
        m_heavy_releases.clear();
        m_heavy_holders.clear();
    }

    PoolAccess& pools() { return *m_pools; }
    memory::MemoryManager& manager() { return *m_manager; }
    VirtualClock& clock() { return m_clock; }
    const PairedEvents& events() const { return *m_events; }
    const std::array<Host, 2>& hosts() const { return m_hosts; }
    const Counts& counts() const { return m_counts; }
    int heavy_overlaps() const { return m_heavy_overlaps; }

private:
    // Draws from 0 to bound - 1, so bound must be at least 1; 0 would wrap round to the largest
    // size. Adding, removing or reordering a call changes what a given seed replays.
    std::size_t pick(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_random);
    }

    // Registers both unload callbacks under the key of one host. They capture this, so they must
    // not be called after the simulation is gone.
    void register_services(std::size_t index) {
        auto state = m_manager->coordination();
        m_manager->register_remote_unload(
            memory::ServiceId::RemoteChat, m_hosts[index].key,
            std::make_shared<const std::function<void()>>([this, state, index] {
                ++m_counts.chat_unloads;
                // A declined unload records its reason and leaves the scripted memory reading as
                // it was.
                if (m_chat_declines) {
                    state->record_eviction_outcome(RemoteService::Chat, eviction::Declined{"busy"});
                    return;
                }
                // The new reading, with 40000 MB free, is in place before the outcome is recorded,
                // so whoever acts on Released and asks again sees the freed memory.
                answer_stats(m_hosts[index], stats(40000, 49152, 4000));
                state->record_eviction_outcome(RemoteService::Chat, eviction::Released{});
            }));
        m_manager->register_remote_unload(
            memory::ServiceId::RemoteComfy, m_hosts[index].key,
            std::make_shared<const std::function<void()>>([this] { ++m_counts.comfy_frees; }));
    }

    // Ends faults that have run their time, then in 1 step of 12 gives a random host a new one,
    // replacing any it still has. Silence lasts 20 steps, the other kinds 1 to 8.
    void maybe_script_fault() {
        for (Host& host : m_hosts) {
            if (host.fault && m_step >= host.fault_until) host.fault.reset();
        }
        if (pick(12) != 0) return;
        Host& host = m_hosts[pick(2)];
        host.fault = static_cast<FaultKind>(pick(FAULT_NAMES.size()));
        // A silent host stays silent long enough for its reading to turn stale.
        host.fault_until = m_step + (*host.fault == FaultKind::Silent ? 20 : 1 + int(pick(8)));
    }

    // Counts a fault when a render or chat goes to the host, not when it is drawn, so a fault that
    // nothing ran into does not show in the summary.
    void meet_fault(const Host& host) {
        if (host.fault) ++m_counts.faults_met[std::string(FAULT_NAMES[int(*host.fault)])];
    }

    void answer_stats(const Host& host, std::string body) {
        host.comfy->server().faults().set("GET", "/system_stats",
                                          Fault{.status = 200, .body = std::move(body)});
    }

    // The /system_stats answers of the next render on `host`, its fault first.
    void script_stats(const Host& host, std::string body) {
        auto& faults = host.comfy->server().faults();
        // Leaves before any good answer is scripted. The request then ends by the 150 ms timeout
        // in SHORT, which is wall time and not virtual time.
        if (host.fault == FaultKind::Silent) {
            faults.set("GET", "/system_stats", Fault{.break_answer = BreakAnswer::NeverAnswer});
            return;
        }
        answer_stats(host, std::move(body));
        if (host.fault == FaultKind::Timeout) {
            // One request gets no answer. The 200 queued behind it reports a card of just 1 MB, so
            // a request that follows the failure reads almost no memory.
            faults.set("GET", "/system_stats",
                       Fault{.break_answer = BreakAnswer::NeverAnswer, .count = 1});
            faults.queue("GET", "/system_stats", Fault{.status = 200, .body = stats(1, 1, 0)});
        } else if (host.fault == FaultKind::ServerError) {
            // The same pattern with a 503 in place of silence, so the failure arrives at once and
            // costs no timeout.
            faults.set("GET", "/system_stats", Fault{.status = 503, .body = "{}", .count = 1});
            faults.queue("GET", "/system_stats", Fault{.status = 200, .body = stats(1, 1, 0)});
        }
    }

    // The pollers' reading of `host`, unless it has gone silent.
    void publish(const Host& host) {
        // Publishing nothing leaves the last reading in place with its old time stamp, so it ages
        // as the virtual clock moves on.
        if (host.fault == FaultKind::Silent) return;
        const bool swapped = host.fault == FaultKind::SwappedModel;
        // Even odds between 9000 and 30000 MB free, against a model listed at 8000 MB.
        const std::uint64_t free_mb = pick(2) == 0 ? 9000 : 30000;
        RemotePoolInfo pool{.host_key = *host.key,
                            .label = *host.key,
                            .vram_total_mb = 49152,
                            .vram_free_mb = free_mb};
        RemoteBackendInfo chat{.kind = BackendKind::OllamaDialect,
                               .base_url = host.provider.base_url,
                               .status = status::Loaded{}};
        // After a swap the backend lists a different model from the one the provider asks for.
        chat.models.push_back({.name = swapped ? "painter:12b" : host.provider.model,
                               .size_vram_mb = 8000,
                               .wake_vram_mb = 8000,
                               .state = pick(2) == 0 ? "awake" : "asleep"});
        pool.backends = {chat,
                         {.kind = BackendKind::Comfy,
                          .base_url = host.comfy->base_url(),
                          .status = status::Idle{}}};
        // Stamped with the virtual clock, the same clock the manager was created with.
        m_manager->coordination()->published_pools().publish(pool, m_clock.monotonic_now());
    }

    // Releases the held guards of `host` (all hosts: none) whose time has come.
    template <class Guard>
    static void release(std::vector<Held<Guard>>& held, int step,
                        std::optional<std::size_t> host = std::nullopt) {
        // Erasing destroys the guards. Callers pass INT32_MAX as the step to free everything on
        // one host whatever its due step.
        std::erase_if(held, [&](const Held<Guard>& one) {
            return one.until <= step && (!host || one.host == *host);
        });
    }

    void release_due() {
        release(m_renders, m_step);
        release(m_chats, m_step);
        // Looking at the front is enough because start_heavy hands out rising due steps. The front
        // of m_heavy_due belongs to the promise at m_heavy_released, so both move on together. If
        // that holder has not got the slot yet, its later wait returns at once.
        while (!m_heavy_due.empty() && m_heavy_due.front() <= m_step) {
            m_heavy_releases[m_heavy_released++].set_value();
            m_heavy_due.erase(m_heavy_due.begin());
        }
    }

    void admit_one_render() {
        const std::size_t index = pick(2);
        Host& host = m_hosts[index];
        meet_fault(host);
        // One render in three finds 40000 MB free, the others 10000 MB on a smaller card.
        script_stats(host, pick(3) == 0 ? stats(40000, 49152, 4000) : stats(10000, 24576, 2000));
        // Set before the admission starts, because the unload callback reads it while the
        // admission runs.
        m_chat_declines = pick(2) == 0;
        // One job in four asks for 90112 MB, more than the 49152 or 24576 MB totals scripted
        // above, so it cannot fit on either card.
        const std::uint64_t job_mb = pick(4) == 0 ? 90112 : 0;
        // A chat reply on the host ends at a random step of a render's park.
        const int chat_ends_at = int(pick(160));
        const RenderAdmissionContext context{
            .app_dir = m_dir.path(), .pools = m_pools, .events = m_events, .timeouts = SHORT};
        auto admitted =
            gpu_coordination::testing::drive<std::expected<RenderAdmitted, RenderRefusal>>(
                m_clock, [&] { return admit_render(context, host.comfy->base_url(), job_mb); }, 1,
                [&](int step) {
                    // Ends all chats held on this host in the middle of the admission. The draw
                    // goes up to 159, so the step may never come and the chats then stay until
                    // they are due.
                    if (step == chat_ends_at) release(m_chats, INT32_MAX, index);
                });
        if (!admitted) {
            const std::string detail = describe(admitted.error());
            // Keeps the text before the first space. Without a space find gives npos and the whole
            // description becomes the key.
            ++m_counts.renders[detail.substr(0, detail.find(' '))];
            return;
        }
        ++m_counts.renders[admitted->guard ? "dispatched" : "admitted"];
        // An admission may come without a guard, and then there is nothing to hold. Otherwise the
        // guard is kept for 1 to 20 steps, so later chats and renders meet a busy host.
        if (admitted->guard) {
            m_renders.push_back({m_step + 1 + int(pick(20)), index, std::move(*admitted->guard)});
        }
    }

    void send_one_chat() {
        const std::size_t index = pick(2);
        Host& host = m_hosts[index];
        meet_fault(host);
        // Stored anew with the current virtual time before each send, so the probe is never old
        // when the admission looks at it.
        m_manager->coordination()->capabilities().store(
            host.provider.id,
            {.kind = BackendKind::OllamaDialect, .probed_at = m_clock.monotonic_now()});
        // Has to come before the admission, which is meant to decide on this reading, or on the
        // older one if the host is silent.
        publish(host);
        auto admitted = gpu_coordination::testing::drive<KindedResult<ChatAdmission>>(
            m_clock, [&] { return admit_chat_send(m_pools, host.provider); });
        if (admitted) {
            ++m_counts.chats["sent"];
            m_chats.push_back({m_step + 1 + int(pick(20)), index, std::move(*admitted)});
            return;
        }
        ++m_counts.chats["refused"];
        // Half of the refused sends give up here without a park.
        if (pick(2) == 0) return;
        // The user chose to wait: the renders end, the user cancels, or neither.
        const int ends_at = int(pick(12));
        // The renders are let go at a step below 12, so a cancel comes first only with a smaller
        // draw: with ends_at 10 and cancels_at 4 the cancel is sent while the host is still busy.
        const int cancels_at = int(pick(2400));
        const std::string pool_host = *host.key;
        auto& cancels = m_manager->coordination()->wait_cancels();
        const GpuWaitOutcome outcome = gpu_coordination::testing::drive<GpuWaitOutcome>(
            m_clock,
            [&] {
                return park_chat_behind_render(
                    pool_host, [&] { return m_manager->busy_kind(host.key).render; }, cancels,
                    *m_events, m_clock);
            },
            1,
            [&](int step) {
                // Dropping the guards lowers the render count that the reader above takes from the
                // manager, and that is what lets the park end as resolved.
                if (step == ends_at) release(m_renders, INT32_MAX, index);
                if (step == cancels_at) cancels.cancel_wait(pool_host);
            });
        ++m_counts.chats[outcome.resolved    ? "park_resolved"
                         : outcome.cancelled ? "park_cancelled"
                                             : "park_timed_out"];
    }

    // A local heavy service asked for on a thread of its own; it holds the
    // slot until the step drawn for it (the acquisitions queue in order).
    void start_heavy() {
        // The difference is the number of holders not yet told to let go, whether they hold the
        // slot or still queue for it. At three the step does nothing, which bounds the threads
        // alive at once.
        if (m_heavy_holders.size() - m_heavy_released >= 3) return;
        const memory::ServiceId service =
            pick(2) == 0 ? memory::ServiceId::Llm : memory::ServiceId::TtsCodec;
        std::promise<void> released;
        m_heavy_holders.push_back(
            std::async(std::launch::async, [this, service, done = released.get_future()] {
                // Blocks until the slot is granted or refused. The guard lives to the end of the
                // lambda.
                auto guard = m_manager->acquire_heavy(service);
                if (!guard) {
                    ++m_heavy_refused_count;
                    return;
                }
                // The count is raised after the slot is granted and lowered before the guard is
                // destroyed. A value above 1 therefore means two holders really had the slot
                // together, and a normal handover is not taken for one.
                if (++m_heavy_active > 1) ++m_heavy_overlaps;
                ++m_heavy_acquired_count;
                done.wait();
                --m_heavy_active;
            }));
        // Moving the promise does not disturb the thread, since the future it holds refers to
        // shared state outside the promise object.
        m_heavy_releases.push_back(std::move(released));
        // Builds on the last due step so the list stays in rising order. With the last at 30, the
        // current step at 25 and a draw of 4, the new one is 35.
        const int due =
            std::max(m_heavy_due.empty() ? 0 : m_heavy_due.back(), m_step) + 1 + int(pick(10));
        m_heavy_due.push_back(due);
    }

public:
    // Copies the atomics into the plain counts. Call it after run has ended, when the holder
    // threads are joined and the numbers no longer change.
    void collect_heavy_counts() {
        m_counts.heavy_acquisitions = m_heavy_acquired_count;
        m_counts.heavy_refused = m_heavy_refused_count;
    }

private:
    std::mt19937 m_random;
    // Declared before the manager and the hosts, which get a pointer to it, so it is destroyed
    // after them.
    VirtualClock m_clock;
    tolvane::testing::TempDir m_dir{tolvane::testing::TempRoot::Short};
    // The memory reader returns a fixed pair of 64 and 48 GiB, so the machine running the test has
    // no influence on the result.
    std::shared_ptr<memory::MemoryManager> m_manager = memory::MemoryManager::create(
        {.memory =
             [] {
                 return memory::SystemMemory{64ull << 30, 48ull << 30};
             },
         .clock = &m_clock});
    std::shared_ptr<PoolAccess> m_pools = memory::coordination_pools(m_manager);
    std::shared_ptr<PairedEvents> m_events = std::make_shared<PairedEvents>();
    std::array<Host, 2> m_hosts;
    int m_step = 0;
    bool m_chat_declines = false;
    Counts m_counts;

    // These guards are declared after the manager and so are destroyed before it.
    std::vector<Held<BusyGuard>> m_renders;
    std::vector<Held<ChatAdmission>> m_chats;
    std::vector<std::future<void>> m_heavy_holders;
    std::vector<std::promise<void>> m_heavy_releases;
    // Due steps of the promises not yet released, oldest first.
    std::vector<int> m_heavy_due;
    std::size_t m_heavy_released = 0;
    // Changed by the holder threads, hence atomic.
    std::atomic<int> m_heavy_active = 0;
    std::atomic<int> m_heavy_overlaps = 0;
    std::atomic<int> m_heavy_acquired_count = 0;
    std::atomic<int> m_heavy_refused_count = 0;
};

// Text that does not start with a number gives seed 0, and larger values keep their low 32 bits.
std::uint32_t chosen_seed() {
    const char* given = std::getenv("TOLVANE_SIM_SEED");
    return given ? std::uint32_t(std::strtoul(given, nullptr, 10)) : DEFAULT_SEED;
}

// The maps are sorted, so kinds appear in alphabetical order, and a kind that never happened is
// left out.
std::string summary(const Counts& counts) {
    std::string text = "renders:";
    for (const auto& [kind, count] : counts.renders) text += fmt::format(" {}={}", kind, count);
    text += "\nchat sends:";
    for (const auto& [kind, count] : counts.chats) text += fmt::format(" {}={}", kind, count);
    text += "\nfaults met:";
    for (const auto& [kind, count] : counts.faults_met) text += fmt::format(" {}={}", kind, count);
    text += fmt::format("\nheavy acquisitions={} refused={}; chat unloads={} comfy frees={}\n",
                        counts.heavy_acquisitions, counts.heavy_refused, counts.chat_unloads,
                        counts.comfy_frees);
    return text;
}

TEST(CoordinationSimulation, InterleavedAdmissionsLeaveNothingHeldOrWaiting) {
    const std::uint32_t seed = chosen_seed();
    std::cout << "simulation seed " << seed << " (replay with TOLVANE_SIM_SEED=" << seed << ")\n";
    CoordinationSimulation sim(seed);
    ASSERT_TRUE(sim.start());

    auto run = std::async(std::launch::async, [&] { sim.run(); });
    // The limit is wall time. Aborting is needed because the future from std::async joins in its
    // destructor, so returning from the test would hang as well. The seed is repeated on cerr, as
    // buffered output may be lost in an abort.
    if (run.wait_for(45s) != std::future_status::ready) {
        std::cerr << "deadlock: the simulation did not end, seed " << seed << "\n";
        std::abort();
    }
    run.get();
    sim.collect_heavy_counts();
    std::cout << summary(sim.counts());

    EXPECT_EQ(sim.heavy_overlaps(), 0) << "two local heavy services at once";
    EXPECT_EQ(sim.events().unpaired, 0);
    EXPECT_EQ(sim.events().still_open(), 0);
    EXPECT_EQ(sim.events().announced, sim.events().resolved);
    for (const Host& host : sim.hosts()) {
        const InFlightCounts busy = sim.manager().busy_kind(host.key);
        EXPECT_EQ(busy.render, 0u) << *host.key;
        EXPECT_EQ(busy.chat_stream, 0u) << *host.key;
        // This count is kept by provider id, separately from the per-host count checked above.
        EXPECT_EQ(sim.manager().coordination()->chat_streams().active(host.provider.id), 0u);
        // A deadline of now makes this a single try without waiting. The outer result tells
        // whether the request itself worked, the inner one whether the slot was free.
        auto slot =
            sim.manager().acquire_decision_slot_until(host.key, sim.clock().monotonic_now());
        ASSERT_TRUE(slot.has_value());
        EXPECT_TRUE(slot->has_value()) << "the decision slot of " << *host.key << " is held";
    }
    // A dropped heavy guard is released on the manager's own thread: wait for it, bounded.
    bool local_free = false;
    // Real time, because the release happens on a real thread that the virtual clock does not
    // drive.
    const auto give_up = std::chrono::steady_clock::now() + 10s;
    while (!local_free && std::chrono::steady_clock::now() < give_up) {
        // Each try drops its slot again at the end of the pass, so the probe does not block
        // itself.
        auto slot =
            sim.manager().acquire_decision_slot_until(std::nullopt, sim.clock().monotonic_now());
        local_free = slot && slot->has_value();
        if (!local_free) std::this_thread::yield();
    }
    EXPECT_TRUE(local_free) << "the local heavy-service slot is still held";
    EXPECT_EQ(sim.clock().waiters(), 0u) << "a task is still waiting on the clock";
    // Without one acquisition the overlap check above would pass without testing anything.
    EXPECT_GT(sim.counts().heavy_acquisitions, 0);
}

}  // namespace
}  // namespace tolvane::gpu_coordination
