// GET, PUT and DELETE /v1/files on real projects: the main paths, the
// refusals, the notifications (only after success, in order), the deletions
// that a narration run holds off and the links that are deleted as themselves.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "bridge_fixture.hpp"
#include "infra/paths.hpp"
#include "not_utf8_refusal.hpp"
#include "project/file_metadata.hpp"
#include "project/sidecar_path.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::mcp_socket {
namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;

// Drives the files routes over the bridge against one fresh project per test. The three helpers
// build the requests, so a test states just a path, a query or some content and then looks at the
// reply, the disk and the changes the host recorded.
class FileRoutesTest : public BridgeTest {
protected:
    // The project must exist before any request can name it. Clearing the host afterwards makes
    // the record start empty, so a test counts the notifications of its own calls alone.
    FileRoutesTest() : m_id(make_project()) { m_host->clear(); }

    // The JSON dump escapes quotes, newlines and even a NUL in the path, so such paths reach the
    // route intact. It throws on text that is not UTF-8, so files of that kind have to be put on
    // disk directly.
    testing::HttpReply write(const std::string& path, const std::string& content) {
        return call("PUT", "/v1/files",
                    Json{{"project_id", m_id}, {"file_path", path}, {"content", content}}.dump());
    }
    // The query is appended as it stands, with no percent-encoding, so callers must pass text that
    // is already fit for a URL.
    testing::HttpReply read(const std::string& query) {
        return call("GET", "/v1/files?project_id=" + m_id + "&" + query);
    }
    // A delete names its target "path" where a read or a write says "file_path"; a file_not_found
    // refusal echoes the path under the same name the request used.
    testing::HttpReply remove(const std::string& path) {
        return call("DELETE", "/v1/files", Json{{"project_id", m_id}, {"path", path}}.dump());
    }
    // What one successful write or delete sends. Comparing whole vectors checks the order and the
    // count too, so a domain sent twice or out of turn fails.
    std::vector<std::string> three_changes() const {
        return {m_id + ":files", m_id + ":narration", m_id + ":shots"};
    }

    std::string m_id;
};

// The path is untidy on purpose: a leading "./", a doubled slash and a trailing slash all have to
// fall away, leaving Chapters/one.md both in the answer and on disk.
TEST_F(FileRoutesTest, AWriteCreatesTheFileAndItsFoldersAndNotifiesThreeDomains) {
    const auto reply = write("./Chapters//one.md/", "First.\n\nSecond.\n");
    ASSERT_EQ(reply.status, 200) << reply.body;
    const Json body = Json::parse(reply.body);
    EXPECT_EQ(body["file_path"], "Chapters/one.md");
    // An assertion that stops the test is needed here, because indexing a const JSON array past
    // its end is undefined behaviour.
    ASSERT_EQ(body["paragraphs"].size(), 2u);
    EXPECT_EQ(body["paragraphs"][0]["text"], "First.");
    // The paragraph text comes back without its line breaks, yet the file keeps each byte that was
    // sent, the blank line and the final newline included.
    EXPECT_EQ(testing::read_file(project_folder(m_id) / "Chapters" / "one.md"),
              "First.\n\nSecond.\n");
    EXPECT_EQ(m_host->changes(), three_changes());
    EXPECT_TRUE(m_reports->events().empty());

    // Rewriting with one paragraph changed keeps the other's id.
    const Json again = Json::parse(write("Chapters/one.md", "First.\n\nChanged.\n").body);
    // Ids follow the text: "First." is unchanged and keeps its id, while "Second." turned into
    // "Changed." and gets a new one.
    EXPECT_EQ(again["paragraphs"][0]["id"], body["paragraphs"][0]["id"]);
    EXPECT_NE(again["paragraphs"][1]["id"], body["paragraphs"][1]["id"]);
}

