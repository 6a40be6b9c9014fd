/*
 * Exercises the stored narration state of a document's paragraphs: syncing rows with the current
 * text, listing, editing and resetting them, recording failures and clearing narrations left over
 * at start-up. Rows are inserted with SQL in a chosen state, one call runs against a manually
 * driven clock, and the result is read back through the same listing the program offers, together
 * with the files on disk. Two smaller groups need no database: the names given to narration files,
 * and the length read from WAV bytes that helper functions assemble in memory.
 */
#include "audio/paragraph_audio.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_db.hpp"
#include "audio/interrupted_narrations.hpp"
#include "audio/paragraph_audio_files.hpp"
#include "audio/wav_duration.hpp"
#include "infra/paths.hpp"
#include "infra/time_format.hpp"
#include "project/project_db.hpp"
#include "support/bare_project.hpp"
#include "support/captured_log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::audio {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_file;

// One stored row, with only the columns a case cares about.
struct Row {
    std::string paragraph_id;
    // The baseline for sync tests: an entry carrying "h0" means the text is unchanged, and another
    // hash means it was edited.
    std::string text_hash = "h0";
    std::string status = "pending";
    std::optional<std::string> audio = std::nullopt;
    std::optional<std::string> override_text = std::nullopt;
    std::optional<std::string> error = std::nullopt;
    int sort_order = 0;
    std::string file_path = "doc.md";
};

// Inserted rows carry the literal 'then' as both timestamps, while m_now is the text the store
// writes for the clock's moment. No test moves the clock, so an updated_at of m_now proves that a
// call touched the row, and 'then' proves that it did not.
class ParagraphStore : public ::testing::Test {
protected:
    void SetUp() override {
        testing::make_bare_project(m_id);
        ASSERT_TRUE(project::init_project_db(m_id));
    }
    // The id joins file path and paragraph id, so the same paragraph can exist in two documents:
    // "doc.md/a" and "copy.md/a" don't collide.
    void add(const Row& row) {
        auto db = audio::open_audio_db(m_id);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute(
            "INSERT INTO paragraph_audio (id, project_id, file_path, paragraph_id, text_hash, "
            "status, audio_file_path, override_text, error_message, sort_order, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 'then', 'then')",
            row.file_path + "/" + row.paragraph_id, m_id, row.file_path, row.paragraph_id,
            row.text_hash, row.status, row.audio, row.override_text, row.error, row.sort_order));
    }
    // For columns that Row doesn't carry, and for values the normal calls would not write.
    void sql(const std::string& statement) {
        auto db = audio::open_audio_db(m_id);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(statement));
    }
    // On failure the error is reported and an empty list returned, so the calling test carries on
    // to its own size check.
    std::vector<ParagraphAudio> list(std::string_view file = "doc.md") {
        auto rows = query_paragraph_audio(m_id, file);
        EXPECT_TRUE(rows) << rows.error().display();
        return rows ? *rows : std::vector<ParagraphAudio>{};
    }
    KindedResult<std::vector<ParagraphAudio>> sync(std::vector<ParagraphSyncEntry> entries) {
        return sync_paragraph_audio(m_id, "doc.md", entries, m_clock);
    }
    fs::path audio(std::string_view name) const { return paths::project_audio_dir(m_id) / name; }
    void make_audio(std::string_view name) const { write_file(audio(name), "RIFF"); }

    TempDir m_data;
    ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    ManualClock m_clock;
    const std::string m_now = "2023-11-14T22:13:20+00:00";
    const std::string m_id = "p1";
};

// What a sync does to one existing row whose paragraph stays in the document.
struct SyncCase {
    const char* name;
    Row before;
    std::string new_hash;
    std::string status;
    std::optional<std::string> error;
    bool touched;  // updated_at moves
};

class SyncTransition : public ParagraphStore, public ::testing::WithParamInterface<SyncCase> {};

// The row's paragraph stays in the document, so the sync may change its state but must not drop
// it. The override text has to come through unchanged in every case.
TEST_P(SyncTransition, MovesTheRowAsItsTextAndFilesSay) {
    add(GetParam().before);
    auto rows = sync({{GetParam().before.paragraph_id, GetParam().new_hash}});
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->size(), 1u);
    const ParagraphAudio& row = rows->front();
    EXPECT_EQ(row.status, GetParam().status);
    EXPECT_EQ(row.text_hash, GetParam().new_hash);
    EXPECT_EQ(row.error_message, GetParam().error);
    EXPECT_EQ(row.updated_at, GetParam().touched ? m_now : "then");
    EXPECT_EQ(row.override_text, GetParam().before.override_text);
}

