/*
 * Checks reading, saving and deleting documents against real files and a real SQLite database in a
 * project folder. A save goes through three stores: the text file, the editor JSON in a sidecar
 * and, when words were gained, a row of writing_sessions; the tests look at each of them directly
 * instead of trusting the returned value. Time comes from a manual clock, so dates and stamps can
 * be compared exactly. The parameterised suites run one scenario over many inputs: editor JSON
 * that is refused, writes that fail halfway and paths that no operation may accept.
 */
#include "project/file_contents.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "file_store_fixture.hpp"
#include "infra/sqlite.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/projects.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_source.hpp"
#include "project/writing_sessions.hpp"
#include "support/failure_text.hpp"
#include "support/peak_memory.hpp"

namespace tolvane::project::files {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The bare form of the sidecar. A save stores it with a digest of the markdown added, so a test
// that saved compares with tiptap::with_recorded_digest, and one that put the sidecar there by
// hand compares with this text itself.
constexpr std::string_view DOC_JSON = R"({"type":"doc","content":[]})";

// Noon UTC, so that the local date is the same day in every time zone but the extremes.
Clock::WallTime noon_of(std::chrono::year_month_day day) {
    return std::chrono::sys_days(day) + 12h;
}

// What one document gained on one day. The tests expect a single row for each date: its words grow
// with later saves while created_at keeps the time of the first.
struct SessionRow {
    std::string date;
    std::int64_t words;
    std::string created_at;
};

class FileContents : public FileStoreTest {
protected:
    // Reads the rows over a connection of its own, so it sees what the saves have committed. The
    // checks are EXPECT because ASSERT returns without a value and cannot be used in a function
    // that returns one. Dates are written year first, so ordering them as text is ordering them by
    // day, and rows[1] is the later day.
    std::vector<SessionRow> sessions(std::string_view file_path) const {
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        EXPECT_TRUE(db);
        auto select = db->prepare(
            "SELECT date, words_added, created_at FROM writing_sessions WHERE file_path = ?1 "
            "ORDER BY date");
        EXPECT_TRUE(select);
        // Parameters count from 1, the columns read below from 0, as in SQLite's own interface.
        EXPECT_TRUE(select->bind(1, file_path));
        std::vector<SessionRow> rows;
        while (select->step() == sqlite::Step::Row) {
            rows.push_back(
                {select->column_text(0), select->column_int64(1), select->column_text(2)});
        }
        return rows;
    }

    // Saves with the editor JSON held constant, so that the markdown is the only thing a test
    // varies. The JSON is copied into a new string for each call because the save takes it over.
    KindedResult<FileContentResponse> save(std::string_view file_path, std::string_view markdown) {
        return save_file_with_dual_format(id, file_path, std::string(DOC_JSON),
                                          std::string(markdown), m_activity, m_clock);
    }