// A file that is not markdown answers an empty paragraph list, never a missing one, when
// paragraphs are asked for. Here notes.MD, with its capital extension, falls on that side.
TEST_F(FileRoutesTest, ReadsAnswerTheContentAndParagraphsOnlyWhenAsked) {
    ASSERT_EQ(write("notes.MD", "Plain.").status, 200);
    EXPECT_EQ(Json::parse(write("notes.MD", "Plain.").body)["paragraphs"], Json::array());
    // The raw body is compared, so a "paragraphs" key that nobody asked for would fail the test
    // even if it were empty.
    EXPECT_EQ(read("file_path=notes.MD").body, R"({"content":"Plain."})");
    EXPECT_EQ(read("file_path=notes.MD&include_paragraphs=true").body,
              R"({"content":"Plain.","paragraphs":[]})");

    // A markdown file written outside the editor gets a sidecar with stable ids.
    testing::write_file(project_folder(m_id) / "outside.md", "Hello there.\n");
    // The ids are made by the first read and must be found again by the second. A read that made
    // them up without storing them would give two different lists.
    const Json first = Json::parse(read("file_path=outside.md&include_paragraphs=true").body);
    const Json second = Json::parse(read("file_path=outside.md&include_paragraphs=true").body);
    // Without this check two empty lists would compare equal and the test would pass having shown
    // nothing.
    ASSERT_EQ(first["paragraphs"].size(), 1u);
    EXPECT_EQ(first["paragraphs"], second["paragraphs"]);
    // Two writes of three domains each make 6. The reads add none, not even the one that created a
    // sidecar.
    EXPECT_TRUE(m_host->changes().size() == 6u);  // the two writes only
}

// Each refusal is checked for its status, its code, its data and its silence towards the host.
TEST_F(FileRoutesTest, RefusalsAnswerTheirCodeAndSendNothing) {
    fs::create_directories(project_folder(m_id) / "Folder");
    struct Case {
        testing::HttpReply reply;
        int status;
        std::string code;
        // No value means that the reply must not hold a "data" key at all, which is stricter than
        // holding null.
        std::optional<Json> data;
    };
    // The requests are sent while this list is being built, from top to bottom, so they have all
    // been answered before the loop starts. The check on cases[1] below relies on the order: that
    // entry is the read of a folder.
    const std::vector<Case> cases = {
        {read("file_path=missing.md"), 404, "file_not_found", Json{{"file_path", "missing.md"}}},
        {read("file_path=Folder"), 400, "invalid_input", std::nullopt},
        {write("Folder", "x"), 400, "invalid_input", std::nullopt},
        {write("../escape.md", "x"), 400, "path_outside_project", std::nullopt},
        {remove("gone/x.md"), 404, "file_not_found", Json{{"path", "gone/x.md"}}},
        {remove(".studio"), 400, "invalid_input", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.reply.status, c.status) << c.reply.body;
        const Json body = Json::parse(c.reply.body);
        EXPECT_EQ(body["error"], c.code);
        EXPECT_EQ(body.contains("data") ? std::optional(body["data"]) : std::nullopt, c.data);
    }
    EXPECT_EQ(Json::parse(cases[1].reply.body)["message"],
              "That path is a folder, not a file. Pass the path of a file inside it, or use "
              "delete_path to remove the whole folder.");
    EXPECT_TRUE(m_host->changes().empty());
    // One report for each refusal, six here: a refusal is silent to the host but not to the
    // telemetry.
    EXPECT_EQ(m_reports->events().size(), cases.size());
}

// A file another program wrote in another encoding is refused with a sentence
// that names the encoding, with or without its paragraphs.
TEST_F(FileRoutesTest, AFileThatIsNotUtf8IsRefusedNamingItsEncoding) {
    // The same file is overwritten for each encoding and then read in both ways, so neither form
    // of the read may skip the check of the bytes.
    for (const auto& [bytes, encoding] : foreign_texts()) {
        testing::write_file(project_folder(m_id) / "foreign.md", bytes);
        for (const std::string query :
             {"file_path=foreign.md", "file_path=foreign.md&include_paragraphs=true"}) {
            expect_not_utf8_refusal(read(query), encoding);
        }
    }
}