// With a changed hash, a row goes stale if it was rendered or stale before, or if it has an audio
// name or an override; otherwise it goes pending. Its old error stays in both outcomes. With the
// same hash only "rendering" moves, to stale with an audio name and to pending without one, and
// its error is cleared. No wav is created for these cases, so the stored name decides and not the
// disk. Example: error, "a.wav", h0 to h1 gives stale and still "boom".
const SyncCase SYNC_CASES[] = {
    {"RenderedChangedGoesStale",
     {.paragraph_id = "a", .status = "rendered", .audio = "a.wav"},
     "h1",
     "stale",
     std::nullopt,
     true},
    {"StaleChangedStaysStale",
     {.paragraph_id = "a", .status = "stale"},
     "h1",
     "stale",
     std::nullopt,
     true},
    {"ErrorChangedWithoutFilesGoesPendingKeepingItsError",
     {.paragraph_id = "a", .status = "error", .error = "boom"},
     "h1",
     "pending",
     "boom",
     true},
    {"ErrorChangedWithFileGoesStale",
     {.paragraph_id = "a", .status = "error", .audio = "a.wav", .error = "boom"},
     "h1",
     "stale",
     "boom",
     true},
    {"PendingChangedWithOverrideGoesStale",
     {.paragraph_id = "a", .override_text = "said instead"},
     "h1",
     "stale",
     std::nullopt,
     true},
    {"PendingChangedGoesPending", {.paragraph_id = "a"}, "h1", "pending", std::nullopt, true},
    {"RenderingSameHashWithFileGoesStaleClearingError",
     {.paragraph_id = "a", .status = "rendering", .audio = "a.wav", .error = "old"},
     "h0",
     "stale",
     std::nullopt,
     true},
    {"RenderingSameHashWithoutFileGoesPending",
     {.paragraph_id = "a", .status = "rendering", .error = "old"},
     "h0",
     "pending",
     std::nullopt,
     true},
    {"RenderedSameHashIsKept",
     {.paragraph_id = "a", .status = "rendered", .audio = "a.wav"},
     "h0",
     "rendered",
     std::nullopt,
     false},
    {"ErrorSameHashIsKept",
     {.paragraph_id = "a", .status = "error", .error = "boom"},
     "h0",
     "error",
     "boom",
     false},
};
// The case name becomes part of the test name, which googletest limits to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, SyncTransition, ::testing::ValuesIn(SYNC_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

// The ids are deliberately out of alphabetical order, so a listing sorted by id would fail. The
// position in the entries becomes sort_order: c gets 0, a gets 1 and b gets 2.
TEST_F(ParagraphStore, SyncOfNewParagraphsCreatesPendingRowsInDocumentOrder) {
    auto rows = sync({{"c", "hc"}, {"a", "ha"}, {"b", "hb"}});
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const ParagraphAudio& row = (*rows)[i];
        // Picks the i-th letter of "cab" and makes a one-letter string of it.
        EXPECT_EQ(row.paragraph_id, std::string(1, "cab"[i]));
        EXPECT_EQ(row.sort_order, i);
        EXPECT_EQ(row.status, "pending");
        EXPECT_EQ(row.created_at, m_now);
        EXPECT_EQ(row.updated_at, m_now);
        // The length of a UUID in its usual text form with hyphens.
        EXPECT_EQ(row.id.size(), 36u);
        EXPECT_EQ(row.speaker_id, std::nullopt);
    }
}

// The two rows swap places, b from 1 to 0 and a from 0 to 1, with the same hashes. The new order
// is stored and governs the returned list, but a move alone doesn't count as a change to the
// narration.
TEST_F(ParagraphStore, SyncThatOnlyReordersLeavesUpdatedAtAlone) {
    add({.paragraph_id = "a", .status = "rendered", .sort_order = 0});
    add({.paragraph_id = "b", .status = "rendered", .sort_order = 1});
    auto rows = sync({{"b", "h0"}, {"a", "h0"}});
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].paragraph_id, "b");
    EXPECT_EQ((*rows)[0].sort_order, 0);
    EXPECT_EQ((*rows)[1].sort_order, 1);
    EXPECT_EQ((*rows)[0].updated_at, "then");
    EXPECT_EQ((*rows)[1].updated_at, "then");
}

