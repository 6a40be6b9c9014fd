// A document's read and save through the dispatcher: their work runs off the
// calling thread (the window's), so a synchronous command is answered while
// theirs waits for a blocking worker; the saves and reads of one document land
// in the order sent, even when the first takes long, while those of another
// document go on meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "dispatch_harness.hpp"
#include "project/document_order.hpp"
#include "project/document_watch.hpp"
#include "project/sidecar_path.hpp"
#include "support/peak_memory.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace tolvane::app {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using nlohmann::json;
using testing::DispatchHarness;
using testing::PendingReply;
using testing::Reply;

// Long enough for a worker to pick a call up on a loaded machine; the calls
// answer in milliseconds.
constexpr auto PATIENCE = 30s;

json save_of(const std::string& project_id, const std::string& path, const std::string& text) {
    return {{"projectId", project_id},
            {"filePath", path},
            {"jsonContent", json{{"type", "doc"}, {"text", text}}.dump()},
            {"markdownContent", text}};
}

// What a document's held work waits for; one left shut opens as it goes, so a
// failed test still ends.
class Gate {
public:
    Gate() = default;
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    ~Gate() { open(); }
    void open() const {
        std::call_once(m_once, [this] { m_promise.set_value(); });
    }
    std::shared_future<void> opened() const { return m_opened; }

private:
    mutable std::promise<void> m_promise;
    std::shared_future<void> m_opened = m_promise.get_future().share();
    mutable std::once_flag m_once;
};

class DocumentDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        const Reply created = m_harness.call("create_project", R"({"name":"Film","userId":"u"})");
        ASSERT_TRUE(created.ok) << created.text;
        m_id = json::parse(created.text)["id"];
    }
    Reply answer(const PendingReply& pending) {
        const auto reply = pending.wait_for(PATIENCE);
        EXPECT_TRUE(reply.has_value()) << "no answer";
        return reply.value_or(Reply{});
    }
    Reply call(const std::string& name, const json& arguments) {
        return answer(m_harness.start(name, arguments.dump()));
    }
    // Work sent to the document's queue first, holding its later work until the gate opens.
    Gate& hold_document(const std::string& project_id, const std::string& path) {
        const std::shared_future<void> opened = m_gate.opened();
        (void)project::in_document_order(m_harness.runtime(), project_id, path, [opened] {
            opened.wait();
            return TextResult<void>{};
        });
        return m_gate;
    }

    DispatchHarness m_harness;
    std::string m_id;
    // Opens before the harness joins its workers.
    Gate m_gate;
};

// A large save's message and texts go back to the system once it has
// answered, with the allocator left to choose which blocks it maps alone: the
// second of two saves would be served from what the first freed, and keep it.
// The editor JSON is the long text, so that the answer (the markdown) is short.
TEST_F(DocumentDispatch, ALargeSavesMemoryGoesBackOnceItHasAnswered) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr std::string_view PARAGRAPH =
        R"({"type":"paragraph","content":[{"type":"text","text":"It rained all night."}]},)";
    std::string editor_json = R"({"type":"doc","content":[)";
    while (editor_json.size() < (std::size_t{16} << 20)) editor_json += PARAGRAPH;
    editor_json.back() = ']';
    editor_json += '}';
    json request = save_of(m_id, "long.md", "It rained.");
    request["jsonContent"] = std::move(editor_json);
    const std::string arguments = request.dump();
    request = nullptr;
    const auto bound = static_cast<long long>(arguments.size() / 8);
    const long long kept = tolvane::testing::resident_growth_settled(
        [&] {
            for (int save = 0; save < 2; ++save) {
                const Reply saved =
                    answer(m_harness.start("save_file_with_dual_format", arguments));
                ASSERT_TRUE(saved.ok) << saved.text;
            }
        },
        bound, 5s);
    EXPECT_LT(kept, bound) << kept / 1024 << " KiB";
}