// What the file system cannot take is refused for what it is, not as a path
// that leaves the project nor as the store's failure halfway through a write.
TEST_F(FileRoutesTest, APathTheFileSystemCannotTakeIsRefusedForWhatItIs) {
    // This ordinary file is what the third case tries to pass through. Its own notifications are
    // dropped next, so that the final check sees just those of the refused writes.
    ASSERT_EQ(write("notes.md", "x").status, 200);
    m_host->clear();
    struct Case {
        std::string path;
        std::string starts_with;
    };
    // The first name is 256 bytes long, one more than the 255 that common Linux file systems allow
    // for a single name. The second needs its explicit length of 7 (three letters, the NUL, then
    // ".md"), or the string would end at the NUL and be the valid name "one".
    const std::vector<Case> cases = {
        {std::string(256, 'a'), "That path is too long"},
        {std::string("one\0.md", 7), "That path holds a NUL character"},
        {"notes.md/one.md", "Part of that path is a file, not a folder"},
    };
    for (const Case& c : cases) {
        const auto reply = write(c.path, "y");
        EXPECT_EQ(reply.status, 400) << reply.body;
        const Json body = Json::parse(reply.body);
        EXPECT_EQ(body["error"], "invalid_input");
        // Just the opening of the message is fixed here, enough to tell the three reasons apart.
        EXPECT_TRUE(body["message"].get<std::string>().starts_with(c.starts_with)) << reply.body;
    }
    // The third write ran through this file, so its content shows that it was neither replaced by
    // a folder nor truncated.
    EXPECT_EQ(testing::read_file(project_folder(m_id) / "notes.md"), "x");
    EXPECT_TRUE(m_host->changes().empty());
}

// A path that runs through a file names nothing: a read or a delete finds
// nothing there, as at any missing path, while a write is told why it cannot land.
TEST_F(FileRoutesTest, APathThroughAFileIsMissingForReadAndDeleteAndRefusedForAWrite) {
    // With notes.md as a plain file, each path below it is one the file system cannot resolve, at
    // one level (notes.md/one.md) or at two (notes.md/a/b.md).
    ASSERT_EQ(write("notes.md", "x").status, 200);
    m_host->clear();
    const std::string not_found =
        "That file doesn't exist in this Tolvane Studio project. Call list_projects with the "
        "project_id to see the files it holds.";
    const std::string not_a_folder =
        "Part of that path is a file, not a folder, so nothing can be inside it. Pass a path whose "
        "folders are folders; list_projects with the project_id shows what is there.";
    struct Case {
        // A label for the failure output, since the cases share one loop and their replies look
        // much alike.
        const char* road;
        testing::HttpReply reply;
        int status;
        std::string code;
        std::string message;
        std::optional<Json> data;
    };
    // The write comes last, so the reads and the delete see the project before any attempt to
    // write below the file.
    const std::vector<Case> cases = {
        {"read", read("file_path=notes.md/one.md"), 404, "file_not_found", not_found,
         Json{{"file_path", "notes.md/one.md"}}},
        {"read with paragraphs", read("file_path=notes.md/a/b.md&include_paragraphs=true"), 404,
         "file_not_found", not_found, Json{{"file_path", "notes.md/a/b.md"}}},
        {"delete", remove("notes.md/one.md"), 404, "file_not_found", not_found,
         Json{{"path", "notes.md/one.md"}}},
        {"write", write("notes.md/one.md", "y"), 400, "invalid_input", not_a_folder, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.road);
        EXPECT_EQ(c.reply.status, c.status) << c.reply.body;
        const Json body = Json::parse(c.reply.body);
        EXPECT_EQ(body["error_code"], c.code);
        EXPECT_EQ(body["message"], c.message);
        EXPECT_EQ(body.contains("data") ? std::optional(body["data"]) : std::nullopt, c.data);
    }
    EXPECT_EQ(testing::read_file(project_folder(m_id) / "notes.md"), "x");
    EXPECT_TRUE(m_host->changes().empty());
}

// A table of empty cells costs some 150 bytes of sidecar for each byte written;
// past one cell per three bytes (beyond 16,384 cells) the write is refused whole.
TEST_F(FileRoutesTest, AWriteWhoseTablesPassTheCellBudgetIsRefusedAndWritesNothing) {
    // The content comes to 301 bytes of header, 302 of delimiter row and 100 rows of 301, which is
    // 30,703 bytes in all. That is far below the 8 MB request limit, so the refusal can only come
    // from the tables and not from the size.
    const std::string row(300, '|');
    std::string content = row + "\n";
    for (int i = 0; i < 150; ++i) content += "|-";
    content += "|\n";
    for (int i = 0; i < 100; ++i) content += row + "\n";
    const auto reply = write("Grid.md", content);
    // The body is cut in the failure output because an accepted write answers with its paragraphs,
    // which for this table would flood the log.
    EXPECT_EQ(reply.status, 400) << reply.body.substr(0, 200);
    const Json body = Json::parse(reply.body);
    EXPECT_EQ(body["error"], "invalid_input");
    EXPECT_EQ(body["message"],
              "That content's tables hold more cells than a file of its length may keep (one "
              "cell for every 3 bytes of the file, beyond the first 16384 cells), so nothing was "
              "written. Put more text in each cell, or split the table across files.");
    // Refused whole means that the file is not created, not even empty or in part.
    EXPECT_FALSE(fs::exists(project_folder(m_id) / "Grid.md"));
    EXPECT_TRUE(m_host->changes().empty());
}

