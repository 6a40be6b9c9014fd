/*
 * Plays short sequences of timed close requests against a guard and compares every decision with
 * the one listed. A guard remembers between requests that the page was asked, so the requests of a
 * case run in order on one guard, and a new case starts with a new one. Times are made up from a
 * fixed start, so no test waits.
 */
#include "shell/close_request.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tolvane::shell {
namespace {

using namespace std::chrono_literals;

struct Request {
    std::chrono::milliseconds at;
    bool page_listens;
    CloseDecision expected;
};

struct Case {
    const char* name;
    std::vector<Request> requests;
};

class CloseRequestGuardTest : public ::testing::TestWithParam<Case> {};

TEST_P(CloseRequestGuardTest, DecidesEachRequest) {
    // With a 5000ms window, a repeat at 4999ms closes while one at 5000ms asks again. That second
    // question opens a new window, so 6000ms, only 1000ms later, closes.
    CloseRequestGuard guard(5000ms);
    const CloseRequestGuard::TimePoint start{};
    for (std::size_t i = 0; i < GetParam().requests.size(); ++i) {
        const Request& request = GetParam().requests[i];
        EXPECT_EQ(guard.decide(start + request.at, request.page_listens), request.expected)
            << "request " << i;
    }
}

constexpr auto ASK = CloseDecision::AskPage;
constexpr auto CLOSE = CloseDecision::CloseNow;

INSTANTIATE_TEST_SUITE_P(
    Cases, CloseRequestGuardTest,
    ::testing::Values(
        Case{"PageWithoutListenerClosesAtOnce", {{0ms, false, CLOSE}}},
        Case{"ListeningPageIsAsked", {{0ms, true, ASK}}},
        Case{"RepeatWhileThePageIsSilentCloses", {{0ms, true, ASK}, {4999ms, true, CLOSE}}},
        Case{"RepeatAfterTheWindowAsksAgain",
             {{0ms, true, ASK}, {5000ms, true, ASK}, {6000ms, true, CLOSE}}},
        // A refused request (no listener) does not count as the page being asked.
        Case{"UnansweredOnlyCountsWhenAsked", {{0ms, false, CLOSE}, {100ms, true, ASK}}},
        Case{"PageGoneAfterBeingAskedCloses", {{0ms, true, ASK}, {10000ms, false, CLOSE}}}),
    [](const ::testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::shell