    // Must stay above m_activity: members are built in the order they are declared, and m_activity
    // is built from this clock. A test that advances the clock moves the time for both.
    ManualClock m_clock{noon_of(std::chrono::year{2025} / 3 / 1)};
    DirtyTimestamps m_activity{m_clock};
};

// The node id belongs to the read and not to the document: two reads of an unchanged file give
// different ones, so it cannot serve to recognise a file later.
TEST_F(FileContents, ReadsTheDocumentWithAFreshNodeIdEachTime) {
    write("scenes/one.md", "# One\n");
    auto first = get_file_content(id, "scenes/one.md");
    auto second = get_file_content(id, "scenes/one.md");
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(first->content, "# One\n");
    EXPECT_EQ(first->version, 1);
    EXPECT_EQ(first->node_id.size(), 36u);
    EXPECT_NE(first->node_id, second->node_id);
}

TEST_F(FileContents, ReadFailuresNameTheCause) {
    // 0xC3 opens a two-byte UTF-8 sequence and the file ends right there, so the text is cut off
    // in the middle of a character.
    write("bad.md", "caf\xC3");
    fs::create_directories(at("folder"));
    const std::pair<const char*, const char*> cases[] = {
        {"bad.md", "Failed to read file: stream did not contain valid UTF-8"},
        {"missing.md", "Failed to read file: No such file or directory (os error 2)"},
        {"folder", "Failed to read file: Is a directory (os error 21)"},
    };
    for (const auto& [path, text] : cases) {
        auto plain = get_file_content(id, path);
        ASSERT_FALSE(plain) << path;
        EXPECT_EQ(plain.error().message, text);
    }
}

// A document another program wrote in another encoding keeps the read's text and
// names its likely encoding in the record, for the sentence the writer and an agent see.
TEST_F(FileContents, ADocumentThatIsNotUtf8NamesItsLikelyEncoding) {
    // Strings that hold NUL bytes are given with their length, since the constructor from a plain
    // literal would stop at the first NUL: "h\0i\0\n\0" would shrink to "h", which is valid UTF-8.
    // The last case has one NUL among Latin-1 text, which is not enough to call it UTF-16.
    const std::pair<std::string, const char*> cases[] = {
        {"caf\xE9 au lait\n", "Latin-1"},
        {"a lone \x80 byte\n", "Latin-1"},
        {std::string("\xFF\xFEh\0i\0", 6), "UTF-16"},
        {std::string("\xFE\xFF\0h\0i", 6), "UTF-16"},
        // Without the byte-order mark, little- and big-endian, in Latin letters alone
        // (which pass as UTF-8) and with one that does not.
        {std::string("h\0i\0\n\0", 6), "UTF-16"},
        {std::string("\0h\0i\0\n", 6), "UTF-16"},
        {std::string("c\0a\0f\0\xE9\0", 8), "UTF-16"},
        {std::string("\0c\0a\0f\0\xE9", 8), "UTF-16"},
        {std::string("caf\xE9 \0 au lait\n", 15), "Latin-1"},
    };
    for (const auto& [bytes, encoding] : cases) {
        write("foreign.md", bytes);
        auto read = get_file_content(id, "foreign.md");
        ASSERT_FALSE(read) << encoding;
        EXPECT_EQ(read.error().message, "Failed to read file: stream did not contain valid UTF-8");
        // The doubled braces are fmt's escape for single ones: for the first case the record is
        // {"cause":"not_utf8","encoding":"Latin-1"}.
        EXPECT_EQ(read.error().record,
                  fmt::format(R"({{"cause":"not_utf8","encoding":"{}"}})", encoding));
    }
}

// The name becomes part of the gtest test name, so it may hold only letters and digits and must be
// unique in the suite.
struct RefusedJson {
    const char* name;
    const char* json_content;
    const char* error;
};

class FileContentsRefusedJson : public FileContents,
                                public ::testing::WithParamInterface<RefusedJson> {};

// A sidecar that would read back as absent loses the formatting: the save is
// refused and both files stay as they were (an existing document, and a new one).
TEST_P(FileContentsRefusedJson, WritesNeitherFile) {
    // The old pair is put on disk by hand, its sidecar without a digest. A save that went through
    // would add one, so the comparison with DOC_JSON below would notice even a rewrite with
    // equivalent JSON.
    write("kept.md", "old text");
    testing::write_file(sidecar_json_path(id, "kept.md"), DOC_JSON);

    auto saved = save_file_with_dual_format(id, "kept.md", GetParam().json_content, "new text",
                                            m_activity, m_clock);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), GetParam().error);
    EXPECT_EQ(read("kept.md"), "old text");
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "kept.md")), DOC_JSON);

    auto fresh = save_file_with_dual_format(id, "new/fresh.md", GetParam().json_content, "text",
                                            m_activity, m_clock);
    ASSERT_FALSE(fresh);
    EXPECT_EQ(fresh.error(), GetParam().error);
    EXPECT_FALSE(fs::exists(at("new/fresh.md")));
    EXPECT_FALSE(fs::exists(sidecar_json_path(id, "new/fresh.md")));
    EXPECT_TRUE(sessions("kept.md").empty());
}