// One link leads to a real folder outside the project, the other to an outside file that does not
// exist. The second matters because opening a dangling link for writing would normally create its
// target.
TEST_F(FileRoutesTest, NothingIsWrittenThroughALinkThatLeavesOrDangles) {
    testing::TempDir outside;
    fs::create_symlink(outside.path(), project_folder(m_id) / "Out");
    fs::create_symlink(outside / "nowhere.md", project_folder(m_id) / "Dangling.md");
    EXPECT_EQ(Json::parse(write("Out/x.md", "leak").body)["error"], "path_outside_project");
    EXPECT_EQ(Json::parse(write("Dangling.md", "leak").body)["error"], "path_outside_project");
    // The error code alone does not show that nothing landed, so the outside folder is looked at
    // as well.
    EXPECT_FALSE(fs::exists(outside / "x.md"));
    EXPECT_FALSE(fs::exists(outside / "nowhere.md"));
}

// The reply carries the resolved path, so an agent sees one name per file. The link is resolved
// even when the last part is missing: Alias/gone.md is reported as Chapters/gone.md.
TEST_F(FileRoutesTest, ALinkInsideIsAnsweredUnderItsTargetsPath) {
    fs::create_directories(project_folder(m_id) / "Chapters");
    fs::create_symlink("Chapters", project_folder(m_id) / "Alias");
    EXPECT_EQ(Json::parse(write("Alias/one.md", "Text.").body)["file_path"], "Chapters/one.md");
    EXPECT_EQ(Json::parse(remove("Alias/gone.md").body)["data"],
              Json({{"path", "Chapters/gone.md"}}));
}

// Where a link the agent deletes leads; whatever it is, only the link goes.
struct LinkRemoval {
    // Becomes the end of the test's name, so it must be unique among the cases and hold just
    // letters and digits.
    std::string name;
    std::string link;     // the link's path in the project
    std::string target;   // what it points to ("<outside>/..." below the outside folder)
    std::string removed;  // the path the agent passes
};

// Adds to the file fixture a folder outside the project and runs once per LinkRemoval, with a new
// project and a new outside folder each time.
class LinkRemovalTest : public FileRoutesTest, public ::testing::WithParamInterface<LinkRemoval> {
protected:
    testing::TempDir m_outside;
};

TEST_P(LinkRemovalTest, RemovesTheLinkAndKeepsWhatItLeadsTo) {
    // Sets up what a delete that followed the link could destroy: a file with its sidecar, its
    // metadata row and a file outside. Each is looked for again after the delete.
    ASSERT_EQ(write("Chapters/one.md", "Kept.").status, 200);
    ASSERT_TRUE(project::save_file_metadata(m_id, "Chapters/one.md", std::nullopt));
    testing::write_file(m_outside / "folder" / "secret.md", "outside");
    const LinkRemoval& c = GetParam();
    std::string target = c.target;
    // The marker is 9 characters long, and cutting 10 takes the slash as well:
    // "<outside>/missing.md" leaves the relative "missing.md" to join to the outside folder.
    if (target.starts_with("<outside>")) target = (m_outside / target.substr(10)).string();
    // A relative target is resolved from the folder that holds the link, so "one.md" behind
    // Chapters/Alias.md leads to Chapters/one.md and not to a file at the project's root.
    fs::create_symlink(target, project_folder(m_id) / c.link);
    m_host->clear();

    const auto reply = remove(c.removed);
    EXPECT_EQ(reply.body, R"({"deleted":true})");
    EXPECT_EQ(m_host->changes(), three_changes());
    // symlink_status looks at the link itself. A plain exists would follow it and answer false for
    // a dangling link that is still there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(project_folder(m_id) / c.link)));
    EXPECT_EQ(testing::read_file(project_folder(m_id) / "Chapters" / "one.md"), "Kept.");
    EXPECT_TRUE(fs::exists(project::files::sidecar_json_path(m_id, "Chapters/one.md")));
    auto row = project::get_file_metadata(m_id, "Chapters/one.md");
    // Two levels are checked: first that the lookup itself worked, then that it found a row.
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->has_value());
    EXPECT_EQ(testing::read_file(m_outside / "folder" / "secret.md"), "outside");
    // These two carry the weight in the IntoTheStore case, where following the link would have
    // removed the project's own records.
    EXPECT_TRUE(fs::exists(paths::project_db_path(m_id)));
    EXPECT_TRUE(fs::exists(paths::project_json_path(m_id)));
}

