// A wait at the gate returns once every passage opened before it has ended,
// wherever and however each ends, and never waits for one opened after it.

#include "infra/passage_gate.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace tolvane {
namespace {

using namespace std::chrono_literals;

// Long enough for a wait that should return to have returned.
constexpr auto A_MOMENT = 50ms;

TEST(PassageGate, AWaitReturnsOnlyOnceTheEarlierPassagesHaveEnded) {
    PassageGate gate;
    gate.wait_for_earlier();  // none open

    PassageGate::Passage first = gate.open();
    PassageGate::Passage second = gate.open();
    auto waited = std::async(std::launch::async, [&] { gate.wait_for_earlier(); });
    EXPECT_EQ(waited.wait_for(A_MOMENT), std::future_status::timeout);
    // A passage opened once the wait has begun is not waited for.
    const PassageGate::Passage later = gate.open();

    first.end();
    EXPECT_EQ(waited.wait_for(A_MOMENT), std::future_status::timeout);
    // Moved, the passage is still open; it ends on another thread.
    PassageGate::Passage moved = std::move(second);
    second.end();
    EXPECT_EQ(waited.wait_for(A_MOMENT), std::future_status::timeout);
    std::thread([passage = std::move(moved)]() mutable { passage.end(); }).join();
    EXPECT_EQ(waited.wait_for(5s), std::future_status::ready);
}

TEST(PassageGate, APassageEndsWhenItGoesOrIsReplaced) {
    PassageGate gate;
    { const PassageGate::Passage gone = gate.open(); }
    gate.wait_for_earlier();
    PassageGate::Passage replaced = gate.open();
    replaced = PassageGate::Passage();
    gate.wait_for_earlier();
}

}  // namespace
}  // namespace tolvane
