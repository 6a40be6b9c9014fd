// A named pipe under a document's name, as the tree lists it: the window's
// reads and saves of it are answered at once with a sentence that says what it
// is, write nothing over it, and hold neither another document's work nor the
// later work of that path.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"
#include "support/named_pipe.hpp"
#include "support/pipe_before_open.hpp"

namespace tolvane::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using nlohmann::json;
using testing::DispatchHarness;
using testing::Reply;

// The refusal is immediate; a second is room for a loaded machine.
constexpr auto AT_ONCE = 1s;

json document(const std::string& project_id, const std::string& path) {
    return {{"projectId", project_id}, {"filePath", path}};
}

json save_of(const std::string& project_id, const std::string& path, const std::string& text) {
    json arguments = document(project_id, path);
    arguments["jsonContent"] = R"({"type":"doc","content":[]})";
    arguments["markdownContent"] = text;
    return arguments;
}

json update_of(const std::string& project_id, const std::string& path, const std::string& text) {
    json arguments = document(project_id, path);
    arguments["content"] = text;
    return arguments;
}

// A new project's id; a failed create fails the test.
std::string new_project(DispatchHarness& harness) {
    const Reply created = harness.call("create_project", R"({"name":"Film","userId":"u"})");
    EXPECT_TRUE(created.ok) << created.text;
    return created.ok ? json::parse(created.text)["id"].get<std::string>() : std::string();
}

struct PipeCase {
    const char* command;
    json (*arguments)(const std::string& project_id);
    const char* refusal;
    friend void PrintTo(const PipeCase& pipe_case, std::ostream* out) { *out << pipe_case.command; }
};

class PipeUnderADocumentsName : public ::testing::TestWithParam<PipeCase> {
protected:
    void SetUp() override {
        m_id = new_project(m_harness);
        m_pipe.emplace(m_harness.data() / "projects" / m_id / "pipe.md");
        m_calls.emplace(*m_pipe);
    }

    std::optional<Reply> call(const std::string& name, const json& arguments) {
        return m_calls->within(
            AT_ONCE, [this, name, text = arguments.dump()] { return m_harness.call(name, text); });
    }

    DispatchHarness m_harness;
    std::string m_id;
    std::optional<tolvane::testing::NamedPipe> m_pipe;
    // Ends first: hung calls are let go before the harness's threads are joined.
    std::optional<tolvane::testing::PipeCalls> m_calls;
};

TEST_P(PipeUnderADocumentsName, IsRefusedAtOnceAndHoldsNothing) {
    const auto refused = call(GetParam().command, GetParam().arguments(m_id));
    ASSERT_TRUE(refused.has_value()) << "no answer within a second";
    EXPECT_FALSE(refused->ok);
    EXPECT_EQ(refused->text, GetParam().refusal);
    EXPECT_EQ(refused->kind, ErrorKind::InvalidInput);
    EXPECT_TRUE(m_pipe->still_there());

    const auto other = call("save_file_with_dual_format", save_of(m_id, "notes.md", "notes"));
    ASSERT_TRUE(other.has_value()) << "another document's save held";
    EXPECT_TRUE(other->ok) << other->text;

    // Once a file replaces the pipe, that path's order goes on.
    fs::remove(m_pipe->path());
    const auto saved = call("save_file_with_dual_format", save_of(m_id, "pipe.md", "a draft"));
    ASSERT_TRUE(saved.has_value()) << "the path's later save held";
    EXPECT_TRUE(saved->ok) << saved->text;
    const auto read = call("get_file_content", document(m_id, "pipe.md"));
    ASSERT_TRUE(read.has_value() && read->ok);
    EXPECT_EQ(json::parse(read->text)["content"], "a draft");
}

constexpr const char* READ_REFUSAL =
    "Failed to read file: pipe.md is a named pipe, not a regular file";
constexpr const char* WRITE_REFUSAL =
    "Failed to write file: pipe.md is a named pipe, not a regular file";