struct DocumentCommand {
    const char* name;
    json (*arguments)(const std::string& project_id);
    // The answer for "a.md" saved as "one two".
    bool (*answers_as_before)(const json& answer);
};

class DocumentWorkDispatch : public DocumentDispatch,
                             public ::testing::WithParamInterface<DocumentCommand> {};

TEST_P(DocumentWorkDispatch, RunsOffTheCallingThreadAndAnswersAsBefore) {
    ASSERT_TRUE(call("save_file_with_dual_format", save_of(m_id, "a.md", "one two")).ok);

    // Every blocking worker waits on the gate, so the command's work cannot run before it opens.
    std::promise<void> gate;
    const std::shared_future<void> opened = gate.get_future().share();
    for (int worker = 0; worker < 2; ++worker)
        m_harness.runtime().spawn_blocking([opened] { opened.wait(); });

    const PendingReply pending =
        m_harness.start(GetParam().name, GetParam().arguments(m_id).dump());
    const Reply speech = m_harness.call("get_tts_content", R"({"content":"Go @potion."})");
    EXPECT_EQ(speech.text, R"("Go potion.")");
    EXPECT_FALSE(pending.answered());

    gate.set_value();
    const Reply answered = answer(pending);
    ASSERT_TRUE(answered.ok) << answered.text;
    EXPECT_EQ(answered.count, 1);
    EXPECT_TRUE(GetParam().answers_as_before(json::parse(answered.text))) << answered.text;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DocumentWorkDispatch,
    ::testing::Values(
        DocumentCommand{"save_file_with_dual_format",
                        [](const std::string& id) { return save_of(id, "a.md", "one two"); },
                        [](const json& saved) { return saved["content"] == "one two"; }},
        DocumentCommand{"get_file_content",
                        [](const std::string& id) {
                            return json{{"projectId", id}, {"filePath", "a.md"}};
                        },
                        [](const json& read) { return read["content"] == "one two"; }},
        DocumentCommand{"get_file_content_with_json",
                        [](const std::string& id) {
                            return json{{"projectId", id}, {"filePath", "a.md"}};
                        },
                        [](const json& read) {
                            return read["content"] == "one two" && read["has_json"] == true &&
                                   json::parse(read["json_content"].get<std::string>())["text"] ==
                                       "one two";
                        }},
        // The watch reads and digests the whole file; its end keeps the same order.
        DocumentCommand{"watch_document_file",
                        [](const std::string& id) {
                            return json{{"projectId", id}, {"filePath", "a.md"}};
                        },
                        [](const json& watched) { return watched.is_null(); }},
        DocumentCommand{"unwatch_document_file",
                        [](const std::string& id) {
                            return json{{"projectId", id}, {"filePath", "a.md"}};
                        },
                        [](const json& ended) { return ended.is_null(); }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Work of "slow.md" sent first takes until the test lets it go, as a long save does.
TEST_F(DocumentDispatch, ASlowSaveHoldsBackOnlyItsOwnDocument) {
    const Gate& gate = hold_document(m_id, "slow.md");

    const PendingReply first = m_harness.start("save_file_with_dual_format",
                                               save_of(m_id, "slow.md", "first draft").dump());
    const PendingReply second = m_harness.start("save_file_with_dual_format",
                                                save_of(m_id, "slow.md", "second draft").dump());
    const PendingReply reread = m_harness.start(
        "get_file_content_with_json", json{{"projectId", m_id}, {"filePath", "slow.md"}}.dump());

    // Another document is saved and read while the slow one waits.
    EXPECT_TRUE(call("save_file_with_dual_format", save_of(m_id, "notes.md", "notes")).ok);
    const Reply notes = call("get_file_content", {{"projectId", m_id}, {"filePath", "notes.md"}});
    EXPECT_EQ(json::parse(notes.text)["content"], "notes") << notes.text;
    EXPECT_FALSE(first.answered());
    EXPECT_FALSE(second.answered());

    // The slow work ends; the two saves and the read then land in the order sent.
    gate.open();

    const Reply read = answer(reread);
    // Each answer comes before the next call of the document begins.
    EXPECT_TRUE(first.answered());
    EXPECT_TRUE(second.answered());
    EXPECT_TRUE(answer(first).ok) << answer(first).text;
    EXPECT_TRUE(answer(second).ok) << answer(second).text;
    ASSERT_TRUE(read.ok) << read.text;
    const json document = json::parse(read.text);
    EXPECT_EQ(document["content"], "second draft");
    EXPECT_EQ(json::parse(document["json_content"].get<std::string>())["text"], "second draft");
}

// A view opened and closed at once while its document's work waits: the watch
// and its end run after the save, in that order, so nothing follows the file after.
TEST_F(DocumentDispatch, AViewClosedBehindASlowSaveLeavesItsFileUnfollowed) {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> announced;
    project::set_document_change_emitter([&](const project::DocumentFileChanged& change) {
        const std::lock_guard lock(mutex);
        announced.push_back(change.file_path);
        arrived.notify_all();
        return TextResult<void>{};
    });
    const fs::path folder = m_harness.data() / "projects" / m_id;
    const Gate& gate = hold_document(m_id, "slow.md");
    ASSERT_TRUE(call("save_file_with_dual_format", save_of(m_id, "other.md", "other")).ok);
    const json other = {{"projectId", m_id}, {"filePath", "other.md"}};
    ASSERT_TRUE(call("watch_document_file", other).ok);

    const json slow = {{"projectId", m_id}, {"filePath", "slow.md"}};
    const PendingReply saved =
        m_harness.start("save_file_with_dual_format", save_of(m_id, "slow.md", "draft").dump());
    const PendingReply watched = m_harness.start("watch_document_file", slow.dump());
    const PendingReply ended = m_harness.start("unwatch_document_file", slow.dump());
    gate.open();
    for (const PendingReply* pending : {&saved, &watched, &ended})
        EXPECT_TRUE(answer(*pending).ok) << answer(*pending).text;

    // The watch reads its events in order: other.md's change comes after slow.md's.
    tolvane::testing::write_file(folder / "slow.md", "Changed elsewhere.\n");
    tolvane::testing::write_file(folder / "other.md", "Changed elsewhere.\n");
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, 5s, [&] { return !announced.empty(); });
    EXPECT_EQ(announced, std::vector<std::string>{"other.md"});
    lock.unlock();
    (void)call("unwatch_document_file", other);
    project::set_document_change_emitter({});
}

// A document's saves and the moves and deletes of it, of a folder above it or
// of its project keep the order the page sent them in, whatever the blocking
// pool does with them: a save sent before a delete never makes the file again,
// one sent before a rename lands under the old name and moves along, and two
// spellings of one path are one document. What is made beside the documents
// (a new file, a copied image, an imported PDF) and the removal of a
// document's sidecar keep the same order: what a delete sent before them
// removes never takes what they made, and a save sent before a sidecar's
// removal never writes it again.
//
// Each case holds both blocking workers, sends its calls, then frees one
// worker: the works that are ready run one by one in the order they reached
// the pool, so a work that did not wait for the one sent before it would
// overtake it.
json delete_of(const std::string& project_id, const std::string& path) {
    return {{"projectId", project_id}, {"nodePath", path}};
}
json create_of(const std::string& project_id, std::optional<std::string> parent,
               const std::string& name) {
    return {{"projectId", project_id},
            {"parentPath", parent ? json(*parent) : json(nullptr)},
            {"name", name},
            {"nodeType", "file"}};
}
std::string missing_project(const std::string& project_id) {
    return "Not found: Project '" + project_id + "' not found";
}

// An image and a PDF the writer picks from outside the project, made once.
struct PickedFiles {
    tolvane::testing::TempDir folder;
    fs::path image = folder.path() / "still.png";
    fs::path pdf = folder.path() / "scene.pdf";

    PickedFiles() {
        tolvane::testing::write_file(image, "picture");
        const fs::path layout = folder.path() / "scene.json";
        tolvane::testing::write_file(
            layout,
            R"({"pages":[{"texts":[{"x":72,"y":100,"size":12,"text":"The harbour at dawn."}]}]})");
        tolvane::testing::run_generator("make_pdf.py", {layout.string(), pdf.string()});
    }
};
const PickedFiles& picked() {
    static const PickedFiles files;
    return files;
}
json image_copy_of(const std::string& project_id) {
    return {{"projectId", project_id}, {"sourcePath", picked().image.string()}};
}
json import_of(const std::string& project_id) {
    return {{"projectId", project_id},
            {"sourcePath", picked().pdf.string()},
            {"destinationName", "Scene"}};
}
json rename_of(const std::string& project_id, const std::string& path, const std::string& name) {
    return {{"projectId", project_id}, {"oldPath", path}, {"newName", name}};
}

struct Call {
    std::string name;
    json arguments;
    // The text the call is refused with; nullopt: it answers OK.
    std::optional<std::string> refusal = std::nullopt;
};

// What a path of the project holds at the end; nullopt: nothing is there.
struct Expected {
    std::string path;
    std::optional<std::string> text;
};

struct OrderCase {
    const char* name;
    // Written before the workers are held.
    std::vector<std::string> existing;
    std::vector<Call> (*calls)(const std::string& project_id);
    std::vector<Expected> expected;
};

// Holds a blocking worker until opened, and opens it when the case ends either way.
class HeldWorker {
public:
    explicit HeldWorker(Runtime& runtime) {
        runtime.spawn_blocking([opened = m_opened] { opened.wait(); });
    }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;
    ~HeldWorker() { open(); }
    void open() {
        if (m_open) return;
        m_open = true;
        m_gate.set_value();
    }

private:
    std::promise<void> m_gate;
    std::shared_future<void> m_opened = m_gate.get_future().share();
    bool m_open = false;
};

class PathOrderDispatch : public DocumentDispatch,
                          public ::testing::WithParamInterface<OrderCase> {};

TEST_P(PathOrderDispatch, OnlyTheLastStateIsLeft) {
    for (const std::string& path : GetParam().existing) {
        const Reply saved =
            m_harness.call("save_file_with_dual_format", save_of(m_id, path, "first draft").dump());
        ASSERT_TRUE(saved.ok) << saved.text;
    }
    HeldWorker first(m_harness.runtime());
    HeldWorker second(m_harness.runtime());

    const std::vector<Call> calls = GetParam().calls(m_id);
    std::vector<PendingReply> replies;
    for (const Call& call : calls)
        replies.push_back(m_harness.start(call.name, call.arguments.dump()));
    // A read of another document, sent last: once its work waits, every call
    // before it has queued its own.
    replies.push_back(m_harness.start("get_file_content",
                                      json{{"projectId", m_id}, {"filePath", "marker.md"}}.dump()));
    const std::string marker = project::document_key(m_id, "marker.md");
    const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (project::document_queues().pending(marker) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);

    first.open();
    for (std::size_t sent = 0; sent + 1 < replies.size(); ++sent) {
        const std::optional<Reply> reply = replies[sent].wait_for(PATIENCE);
        ASSERT_TRUE(reply.has_value()) << "call " << sent << " did not answer";
        if (calls[sent].refusal) {
            EXPECT_FALSE(reply->ok) << "call " << sent << ": " << reply->text;
            EXPECT_EQ(reply->text, *calls[sent].refusal) << "call " << sent;
        } else {
            EXPECT_TRUE(reply->ok) << "call " << sent << ": " << reply->text;
        }
    }
    ASSERT_TRUE(replies.back().wait_for(PATIENCE).has_value());
    for (const Expected& expected : GetParam().expected) {
        const fs::path path = m_harness.data() / "projects" / m_id / expected.path;
        if (!expected.text) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << expected.path << " came back";
        } else {
            ASSERT_TRUE(fs::is_regular_file(path)) << expected.path;
            EXPECT_EQ(tolvane::testing::read_file(path), *expected.text) << expected.path;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PathOrderDispatch,
    ::testing::Values(
        OrderCase{"SaveThenDelete",
                  {"a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                          {"delete_tree_node", delete_of(id, "a.md")}};
                  },
                  {{"a.md", std::nullopt}}},
        OrderCase{"SaveThenRename",
                  {"a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                          {"update_tree_node", rename_of(id, "a.md", "renamed.md")}};
                  },
                  {{"a.md", std::nullopt}, {"renamed.md", "second draft"}}},
        OrderCase{"SaveThenFolderDelete",
                  {"d/a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "d/a.md", "second draft")},
                          {"delete_tree_node", delete_of(id, "d")}};
                  },
                  {{"d", std::nullopt}}},
        OrderCase{"SaveThenProjectDelete",
                  {"a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                          {"delete_project", json{{"projectId", id}}}};
                  },
                  {{"", std::nullopt}}},
        // The last save is sent under another spelling of the path.
        OrderCase{"TwoSpellings",
                  {"a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                          {"save_file_with_dual_format", save_of(id, "a.md", "third draft")},
                          {"save_file_with_dual_format", save_of(id, "./a.md", "last draft")}};
                  },
                  {{"a.md", "last draft"}}},
        OrderCase{"FolderDeleteThenCreate",
                  {"d/a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "d/a.md", "second draft")},
                          {"delete_tree_node", delete_of(id, "d")},
                          {"create_tree_node", create_of(id, "d", "b.md")}};
                  },
                  {{"d/a.md", std::nullopt}, {"d/b.md", ""}}},
        OrderCase{"ProjectDeleteThenCreate",
                  {"a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                          {"delete_project", json{{"projectId", id}}},
                          {"create_tree_node", create_of(id, std::nullopt, "b.md"),
                           missing_project(id)}};
                  },
                  {{"", std::nullopt}}},
        OrderCase{"FolderDeleteThenImageCopy",
                  {"assets/a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{{"save_file_with_dual_format",
                                                save_of(id, "assets/a.md", "second draft")},
                                               {"delete_tree_node", delete_of(id, "assets")},
                                               {"copy_image_to_project", image_copy_of(id)}};
                  },
                  {{"assets/a.md", std::nullopt}, {"assets/images/still.png", "picture"}}},
        OrderCase{"ProjectDeleteThenImageCopy",
                  {"a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                          {"delete_project", json{{"projectId", id}}},
                          {"copy_image_to_project", image_copy_of(id), missing_project(id)}};
                  },
                  {{"", std::nullopt}}},
        OrderCase{"ProjectDeleteThenImport",
                  {"a.md"},
                  [](const std::string& id) {
                      return std::vector<Call>{
                          {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                          {"delete_project", json{{"projectId", id}}},
                          // The import's own answer for a project that is not there.
                          {"import_pdf_to_markdown", import_of(id),
                           "Failed to write markdown file: No such file or directory (os error "
                           "2)"}};
                  },
                  {{"", std::nullopt}}},
        OrderCase{
            "SaveThenSidecarDelete",
            {"a.md"},
            [](const std::string& id) {
                return std::vector<Call>{
                    {"save_file_with_dual_format", save_of(id, "a.md", "second draft")},
                    {"delete_file_json", json{{"projectId", id}, {"filePath", "a.md"}}}};
            },
            {{"a.md", "second draft"},
             {".studio/content/" + project::files::sidecar_file_name("a.md"), std::nullopt}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::app