// The cases cover links to folders and files, inside and outside, with and without a target.
// "./Alias/" is there because a trailing slash normally makes the system follow a link to its
// folder, and Loop points to itself, so it can never be resolved.
INSTANTIATE_TEST_SUITE_P(
    Links, LinkRemovalTest,
    ::testing::Values(LinkRemoval{"FolderInside", "Alias", "Chapters", "Alias"},
                      LinkRemoval{"FolderInsideWithSlash", "Alias", "Chapters", "./Alias/"},
                      LinkRemoval{"FileInside", "Alias.md", "Chapters/one.md", "Alias.md"},
                      LinkRemoval{"InAFolder", "Chapters/Alias.md", "one.md", "Chapters/Alias.md"},
                      LinkRemoval{"Dangling", "Gone.md", "Chapters/missing.md", "Gone.md"},
                      LinkRemoval{"DanglingOutside", "Gone.md", "<outside>/missing.md", "Gone.md"},
                      LinkRemoval{"Loop", "Loop", "Loop", "Loop"},
                      LinkRemoval{"FolderOutside", "Out", "<outside>/folder", "Out"},
                      LinkRemoval{"IntoTheStore", "lnk", ".studio", "lnk"}),
    [](const auto& param_info) { return param_info.param.name; });

// The store is refused by where a path leads and not by how it is spelled, while the link that
// leads there can still be deleted.
TEST_F(FileRoutesTest, TheStoreIsOutOfReachThroughALinkYetTheLinkCanGo) {
    fs::create_symlink(".studio", project_folder(m_id) / "lnk");
    // Keeps the exact text of the record, so that a rewrite shows up as well as a removal.
    const std::string record = testing::read_file(paths::project_json_path(m_id));
    // The four requests are all sent before the loop body first runs, so the checks see replies
    // that are already complete.
    for (const auto& reply : {read("file_path=lnk/project.json"), write("lnk/x.txt", "x"),
                              remove("lnk/project.db"), remove("lnk/content")}) {
        EXPECT_EQ(reply.status, 400) << reply.body;
        EXPECT_EQ(Json::parse(reply.body)["error"], "invalid_input");
    }
    EXPECT_FALSE(fs::exists(paths::project_studio_dir(m_id) / "x.txt"));
    EXPECT_TRUE(fs::exists(paths::project_db_path(m_id)));
    EXPECT_EQ(testing::read_file(paths::project_json_path(m_id)), record);
    EXPECT_TRUE(m_host->changes().empty());

    EXPECT_EQ(remove("lnk").body, R"({"deleted":true})");
    EXPECT_FALSE(fs::exists(fs::symlink_status(project_folder(m_id) / "lnk")));
    EXPECT_TRUE(fs::exists(paths::project_db_path(m_id)));
    EXPECT_EQ(testing::read_file(paths::project_json_path(m_id)), record);
}

TEST_F(FileRoutesTest, ADanglingLinkIsListedAsAFileAndCanBeDeleted) {
    ASSERT_EQ(write("Chapters/one.md", "Kept.").status, 200);
    fs::create_symlink("Chapters/missing.md", project_folder(m_id) / "Gone.md");
    // Asks the server again at each call, so the two uses compare the listing before and after the
    // delete.
    const auto files = [&] {
        const auto reply = call("GET", "/v1/projects?project_id=" + m_id);
        EXPECT_EQ(reply.status, 200) << reply.body;
        const Json body = Json::parse(reply.body);
        std::vector<std::string> listed;
        for (const Json& file : body["projects"][0]["files"]) {
            listed.push_back(file["path"].get<std::string>() + ":" +
                             file["kind"].get<std::string>());
        }
        // Sorting makes the comparison independent of the order in which the server lists entries.
        // "Chapters/one.md:file" comes before "Chapters:folder" because a slash sorts before a
        // colon.
        std::ranges::sort(listed);
        return listed;
    };
    // The link counts as a file although nothing is at its end, so an agent can find it and remove
    // it. The store folder does not appear in the list.
    EXPECT_EQ(files(), (std::vector<std::string>{"Chapters/one.md:file", "Chapters:folder",
                                                 "Gone.md:file"}));
    EXPECT_EQ(remove("Gone.md").body, R"({"deleted":true})");
    EXPECT_EQ(files(), (std::vector<std::string>{"Chapters/one.md:file", "Chapters:folder"}));
}