TEST_F(ParagraphStore, SyncDeletesDroppedRowsWithTheirFilesButNotFilesOthersName) {
    add({.paragraph_id = "keep", .status = "rendered", .audio = "keep.wav"});
    add({.paragraph_id = "gone", .status = "rendered", .audio = "gone.wav"});
    // A database from before files were named by row: a copy of the document
    // names the same file.
    add({.paragraph_id = "shared", .status = "rendered", .audio = "shared.wav"});
    add({.paragraph_id = "shared",
         .status = "rendered",
         .audio = "shared.wav",
         .file_path = "copy.md"});
    for (const char* name : {"keep.wav", "gone.wav", "gone.raw.wav", "shared.wav"}) {
        make_audio(name);
    }

    // Three rows of doc.md go in and one entry stays, so "gone" and "shared" are both dropped.
    // Only gone.wav and its raw companion are deleted, because the row in copy.md still names
    // shared.wav.
    auto rows = sync({{"keep", "h0"}});
    ASSERT_TRUE(rows) << rows.error().message;
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().paragraph_id, "keep");
    EXPECT_TRUE(fs::exists(audio("keep.wav")));
    EXPECT_FALSE(fs::exists(audio("gone.wav")));
    EXPECT_FALSE(fs::exists(audio("gone.raw.wav")));
    EXPECT_TRUE(fs::exists(audio("shared.wav")));
    EXPECT_EQ(list("copy.md").size(), 1u);
}

// An empty list is a valid document without paragraphs, not a request to do nothing. The deletion
// is bound to the synced file path, so other.md keeps its row.
TEST_F(ParagraphStore, SyncWithNoParagraphsEmptiesTheDocument) {
    add({.paragraph_id = "a"});
    add({.paragraph_id = "b", .file_path = "other.md"});
    auto rows = sync({});
    ASSERT_TRUE(rows) << rows.error().message;
    EXPECT_TRUE(rows->empty());
    EXPECT_EQ(list("other.md").size(), 1u);
}

TEST_F(ParagraphStore, FailedSyncAppliesNothing) {
    add({.paragraph_id = "old", .status = "rendered", .audio = "old.wav"});
    add({.paragraph_id = "kept", .status = "rendered"});
    make_audio("old.wav");

    // The repeated "new" breaks the table's unique constraint on its second insert. By then the
    // sync also has a changed hash for "kept" and a dropped "old" to deal with, and none of that
    // may remain.
    auto rows = sync({{"kept", "changed"}, {"new", "h"}, {"new", "h"}});
    ASSERT_FALSE(rows);
    // SQLite's own words, without a kind.
    const std::string& words = rows.error().message;
    EXPECT_NE(words.find("UNIQUE constraint failed"), std::string::npos) << words;
    // The message is SQLite's text without the prefix that a failed listing puts before its own
    // errors.
    EXPECT_EQ(words.find("Database error"), std::string::npos);
    EXPECT_FALSE(rows.error().kind.has_value());

    const auto after = list();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].text_hash, "h0");
    EXPECT_EQ(after[0].status, "rendered");
    // A rollback can't bring back a deleted file, so files may go only once the database changes
    // are certain to hold.
    EXPECT_TRUE(fs::exists(audio("old.wav")));
}

TEST_F(ParagraphStore, ListGivesFullPathsInsideTheAudioFolder) {
    add({.paragraph_id = "a", .audio = "a.wav", .sort_order = 1});
    add({.paragraph_id = "b", .audio = "../../elsewhere/b.wav", .sort_order = 0});
    const auto rows = list();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].audio_file_path, audio("b.wav").string());
    EXPECT_EQ(rows[1].audio_file_path, audio("a.wav").string());
}

TEST_F(ParagraphStore, RowOfTheWrongStorageTypeFailsTheWholeList) {
    add({.paragraph_id = "a"});
    add({.paragraph_id = "b"});
    // SQLite keeps text it can't convert even in a column meant for integers, so such a row can
    // exist. The listing then fails as a whole with the column named, instead of leaving the row
    // out.
    sql("UPDATE paragraph_audio SET file_size = 'big' WHERE paragraph_id = 'b'");
    auto rows = query_paragraph_audio(m_id, "doc.md");
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().display(),
              "Database error: column 8 (file_size) holds text, not an integer");
}