// The column in a message counts the characters read so far: {"type":"doc" has 13 of them, and the
// object is still open when they run out. In the byte-order mark case the {} that follows is valid
// JSON, so it is the mark alone that gets it refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileContentsRefusedJson,
    ::testing::Values(RefusedJson{"NotJson", "# Heading, not JSON",
                                  "Invalid JSON content: expected value at line 1 column 1"},
                      RefusedJson{
                          "Truncated", R"({"type":"doc")",
                          "Invalid JSON content: EOF while parsing an object at line 1 column 13"},
                      RefusedJson{"Empty", "", "Invalid JSON content: it is blank"},
                      RefusedJson{"Blank", " \n\t", "Invalid JSON content: it is blank"},
                      RefusedJson{"ByteOrderMark", "\xEF\xBB\xBF{}",
                                  "Invalid JSON content: it begins with a byte-order mark"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Neither act1/scenes nor the sidecar exists beforehand, so the save has to create the folders as
// well as both files.
TEST_F(FileContents, DualSaveOfANewDocumentCreatesEverythingAndRecordsItsWords) {
    auto saved = save("act1/scenes/opening.md", "## Act one\n\nIt begins.");
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(saved->content, "## Act one\n\nIt begins.");
    EXPECT_EQ(saved->version, 1);
    EXPECT_EQ(read("act1/scenes/opening.md"), "## Act one\n\nIt begins.");
    // The digest in the sidecar is taken from the markdown saved with it, which ties the two files
    // together.
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "act1/scenes/opening.md")),
              tiptap::with_recorded_digest(DOC_JSON, "## Act one\n\nIt begins."));

    const auto rows = sessions("act1/scenes/opening.md");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].date, "2025-03-01");
    // Words are the pieces between white space, heading marks included: "##", "Act", "one", "It"
    // and "begins." make 5. A new document counts from zero, so all of them are gained.
    EXPECT_EQ(rows[0].words, 5);
    EXPECT_EQ(rows[0].created_at, "2025-03-01T12:00:00+00:00");
}

// The editor JSON is written as it came, its record after it: a large
// document's save does not hold a second copy of it meanwhile.
TEST_F(FileContents, ALargeEditorJsonIsWrittenWithoutACopy) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    // 16 MiB, large enough for a second copy to stand out clearly from the other memory a save
    // uses.
    constexpr std::size_t JSON_BYTES = 16 << 20;
    constexpr std::string_view CELL = R"({"type":"text","text":"It rained all night."},)";
    std::string json = R"({"type":"doc","content":[)";
    // The loop overshoots JSON_BYTES by less than one CELL of 46 bytes and one brace follows, so
    // 64 spare bytes suffice and the string never has to be moved to a larger buffer.
    json.reserve(JSON_BYTES + 64);
    while (json.size() < JSON_BYTES) json += CELL;
    // The last cell ends in a comma, which JSON does not allow before the end of an array; it is
    // overwritten with the closing bracket.
    json.back() = ']';
    json += '}';
    // Made before the measurement, so that its own 16 MiB are not counted in the growth, and
    // before json is moved from.
    const std::string stored = tiptap::with_recorded_digest(json, "It rained.");

    std::optional<KindedResult<FileContentResponse>> saved;
    const long long growth = testing::peak_resident_growth([&] {
        // The string is moved in: a copy made for the argument would add 16 MiB by itself and
        // exceed the limit of 4 MiB checked below.
        saved = save_file_with_dual_format(id, "storm.md", std::move(json), "It rained.",
                                           m_activity, m_clock);
    });
    ASSERT_TRUE(*saved) << (*saved).error().message;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 16 MiB when they
    // differ.
    EXPECT_TRUE(testing::read_file(sidecar_json_path(id, "storm.md")) == stored);
    EXPECT_LT(growth, static_cast<long long>(JSON_BYTES / 4)) << growth / 1024 << " KiB";
}

