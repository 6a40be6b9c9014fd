// The bridge's answers reach the agent laid out anew, keys in byte order,
// without being read into records and written again: the shot listings the
// bridge's own suite records, each byte for byte what reading and writing
// them gives.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "infra/json/generic_text.hpp"
#include "programs/tolvane-mcp/records/shot_records.hpp"
#include "sidecar_fixture.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp {
namespace {

using testing::FakeBridge;
using testing::SidecarOnFakeBridge;

TEST(ForwardedAnswers, TheBridgesShotListingsReachTheAgentAsTheirRecordsWouldBeWritten) {
    const std::filesystem::path recorded =
        std::filesystem::path(TOLVANE_MCP_SOCKET_FIXTURES) / "shot_listing_answers.txt";
    std::istringstream lines(testing::read_file(recorded));
    std::string query;
    std::string listing;
    int listings = 0;
    while (std::getline(lines, query) && std::getline(lines, listing)) {
        SCOPED_TRACE(query);
        ++listings;
        const auto read = json::from_text<records::ShotsResult>(listing);
        ASSERT_TRUE(read) << read.error().display();
        const std::string written = json::to_generic_text(*read);
        EXPECT_EQ(json::written_text_as_generic<records::ShotsResult>(listing), written);

        SidecarOnFakeBridge fixture(FakeBridge::always(200, listing));
        auto answer =
            answer_request(fixture.sidecar, "tools/call",
                           {{"name", "list_shots"}, {"arguments", {{"project_id", "p"}}}});
        ASSERT_TRUE(answer) << answer.error().message;
        EXPECT_TRUE(answer->ends_with(",\"structuredContent\":" + written + "}")) << *answer;
    }
    EXPECT_EQ(listings, 8);
}

}  // namespace
}  // namespace tolvane::mcp