// Whole numbers are accepted where a real is expected: 3 reads as 3.0, unlike text in a number
// column, which is an error.
TEST_F(ParagraphStore, NumbersStoredAsIntegersReadAsReals) {
    add({.paragraph_id = "a"});
    sql("UPDATE paragraph_audio SET duration_secs = 3, pause_after_secs = 1");
    const auto rows = list();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].duration_secs, 3.0);
    EXPECT_EQ(rows[0].pause_after_secs, 1.0);
}

// Each call has to report the missing database in the same way. The reset returns an error of
// another shape, so its displayed text is compared with the sync's message.
TEST_F(ParagraphStore, ProjectWithoutDatabaseIsNotFound) {
    fs::remove(paths::project_db_path(m_id));
    auto rows = sync({{"a", "h"}});
    ASSERT_FALSE(rows);
    EXPECT_EQ(rows.error().message, "Not found: Project database not found for 'p1'");
    EXPECT_EQ(rows.error().kind, ErrorKind::NotFound);
    EXPECT_EQ(update_pause_after(m_id, "doc.md", "a", 1.0, m_clock).error(), rows.error());
    EXPECT_EQ(update_paragraph_text(m_id, "doc.md", "a", "x", m_clock).error(), rows.error());
    EXPECT_EQ(reset_paragraph_audio(m_id, "a", "doc.md", m_clock).error().display(),
              rows.error().message);
    // None of the calls may create the database as a side effect of opening it.
    EXPECT_FALSE(fs::exists(paths::project_db_path(m_id)));
}