TEST_F(FileContents, OnlyWordGainsAreRecordedAndADaySumsThem) {
    // The three literals are joined into one, so the space at the end of the first two matters:
    // without one of them "twelvethirteen" would be a single word and the sums below would be one
    // short.
    const std::string twenty_five =
        "one two three four five six seven eight nine ten eleven twelve "
        "thirteen fourteen fifteen sixteen seventeen eighteen nineteen "
        "twenty twentyone twentytwo twentythree twentyfour twentyfive";
    ASSERT_TRUE(save("ch.md", twenty_five));                // +25
    ASSERT_TRUE(save("ch.md", "one two three four five"));  // -20: nothing
    ASSERT_TRUE(save("ch.md", "one two three four five"));  // equal: nothing
    m_clock.advance(1h);
    ASSERT_TRUE(save("ch.md", "one two three four five a b c d e f g h i j k l"));  // +12

    auto rows = sessions("ch.md");
    ASSERT_EQ(rows.size(), 1u);
    // 25 + 12. A gain is measured against the text being replaced, not against the day's highest
    // count: the last save goes from 5 words to 17 and counts 12, although 25 had been reached
    // before. The 20 words lost are not subtracted.
    EXPECT_EQ(rows[0].words, 37);
    EXPECT_EQ(rows[0].created_at, "2025-03-01T12:00:00+00:00")
        << "the first recording's time stays";

    // Noon plus the earlier hour plus 24 hours is 13:00 on the next day, so this gain of one word
    // has to open a second row instead of adding to the first.
    m_clock.advance(24h);
    ASSERT_TRUE(save("ch.md", "one two three four five a b c d e f g h i j k l m"));  // +1
    rows = sessions("ch.md");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].date, "2025-03-02");
    EXPECT_EQ(rows[1].words, 1);
    EXPECT_EQ(rows[1].created_at, "2025-03-02T13:00:00+00:00");
}

// Saves that overlap, as quick saves of several open documents do: each one's
// words count, however their recordings meet in the database.
TEST_F(FileContents, OverlappingSavesCountEveryWord) {
    // Each thread has a document of its own, so no two saves compete for the same file; what they
    // share is the project's database, m_activity and the clock. Each save adds one word, which
    // makes 8 * 25 = 200 in all.
    constexpr int DOCUMENTS = 8;
    constexpr int SAVES = 25;
    std::vector<std::thread> savers;
    std::atomic<int> failed_saves = 0;
    for (int document = 0; document < DOCUMENTS; ++document) {
        // The number is captured by value, since the loop goes on changing its variable while the
        // threads run.
        savers.emplace_back([&, document] {
            const std::string path = fmt::format("doc-{}.md", document);
            std::string text;
            for (int save_number = 0; save_number < SAVES; ++save_number) {
                text += "word ";
                // Failures are counted and checked after the join: an ASSERT in here would leave
                // only this lambda and let the test go on.
                if (!save(path, text)) ++failed_saves;
            }
        });
    }
    for (std::thread& saver : savers) saver.join();
    ASSERT_EQ(failed_saves, 0);

    std::int64_t words = 0;
    for (int document = 0; document < DOCUMENTS; ++document) {
        for (const SessionRow& row : sessions(fmt::format("doc-{}.md", document))) {
            EXPECT_EQ(row.date, "2025-03-01");
            words += row.words;
        }
    }
    EXPECT_EQ(words, DOCUMENTS * SAVES);
}

// The text is a gain of four words in a new document, so the missing row is the effect of
// RecordWords::No and not of a save without gain.
TEST_F(FileContents, SaveWithoutRecordingWritesBothFormsAndNoRow) {
    auto saved = save_markdown_and_sidecar(id, "agent.md", DOC_JSON, "words from an agent", nullptr,
                                           RecordWords::No);
    ASSERT_TRUE(saved) << saved.error().message;
    EXPECT_EQ(read("agent.md"), "words from an agent");
    EXPECT_EQ(testing::read_file(sidecar_json_path(id, "agent.md")),
              tiptap::with_recorded_digest(DOC_JSON, "words from an agent"));
    EXPECT_TRUE(sessions("agent.md").empty());
}

