#include "auth/refresh_loop.hpp"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include "auth/auth_log.hpp"
#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"
#include "auth/unix_time.hpp"

namespace tolvane::auth {
namespace {

using std::chrono::seconds;

struct LoopRun {
    AuthState& state;
    AccountPlaces places;
    CancellationToken token;
};

// `wait_s` after the clock's present reading; waits beyond what the clock can
// count never end by themselves. Each deadline is fixed before its log line is
// written, so a wait counts from the moment it was decided.
Clock::Instant deadline_after(const Clock& clock, std::uint64_t wait_s) {
    const Clock::Instant now = clock.monotonic_now();
    const auto room = std::chrono::duration_cast<seconds>(Clock::Instant::max() - now).count();
    if (wait_s >= static_cast<std::uint64_t>(room)) return Clock::Instant::max();
    return now + seconds(wait_s);
}

bool cancelled_before(const LoopRun& run, Clock::Instant deadline) {
    // Only places with a background start a run.
    return run.token.wait_until(deadline, run.places.background->clock) == WaitEnd::Cancelled;
}

// Seconds until refresh_lead_s before the access token expires; 0 when that
// has passed or cannot be counted.
std::uint64_t seconds_until_due(std::int64_t access_expiry, std::uint64_t lead_s,
                                std::int64_t now) {
    if (lead_s > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return 0;
    std::int64_t due = 0;
    std::int64_t left = 0;
    if (__builtin_sub_overflow(access_expiry, static_cast<std::int64_t>(lead_s), &due)) return 0;
    if (__builtin_sub_overflow(due, now, &left) || left < 0) return 0;
    return static_cast<std::uint64_t>(left);
}

// One run, from failure count 0 until it ends for good; a fault escapes.
void run_refresh_loop(const LoopRun& run) {
    std::size_t failures = 0;
    for (;;) {
        auto stored = read_stored_tokens(run.places.app_dir);
        if (!stored || !*stored) {
            auth_log("INFO", "REFRESH_LOOP_EXIT", "no tokens — exiting refresh loop");
            return;
        }
        const std::string user_id = (*stored)->id;
        const std::uint64_t wait =
            seconds_until_due((*stored)->access_token_expiry, run.state.config.refresh_lead_s,
                              now_unix_secs(run.places.clock));
        const Clock::Instant due = deadline_after(run.places.clock, wait);
        if (wait > 0) {
            auth_log("INFO", "REFRESH_SCHEDULED", "next refresh scheduled",
                     log::Field("user_id", user_id), log::Field("sleep_seconds", wait));
        }
        if (cancelled_before(run, due)) {
            auth_log("INFO", "REFRESH_LOOP_CANCELLED", "task cancelled");
            return;
        }
        // Once started, a refresh runs to its end; a sign-out meanwhile is its business.
        auto outcome = refresh_tokens(run.state, run.places);
        const std::uint64_t backoff = REFRESH_BACKOFF[failures].count();
        const Clock::Instant backoff_end = deadline_after(run.places.clock, backoff);
        if (!outcome) {
            auth_log("WARN", "REFRESH_ERR_BACKOFF", "refresh error, backing off",
                     log::Field("user_id", user_id), log::Field("error", outcome.error()),
                     log::Field("backoff_seconds", backoff));
        } else if (std::holds_alternative<Unauthorized>(*outcome)) {
            auth_log("ERROR", "REFRESH_INVALID_GRANT",
                     "terminal — exiting refresh loop, user must re-auth",
                     log::Field("user_id", user_id));
            return;
        } else if (std::holds_alternative<Transient>(*outcome)) {
            auth_log("WARN", "REFRESH_TRANSIENT_BACKOFF", "transient failure, backing off",
                     log::Field("user_id", user_id), log::Field("backoff_seconds", backoff));
        } else {
            failures = 0;
            continue;
        }
        if (cancelled_before(run, backoff_end)) return;
        failures = std::min(failures + 1, REFRESH_BACKOFF.size() - 1);
    }
}

std::string fault_text(const std::exception_ptr& fault) {
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "<non-string panic>";
    }
}

void refresh_supervisor(const LoopRun& run) {
    // Whatever handle is there belongs to a loop that has ended; it is replaced, not cancelled.
    run.state.refresh_loop_cancel.exchange(run.token);
    for (;;) {
        std::optional<std::string> fault;
        try {
            run_refresh_loop(run);
        } catch (...) {
            fault = fault_text(std::current_exception());
        }
        if (!fault) break;
        const Clock::Instant restart =
            deadline_after(run.places.clock, REFRESH_RESTART_DELAY.count());
        auth_log("ERROR", "REFRESH_LOOP_PANIC",
                 "background refresh task panicked, restarting in 60s",
                 log::Field("error", *fault));
        if (cancelled_before(run, restart)) break;
    }
    run.state.refresh_loop_cancel.exchange(std::nullopt);
    run.state.refresh_loop_running.store(false);
}

}  // namespace

void spawn_refresh_loop(AuthState& state, const AccountPlaces& places) {
    if (!places.background) return;
    bool running = false;
    if (!state.refresh_loop_running.compare_exchange_strong(running, true)) {
        auth_log("DEBUG", "REFRESH_LOOP_SKIP_DUPLICATE",
                 "refresh loop already running, skipping spawn");
        return;
    }
    places.background->executor.post(
        [run = LoopRun{state, places, CancellationToken()}] { refresh_supervisor(run); });
}

}  // namespace tolvane::auth