TEST_F(ParagraphStore, OverrideTextAndPauseAreStoredAsGiven) {
    add({.paragraph_id = "a", .status = "rendered"});
    // An empty override is a value of its own and differs from none at all; only nullopt, further
    // down, removes it.
    ASSERT_TRUE(update_paragraph_text(m_id, "doc.md", "a", "", m_clock));
    // A negative pause is stored as it is, neither refused nor raised to zero.
    ASSERT_TRUE(update_pause_after(m_id, "doc.md", "a", -2.5, m_clock));
    auto row = list().at(0);
    EXPECT_EQ(row.override_text, "");
    EXPECT_EQ(row.pause_after_secs, -2.5);
    // Neither edit changes the status, so a rendered row stays rendered, although updated_at
    // moves.
    EXPECT_EQ(row.status, "rendered");
    EXPECT_EQ(row.updated_at, m_now);

    ASSERT_TRUE(update_paragraph_text(m_id, "doc.md", "a", std::nullopt, m_clock));
    ASSERT_TRUE(update_pause_after(m_id, "doc.md", "a", std::nullopt, m_clock));
    row = list().at(0);
    EXPECT_EQ(row.override_text, std::nullopt);
    EXPECT_EQ(row.pause_after_secs, std::nullopt);

    // An update that matches no row still succeeds, and it must not insert one.
    EXPECT_TRUE(update_pause_after(m_id, "doc.md", "no-row", 1.0, m_clock));
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(ParagraphStore, ResetDeletesThisRowsFilesAndClearsItsFileData) {
    add({.paragraph_id = "a",
         .status = "rendered",
         .audio = "a.wav",
         .override_text = "o",
         .error = "note"});
    // There is no WHERE clause, so this must run while "a" is the only row; the rows added below
    // keep these columns unset.
    sql("UPDATE paragraph_audio SET file_size = 9, duration_secs = 1.5, word_timings = '[]', "
        "rendered_at = 'r', pause_after_secs = 0.5, speaker_id = 's'");
    // Same paragraph id and same audio name in another document: the reset must neither touch this
    // row nor delete the file it names.
    add({.paragraph_id = "a", .status = "rendered", .audio = "a.wav", .file_path = "copy.md"});
    add({.paragraph_id = "b", .status = "rendered", .audio = "b.wav"});
    make_audio("a.wav");
    make_audio("b.wav");
    make_audio("b.raw.wav");

    ASSERT_TRUE(reset_paragraph_audio(m_id, "a", "doc.md", m_clock));
    ASSERT_TRUE(reset_paragraph_audio(m_id, "b", "doc.md", m_clock));
    ASSERT_TRUE(reset_paragraph_audio(m_id, "b", "doc.md", m_clock));  // files already gone
    // A paragraph without a row is no error either.
    ASSERT_TRUE(reset_paragraph_audio(m_id, "none", "doc.md", m_clock));

    EXPECT_TRUE(fs::exists(audio("a.wav")));  // the copy's row still names it
    EXPECT_FALSE(fs::exists(audio("b.wav")));
    EXPECT_FALSE(fs::exists(audio("b.raw.wav")));
    const ParagraphAudio row = list().at(0);
    // Whatever describes the rendered file is cleared, along with the error. The text hash,
    // speaker, override and pause are kept, since they describe the paragraph and its settings and
    // not the file.
    EXPECT_EQ(row.status, "pending");
    EXPECT_EQ(row.audio_file_path, std::nullopt);
    EXPECT_EQ(row.file_size, std::nullopt);
    EXPECT_EQ(row.duration_secs, std::nullopt);
    EXPECT_EQ(row.word_timings, std::nullopt);
    EXPECT_EQ(row.error_message, std::nullopt);
    EXPECT_EQ(row.rendered_at, std::nullopt);
    EXPECT_EQ(row.updated_at, m_now);
    EXPECT_EQ(row.text_hash, "h0");
    EXPECT_EQ(row.speaker_id, "s");
    EXPECT_EQ(row.override_text, "o");
    EXPECT_EQ(row.pause_after_secs, 0.5);
}

TEST_F(ParagraphStore, FailureIsRecordedOnTheRowOrLogged) {
    add({.paragraph_id = "a", .status = "rendering"});
    // The filter lets through only warnings and worse from the tts target, so an empty log below
    // means that no such warning was written.
    testing::CapturedLog log("off,tts=warn");
    record_paragraph_failure(m_id, "doc.md", "a", "it broke", m_clock);
    record_paragraph_failure(m_id, "doc.md", "no-row", "nothing", m_clock);
    const ParagraphAudio row = list().at(0);
    EXPECT_EQ(row.status, "error");
    EXPECT_EQ(row.error_message, "it broke");
    EXPECT_EQ(row.updated_at, m_now);
    // The call for "no-row" changes nothing and isn't logged; only a database that can't be opened
    // is.
    EXPECT_EQ(log.text(), "");

    fs::remove(paths::project_db_path(m_id));
    // The call returns nothing to its caller, so the log is the only place where this failure
    // shows. It has to carry both the original message and the reason it could not be stored.
    record_paragraph_failure(m_id, "doc.md", "a", "it broke", m_clock);
    EXPECT_NE(log.text().find("could not open the project db to record a paragraph failure "
                              "message=it broke error=Not found: Project database not found "
                              "for 'p1'"),
              std::string::npos)
        << log.text();
}

TEST(NarrationFileNames, RawNameReplacesEveryWav) {
    EXPECT_EQ(raw_audio_file_name("p_1.wav"), "p_1.raw.wav");
    // Each ".wav" is replaced, not just the ending, and a name without one comes back unchanged.
    // So in "plain" the raw name and the narration name are the same.
    EXPECT_EQ(raw_audio_file_name("a.wav.wav"), "a.raw.wav.raw.wav");
    EXPECT_EQ(raw_audio_file_name("plain"), "plain");
    EXPECT_EQ(narration_file_name("0f1e"), "0f1e.wav");
}

// A little-endian WAV image built chunk by chunk.
std::string le(std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i) & 0xff));
    return out;
}
// The size field counts the body without its padding. An odd body gets one zero byte so that the
// next chunk starts at an even offset: "abc" declares 3 and takes 4 + 4 + 3 + 1 = 12 bytes.
std::string chunk(std::string_view id, std::string body) {
    std::string out = std::string(id) + le(static_cast<std::uint32_t>(body.size()), 4) + body;
    if (body.size() % 2 == 1) out.push_back('\0');
    return out;
}
// The leading 1 marks plain PCM. The byte rate is rate * channels * bits / 8, so 44100 Hz mono at
// 16 bits gives 88200 bytes a second, and one frame takes channels * bits / 8 = 2 bytes.
std::string fmt_chunk(int channels, std::uint32_t rate, int bits) {
    return chunk("fmt ", le(1, 2) + le(channels, 2) + le(rate, 4) +
                             le(rate * channels * bits / 8, 4) + le(channels * bits / 8, 2) +
                             le(bits, 2));
}
// The outer size leaves out "RIFF" and itself but includes the four letters of "WAVE", hence the +
// 4.
std::string riff(std::string chunks) {
    return "RIFF" + le(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "WAVE" + chunks;
}

// The start-up sweep: a row an ended process left "rendering" is ready to be
// narrated again; the rows of this run and the finished ones stay.
TEST_F(ParagraphStore, TheStartUpSweepEndsTheNarrationsOfAnEndedProcess) {
    // The dividing line between an earlier process and this one: a "rendering" row last updated
    // before this moment has nobody working on it any more.
    const auto started = std::chrono::system_clock::now();
    add({.paragraph_id = "with-audio", .status = "rendering", .audio = "a.wav", .sort_order = 0});
    add({.paragraph_id = "without", .status = "rendering", .error = "old", .sort_order = 1});
    add({.paragraph_id = "this-run", .status = "rendering", .sort_order = 2});
    add({.paragraph_id = "done", .status = "rendered", .audio = "d.wav", .sort_order = 3});
    sql("UPDATE paragraph_audio SET updated_at = '2024-01-01T00:00:00Z'");
    // Must follow the update of all rows, which would otherwise overwrite it. One second after the
    // start puts this row clearly on the side of the current run.
    sql("UPDATE paragraph_audio SET updated_at = '" +
        rfc3339_utc(started + std::chrono::seconds(1)) + "' WHERE paragraph_id = 'this-run'");

    AudioDb db = open_audio_db(m_id).value();
    auto swept = sweep_interrupted_narrations(db, m_id, started, m_clock);
    ASSERT_TRUE(swept) << swept.error().display();
    // Counts only the two old "rendering" rows. "done" is just as old but isn't rendering, and
    // "this-run" is rendering but too recent.
    EXPECT_EQ(*swept, 2);
    std::vector<std::string> states;
    for (const ParagraphAudio& row : list()) {
        states.push_back(row.paragraph_id + ":" + row.status + ":" +
                         row.error_message.value_or("-"));
    }
    // As in a sync, an audio name leads to stale and its absence to pending, with the old error
    // cleared. A "-" stands for no error message.
    EXPECT_EQ(states, (std::vector<std::string>{"with-audio:stale:-", "without:pending:-",
                                                "this-run:rendering:-", "done:rendered:-"}));
}

// The bytes can contain zeros, so they are held with their length and not as a C string. An empty
// seconds value means that no length can be given.
struct DurationCase {
    const char* name;
    std::string bytes;
    std::optional<double> seconds;
};

class WavDuration : public ::testing::TestWithParam<DurationCase> {};

TEST_P(WavDuration, ReadsTheDeclaredLength) {
    const std::string& bytes = GetParam().bytes;
    // The doubles can be compared exactly because 0.5, 1.0 and 2.0 have exact binary forms.
    EXPECT_EQ(
        wav_duration_secs({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()}),
        GetParam().seconds);
}

// The length is the data size declared in the header divided by the bytes per second. In the LIST
// case 24000 / 48000 gives 0.5, and the padding after "abc" must be skipped or the next chunk id
// is read one byte early. The truncated case declares 32000 bytes at 2 * 8000 = 16000 a second, so
// it reads 2.0 although two bytes follow. Zero channels would mean dividing by zero and yields no
// length, as do a missing data chunk, a wrong tag and input that ends after "RIFF".
const DurationCase DURATION_CASES[] = {
    {"OneSecondOfCdMono", riff(fmt_chunk(1, 44100, 16) + chunk("data", std::string(88200, 'x'))),
     1.0},
    {"OddListChunkIsPadded",
     riff(chunk("LIST", "abc") + fmt_chunk(1, 24000, 16) + chunk("data", std::string(24000, 'x'))),
     0.5},
    {"DeclaredLengthCountsWhenTruncated",
     riff(fmt_chunk(2, 8000, 8)) + "data" + le(32000, 4) + "xy", 2.0},
    {"NoDataChunk", riff(fmt_chunk(1, 44100, 16)), std::nullopt},
    {"ZeroChannels", riff(fmt_chunk(0, 44100, 16) + chunk("data", "xx")), std::nullopt},
    {"NotRiff", "RIFX" + std::string(40, '\0'), std::nullopt},
    {"NotWave", "RIFF" + le(20, 4) + "AVI " + std::string(20, '\0'), std::nullopt},
    {"TooShort", "RIFF", std::nullopt},
};
INSTANTIATE_TEST_SUITE_P(Files, WavDuration, ::testing::ValuesIn(DURATION_CASES),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tolvane::audio