INSTANTIATE_TEST_SUITE_P(
    Commands, PipeUnderADocumentsName,
    ::testing::Values(
        PipeCase{"get_file_content", [](const std::string& id) { return document(id, "pipe.md"); },
                 READ_REFUSAL},
        PipeCase{"get_file_content_with_json",
                 [](const std::string& id) { return document(id, "pipe.md"); }, READ_REFUSAL},
        PipeCase{"update_file_content",
                 [](const std::string& id) { return update_of(id, "pipe.md", "text"); },
                 WRITE_REFUSAL},
        PipeCase{"save_file_with_dual_format",
                 [](const std::string& id) { return save_of(id, "pipe.md", "text"); },
                 WRITE_REFUSAL}),
    [](const auto& param_info) { return std::string(param_info.param.command); });

// A pipe renamed over the document after every look at the path and just
// before its open: the read still answers at once with what it found, and a
// save, whose earlier text cannot be read, writes its text over the pipe.
struct SwapCase {
    const char* command;
    json (*arguments)(const std::string& project_id);
    bool ok;
    const char* answer;  // the refusal, or the text the document then holds
    friend void PrintTo(const SwapCase& swap_case, std::ostream* out) { *out << swap_case.command; }
};

class PipeSwappedInBeforeTheOpen : public ::testing::TestWithParam<SwapCase> {
protected:
    void SetUp() override {
        m_id = new_project(m_harness);
        const Reply saved = m_harness.call("save_file_with_dual_format",
                                           save_of(m_id, "scene.md", "before").dump());
        ASSERT_TRUE(saved.ok) << saved.text;
    }

    DispatchHarness m_harness;
    std::string m_id;
    tolvane::testing::NamedPipe m_pipe{m_harness.data() / "pipe"};
    // Ends first: hung calls are let go before the harness's threads are joined.
    tolvane::testing::PipeCalls m_calls{m_pipe};
};

TEST_P(PipeSwappedInBeforeTheOpen, IsAnsweredAtOnce) {
    const fs::path scene = m_harness.data() / "projects" / m_id / "scene.md";
    tolvane::testing::PipeBeforeOpen swap(scene, m_pipe.path());
    const auto answered = m_calls.within(AT_ONCE, [this, text = GetParam().arguments(m_id).dump()] {
        return m_harness.call(GetParam().command, text);
    });
    ASSERT_TRUE(swap.swapped()) << "the document was never opened";
    ASSERT_TRUE(answered.has_value()) << "no answer within a second";
    EXPECT_EQ(answered->ok, GetParam().ok) << answered->text;
    if (!GetParam().ok) {
        EXPECT_EQ(answered->text, GetParam().answer);
        EXPECT_EQ(answered->kind, ErrorKind::InvalidInput);
        return;
    }
    const Reply read = m_harness.call("get_file_content", document(m_id, "scene.md").dump());
    ASSERT_TRUE(read.ok) << read.text;
    EXPECT_EQ(json::parse(read.text)["content"], GetParam().answer);
}

constexpr const char* SWAPPED_READ_REFUSAL =
    "Failed to read file: scene.md is a named pipe, not a regular file";

INSTANTIATE_TEST_SUITE_P(
    Commands, PipeSwappedInBeforeTheOpen,
    ::testing::Values(
        SwapCase{"get_file_content", [](const std::string& id) { return document(id, "scene.md"); },
                 false, SWAPPED_READ_REFUSAL},
        SwapCase{"get_file_content_with_json",
                 [](const std::string& id) { return document(id, "scene.md"); }, false,
                 SWAPPED_READ_REFUSAL},
        SwapCase{"save_file_with_dual_format",
                 [](const std::string& id) { return save_of(id, "scene.md", "after"); }, true,
                 "after"}),
    [](const auto& param_info) { return std::string(param_info.param.command); });

}  // namespace
}  // namespace tolvane::app