TEST_F(FileContents, DualSaveMarksTheProjectActive) {
    // Both stamps are years behind m_clock, so an updated_at of 2025 can only have been set by the
    // save.
    ASSERT_TRUE(save_project_metadata(Project{.id = id,
                                              .user_id = "u",
                                              .name = "P",
                                              .created_at = "2020-01-01T00:00:00+00:00",
                                              .updated_at = "2020-01-01T00:00:00+00:00"}));
    ASSERT_TRUE(save("notes.md", "text"));
    auto project = read_project_metadata(id);
    ASSERT_TRUE(project) << project.error().display();
    EXPECT_EQ(project->updated_at, "2025-03-01T12:00:00+00:00");
}

TEST_F(FileContents, AFailedSidecarWriteLeavesBothFilesAsTheyWere) {
    write("notes.md", "old text");
    // A folder where the sidecar should be: the sidecar cannot be replaced.
    fs::create_directories(sidecar_json_path(id, "notes.md"));
    // Renaming a file over a folder fails with EISDIR, which is error 21 in the expected text. The
    // markdown must still be the old one, although it is the other file that could not be written.
    auto saved = save("notes.md", "new text");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Failed to write JSON: Is a directory (os error 21)");
    EXPECT_EQ(read("notes.md"), "old text");
    for (const auto& entry : fs::directory_iterator(paths::project_content_dir(id))) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
            << "no temporary file is left behind: " << entry.path();
    }
}

// The names in a folder that are temporaries of the atomic writer.
std::vector<std::string> temporaries_in(const fs::path& folder) {
    // The folder must exist, or the iterator throws. Only its direct entries are looked at, so the
    // caller asks separately for the document's folder and for the sidecar's.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".tmp-") != std::string::npos) names.push_back(name);
    }
    return names;
}

// One way to make a save fail. The obstruction hands back its own undo step, so each case keeps
// what it needs for that to itself.
struct FailedSave {
    const char* name;
    bool document_existed;
    // Makes the save fail; undone by the returned step after the save.
    std::function<std::function<void()>(const fs::path& document, const fs::path& sidecar)>
        obstruct;
    const char* error;
};

class FileContentsFailedSave : public FileContents,
                               public ::testing::WithParamInterface<FailedSave> {};

// Whichever of the two files cannot be written, neither is replaced: the
// editor's JSON never describes a text that is not on disk.
TEST_P(FileContentsFailedSave, LeavesBothFilesAsTheyWere) {
    const FailedSave& c = GetParam();
    const fs::path sidecar = sidecar_json_path(id, "notes.md");
    // Differs from the DOC_JSON that save() passes, so a sidecar that was replaced cannot be taken
    // for the old one.
    constexpr std::string_view OLD_JSON = R"({"type":"doc","content":[{"type":"paragraph"}]})";
    if (c.document_existed) {
        write("notes.md", "old text");
        testing::write_file(sidecar, OLD_JSON);
    }
    // For a new document nothing has made this folder yet, and temporaries_in needs it at the end.
    fs::create_directories(sidecar.parent_path());
    // Obstructed only once the old files are written, so that the setup is not hit by it.
    const auto undo = c.obstruct(at("notes.md"), sidecar);
    // 8192 bytes are well over the limit of 1024 that limit_file_size sets, while the short editor
    // JSON stays under it, so the markdown is the file that fails.
    auto saved = save("notes.md", std::string(8192, 'x'));
    // Undone before the first ASSERT, which would return from the test and leave the limit in
    // force for the whole process.
    undo();

    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), c.error);
    if (c.document_existed) {
        EXPECT_EQ(read("notes.md"), "old text");
        EXPECT_EQ(testing::read_file(sidecar), OLD_JSON);
    } else {
        EXPECT_FALSE(fs::is_regular_file(at("notes.md")));
        EXPECT_FALSE(fs::is_regular_file(sidecar));
    }
    EXPECT_TRUE(temporaries_in(project()).empty());
    EXPECT_TRUE(temporaries_in(sidecar.parent_path()).empty());
}

