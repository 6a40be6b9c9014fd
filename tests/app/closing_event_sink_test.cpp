/*
 * Checks the closing sink against two fake windows: one records what reaches it, the other blocks
 * inside its emit. Together they show that closing stops later events and waits for one already
 * being delivered.
 */
#include "app/closing_event_sink.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::app {
namespace {

using namespace std::chrono_literals;

class RecordingWindow final : public ipc::EventSink {
public:
    void emit(std::string_view name, std::string json_text) override {
        std::lock_guard lock(m_mutex);
        m_events.emplace_back(std::string(name) + " " + json_text);
    }
    // Returns a copy made under the lock, so the caller can compare it while emits go on.
    std::vector<std::string> events() {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

TEST(ClosingEventSink, ForwardsUntilClosedAndDropsAfter) {
    auto window = std::make_shared<RecordingWindow>();
    ClosingEventSink sink(window);
    sink.emit("tts-status", R"({"status":"checking"})");
    sink.close();
    sink.emit("tts-status", R"({"status":"idle"})");
    // A second close must be harmless.
    sink.close();
    EXPECT_EQ(window->events(), std::vector<std::string>{R"(tts-status {"status":"checking"})"});
}

// A worker's announcement that is under way when the window ends finishes
// before the window may go.
TEST(ClosingEventSink, CloseWaitsForAnEmitUnderWay) {
    class SlowWindow final : public ipc::EventSink {
    public:
        void emit(std::string_view, std::string) override {
            entered.count_down();
            release.wait();
        }
        std::latch entered{1};
        std::latch release{1};
    };
    auto window = std::make_shared<SlowWindow>();
    ClosingEventSink sink(window);
    auto emitting = std::async(std::launch::async, [&] { sink.emit("tts-status", "{}"); });
    // Makes sure the emit is inside the window before the close starts; otherwise the close could
    // win and the test would prove nothing.
    window->entered.wait();
    auto closing = std::async(std::launch::async, [&] { sink.close(); });
    // An expectation, not an assertion: the test must go on to open the latch, because the futures
    // from std::async block in their destructors until their tasks end.
    EXPECT_EQ(closing.wait_for(50ms), std::future_status::timeout);
    window->release.count_down();
    emitting.get();
    closing.get();
}

}  // namespace
}  // namespace tolvane::app
