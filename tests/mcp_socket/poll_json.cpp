/*
 * Sends a new GET for each attempt and hands the parsed answer to the caller's predicate, pausing
 * 20 ms after each miss, so 1000 attempts make up the time limit.
 */
#include "poll_json.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/unix_http_client.hpp"

namespace tolvane::mcp_socket {

nlohmann::json poll_json(const std::filesystem::path& socket, const std::string& target,
                         const std::function<bool(const nlohmann::json&)>& done) {
    nlohmann::json answer;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        answer = nlohmann::json::parse(testing::send_once(socket, {"GET", target}).body);
        if (done(answer)) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // This records the failure without leaving the function.
    ADD_FAILURE() << "still pending: " << answer;
    return answer;
}

}  // namespace tolvane::mcp_socket