// The file size limit holds for root too; the markdown is the larger file.
std::function<void()> limit_file_size(const fs::path&, const fs::path&) {
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. With the signal ignored, the write that passes the
    // limit fails with EFBIG instead, error 27 in the expected text.
    auto previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard one stays, so a process without privileges can
    // raise the soft limit again afterwards.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    // The old values are captured by copy, because the locals are gone by the time the undo step
    // runs.
    return [saved, previous_handler] {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous_handler);
    };
}

std::function<void()> folder_at_sidecar(const fs::path&, const fs::path& sidecar) {
    fs::create_directories(sidecar);
    // Captures the path by copy, since the reference may not outlive this call. Removing works
    // only while the folder is empty, so it also relies on the save putting nothing inside.
    return [sidecar] { fs::remove(sidecar); };
}

// An existing document whose sidecar cannot be replaced is covered by
// AFailedSidecarWriteLeavesBothFilesAsTheyWere; these are the other combinations.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileContentsFailedSave,
    ::testing::Values(FailedSave{"MarkdownTooLarge", true, limit_file_size,
                                 "Failed to write Markdown: File too large (os error 27)"},
                      FailedSave{"MarkdownTooLargeForANewDocument", false, limit_file_size,
                                 "Failed to write Markdown: File too large (os error 27)"},
                      // The markdown is in place when the sidecar's rename fails: it goes again.
                      FailedSave{"FolderWhereTheSidecarOfANewDocumentGoes", false,
                                 folder_at_sidecar,
                                 "Failed to write JSON: Is a directory (os error 21)"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FileContents, UpdateWritesTheTextAloneAndCreatesFolders) {
    const fs::path sidecar = sidecar_json_path(id, "scenes/new.txt");
    // A sidecar left from before, with text no save would produce. The update must neither rewrite
    // nor remove it, and the two words gained must not be recorded either.
    testing::write_file(sidecar, "{\"kept\":true}");
    auto updated = update_file_content(id, "scenes/new.txt", "plain text");
    ASSERT_TRUE(updated) << updated.error().message;
    EXPECT_EQ(updated->content, "plain text");
    EXPECT_EQ(read("scenes/new.txt"), "plain text");
    EXPECT_EQ(testing::read_file(sidecar), "{\"kept\":true}");
    EXPECT_TRUE(sessions("scenes/new.txt").empty());
}

TEST_F(FileContents, WritesGoThroughADocumentLinkToItsTarget) {
    write("real.md", "old");
    fs::create_symlink("real.md", at("alias.md"));
    ASSERT_TRUE(update_file_content(id, "alias.md", "new"));
    // The risk is in the atomic write: a rename onto alias.md itself would put a regular file in
    // the link's place and leave real.md with the old text.
    EXPECT_TRUE(fs::is_symlink(at("alias.md")));
    EXPECT_EQ(read("real.md"), "new");
}

TEST_F(FileContents, ALinkIntoTheStoreIsNoDocument) {
    // The name db.md is harmless by itself, so the path must be checked again after the link is
    // followed. The message still names the path that was asked for. The database's bytes are kept
    // to show that nothing was written through the link.
    const std::string database = read(".studio/project.db");
    fs::create_symlink(".studio/project.db", at("db.md"));
    auto saved = save("db.md", "overwritten");
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), "Invalid path 'db.md': '.studio' is reserved");
    EXPECT_EQ(read(".studio/project.db"), database);
}