TEST_F(FileRoutesTest, DeletesAreHeldOffByARunningNarration) {
    // The names Chapters and Chapter are chosen so that one is the beginning of the other. A check
    // that compared bare text instead of whole folder names would wrongly tie the two together.
    ASSERT_EQ(write("Chapters/a.md", "A.").status, 200);
    ASSERT_EQ(write("Chapter/b.md", "B.").status, 200);
    m_host->clear();
    // The started run is kept in this variable, so it is still in progress during the deletes that
    // follow.
    auto running = m_runs.try_start(RunKind::Narration, run_key(m_id, "Chapters/a.md"));

    // A folder is held off by a run on a file below it, and the refusal names the folder that was
    // asked for, not the file being narrated.
    const auto folder = remove("Chapters");
    EXPECT_EQ(folder.status, 409);
    EXPECT_EQ(Json::parse(folder.body)["data"], Json({{"path", "Chapters"}}));
    const Json file = Json::parse(remove("Chapters/a.md").body);
    EXPECT_EQ(file["error"], "narration_in_progress");
    EXPECT_EQ(file["data"]["file_path"], "Chapters/a.md");
    EXPECT_TRUE(file["data"].contains("running_for_secs"));
    EXPECT_TRUE(m_host->changes().empty());
    EXPECT_TRUE(fs::exists(project_folder(m_id) / "Chapters" / "a.md"));

    // Chapter holds no narrated file, so its delete goes through while the run in Chapters is
    // still going.
    EXPECT_EQ(remove("Chapter").body, R"({"deleted":true})");
    EXPECT_EQ(m_host->changes(), three_changes());
    // std::get throws if the start had been refused, so a broken setup cannot pass unseen.
    // Finishing uses up the guard and frees the slot for the next delete.
    std::move(std::get<RunGuard>(running)).finish(RunSucceeded{});
    EXPECT_EQ(remove("Chapters/a.md").status, 200);
    // The delete held the file's slot and leaves a finished run behind.
    auto entry = m_runs.status(RunKind::Narration, run_key(m_id, "Chapters/a.md"));
    ASSERT_TRUE(entry.has_value());
    EXPECT_TRUE(std::holds_alternative<RunSucceeded>(entry->outcome));
}

// A peer that leaves before its answer is written must not end the process.
TEST_F(FileRoutesTest, APeerThatHangsUpMidAnswerDoesNotEndTheProcess) {
    // At 4 MiB the answer is far larger than a usual socket buffer, so the server should still be
    // writing when the peer closes. Writing to a closed socket raises SIGPIPE, which by default
    // ends the process.
    testing::write_file(project_folder(m_id) / "big.txt", std::string(4 * 1024 * 1024, 'z'));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed first, so that copying at most one byte less than the array's size always leaves
        // a terminating NUL.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_server->socket_path().c_str(),
                     sizeof(address.sun_path) - 1);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        const std::string request = "GET /v1/files?project_id=" + m_id +
                                    "&file_path=big.txt HTTP/1.1\r\nHost: localhost\r\n\r\n";
        // MSG_NOSIGNAL keeps the test's own send from raising the very signal whose handling on
        // the server side is being tested.
        ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(request.size()));
        ::close(fd);
    }
    // A full read after the three hang-ups shows that the server is still there and still answers.
    EXPECT_EQ(read("file_path=big.txt").status, 200);
}

// The file is already written when the notifications go out, so an emit that fails cannot turn the
// call into a failure. All three are still attempted: the first failure does not stop the others.
TEST_F(FileRoutesTest, AFailedEmitNeverFailsTheCall) {
    m_host->fail_emits();
    EXPECT_EQ(write("a.txt", "x").status, 200);
    EXPECT_EQ(m_host->changes(), three_changes());
}

}  // namespace
}  // namespace tolvane::mcp_socket