TEST_F(FileContents, WritesForAMissingProjectCreateNothing) {
    const fs::path projects = paths::projects_dir();
    // ".." names a folder that does exist, the parent of the projects folder, so it is not enough
    // for a write to check that the project's folder is there. The checks after the loop look
    // where such writes would land.
    for (const std::string ghost : {"ghost", "..", ""}) {
        const Rejection expected(fmt::format("Not found: Project '{}' not found", ghost),
                                 ErrorKind::NotFound);
        auto updated = update_file_content(ghost, "a.md", "x");
        ASSERT_FALSE(updated);
        EXPECT_EQ(updated.error(), expected);
        auto saved = save_file_with_dual_format(ghost, "a.md", std::string(DOC_JSON), "x",
                                                m_activity, m_clock);
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error(), expected);
        EXPECT_FALSE(record_writing_session(ghost, "a.md", 3, m_clock));
    }
    EXPECT_FALSE(fs::exists(projects / "ghost"));
    EXPECT_FALSE(fs::exists(projects / "a.md"));
    EXPECT_FALSE(fs::exists(projects.parent_path() / "a.md"));
    EXPECT_FALSE(fs::exists(projects.parent_path() / ".studio"));
}

// Each operation's error text, or nullopt when it succeeded.
using FileOperation =
    std::function<std::optional<std::string>(std::string_view project, std::string_view path)>;

// The operations return different result types; turning each into an optional text lets one table
// hold them all.
template <class T, class E>
std::optional<std::string> error_of(const std::expected<T, E>& result) {
    return result ? std::nullopt : std::optional(testing::failure_text(result.error()));
}

// Has no name field, so gtest numbers these cases.
struct GuardCase {
    const char* path;
    const char* error;
};

class FileContentsGuard : public FileContents, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(FileContentsGuard, EveryOperationRefusesThePath) {
    // Each lambda fits an operation's own parameters to the common signature. An operation missing
    // from this table is not covered by the guard cases.
    const std::pair<const char*, FileOperation> operations[] = {
        {"get_file_content", [](auto p, auto f) { return error_of(get_file_content(p, f)); }},
        {"update_file_content",
         [](auto p, auto f) { return error_of(update_file_content(p, f, "x")); }},
        {"save_markdown_and_sidecar",
         [](auto p, auto f) {
             return error_of(
                 save_markdown_and_sidecar(p, f, DOC_JSON, "x", nullptr, RecordWords::Yes));
         }},
    };
    for (const auto& [name, operation] : operations) {
        // An operation that accepts the path yields nullopt, which equals no error text, so
        // success fails the check too. EXPECT lets the remaining operations run after a failure.
        EXPECT_EQ(operation(id, GetParam().path), GetParam().error) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FileContentsGuard,
    ::testing::Values(GuardCase{"../p2/x.md", "Invalid path '../p2/x.md': '..' is not allowed"},
                      GuardCase{"/etc/passwd",
                                "Invalid path '/etc/passwd': absolute paths are not allowed"},
                      GuardCase{".studio/project.db",
                                "Invalid path '.studio/project.db': '.studio' is reserved"}));

TEST_F(FileContents, DeleteJsonRemovesTheSidecarAndIsIdempotent) {
    const fs::path sidecar = sidecar_json_path(id, "notes.md");
    testing::write_file(sidecar, DOC_JSON);
    EXPECT_TRUE(delete_file_json(id, "notes.md"));
    EXPECT_FALSE(fs::exists(sidecar));
    // Nothing is left to delete now, and that is still a success. The same goes for a document
    // that never had a sidecar and for a project name that the writes above refuse.
    EXPECT_TRUE(delete_file_json(id, "notes.md"));
    EXPECT_TRUE(delete_file_json(id, "never-saved.md"));
    EXPECT_TRUE(delete_file_json("..", "notes.md"));

    // The path is only hashed, so even a refused path names a sidecar in the content folder.
    const fs::path odd = sidecar_json_path(id, "../x.md");
    // Put there by hand, because a save would refuse this path.
    testing::write_file(odd, DOC_JSON);
    EXPECT_TRUE(delete_file_json(id, "../x.md"));
    EXPECT_FALSE(fs::exists(odd));
}

}  // namespace
}  // namespace tolvane::project::files
