/*
 * Saves, loads and deletes a project's settings through its SQLite file, checking both the structs
 * that come back and the raw text of single columns. Saves in the fixture take their time from a
 * manual clock, so the time stamps are exact strings. Where the API cannot show or produce a
 * state, a test opens its own connection to the same database and reads or spoils the row with
 * plain SQL. The rest covers a save's side effect, two context files under .studio, the refusal of
 * ids without a database, and the decoding of the save input, which is saved afterwards because
 * the defaults appear only then.
 */
#include "project/project_settings.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "file_store_fixture.hpp"
#include "infra/json/codec.hpp"
#include "infra/sqlite.hpp"
#include "local_llm/llm_context.hpp"

namespace tolvane::project {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using local_llm::llm_context::ContextType;

// sys_days counts in UTC, so this prints as 2025-03-01T09:00:00+00:00. Whole seconds carry no
// fraction in that text.
const Clock::WallTime FIRST_SAVE = std::chrono::sys_days{std::chrono::year{2025} / 3 / 1} + 9h;

// The four switches are the opposite of what a save fills in for a missing one (true, false,
// false, true), so a switch that was dropped on the way would show. 6.25 is exact in binary and
// survives storage and JSON unchanged.
SaveProjectSettingsInput full_input(std::string project_id) {
    return {
        .project_id = std::move(project_id),
        .description = "A heist in Lisbon",
        .genre = "Thriller",
        .target_word_count = 90'000,
        .project_type = "novel",
        .template_ = "screenplay",
        .ai_model = "local-small",
        .ai_style = "formal",
        .enable_auto_suggestions = false,
        .enable_tts = true,
        .enable_image_gen = true,
        .enable_audio_enhancement = false,
        .editor_page_width = "narrow",
        .image_default_positive = "ink wash",
        .image_default_negative = "blurry",
        .image_default_aspect_ratio = "portrait",
        .image_default_cfg_scale = 6.25,
        .image_default_steps = 30,
        .image_default_style = "noir",
    };
}

class ProjectSettingsTest : public files::FileStoreTest {
protected:
    // Reads m_clock at the time of the call, so a test moves the time of its next save by
    // advancing the clock first.
    Result<ProjectSettings> save(const SaveProjectSettingsInput& input) {
        return save_project_settings(input, m_clock);
    }
    // What the table holds, column by column, as SQLite's text of each value.
    std::string stored_column(std::string_view column) const {
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        EXPECT_TRUE(db);
        // quote() keeps the storage classes apart: a NULL comes back as NULL, the integer one as 1
        // and a text in single quotes. A column name cannot be bound as a parameter, so it is
        // formatted into the statement; callers pass literals.
        auto select = db->prepare(
            fmt::format("SELECT quote({}) FROM project_settings WHERE project_id = ?1", column));
        EXPECT_TRUE(select);
        EXPECT_TRUE(select->bind(1, id));
        EXPECT_EQ(select->step(), sqlite::Step::Row);
        return select->column_text(0);
    }
    // The settings load_project_settings answers; an error fails the test.
    std::optional<ProjectSettings> got() const {
        auto settings = load_project_settings(id);
        EXPECT_TRUE(settings) << settings.error().display();
        // The load has two layers: a Result for failure, and inside it an optional that is empty
        // when there is no row. An error also ends as nullopt here, but the expectation above has
        // already failed the test by then.
        return settings.value_or(std::nullopt);
    }
    fs::path context_file(ContextType type) const {
        return at(".studio") / local_llm::llm_context::context_file_name(type);
    }

    // Stands still until a test advances it, so created_at and updated_at of a first save are
    // equal.
    ManualClock m_clock{FIRST_SAVE};
};

// A missing row is a successful load without a value, not an error, and deleting nothing succeeds
// as well.
TEST_F(ProjectSettingsTest, NoRowIsNullAndDeletingItSucceeds) {
    EXPECT_EQ(got(), std::nullopt);
    EXPECT_TRUE(delete_project_settings(id));
    EXPECT_EQ(got(), std::nullopt);
}

TEST_F(ProjectSettingsTest, EveryColumnRoundTrips) {
    auto saved = save(full_input(id));
    ASSERT_TRUE(saved) << saved.error().display();
    EXPECT_EQ(saved->created_at, "2025-03-01T09:00:00+00:00");
    EXPECT_EQ(saved->updated_at, "2025-03-01T09:00:00+00:00");

    const auto loaded = got();
    ASSERT_TRUE(loaded);
    // The struct a first save returns equals the row read back. This holds for a first save; a
    // second one returns a created_at that differs from the row's.
    EXPECT_EQ(*loaded, *saved);
    // Comparing the whole text pins the key order and the key names too, such as "template" for
    // the member template_.
    EXPECT_EQ(json::to_text(*loaded),
              R"({"project_id":"p1","description":"A heist in Lisbon","genre":"Thriller",)"
              R"("target_word_count":90000,"project_type":"novel","template":"screenplay",)"
              R"("ai_model":"local-small","ai_style":"formal","enable_auto_suggestions":false,)"
              R"("enable_tts":true,"enable_image_gen":true,"enable_audio_enhancement":false,)"
              R"("editor_page_width":"narrow","image_default_positive":"ink wash",)"
              R"("image_default_negative":"blurry","image_default_aspect_ratio":"portrait",)"
              R"("image_default_cfg_scale":6.25,"image_default_steps":30,)"
              R"("image_default_style":"noir","created_at":"2025-03-01T09:00:00+00:00",)"
              R"("updated_at":"2025-03-01T09:00:00+00:00"})");
    // Switches are stored as the integers 1 and 0; a stored text would come back as '1' with its
    // quotes.
    EXPECT_EQ(stored_column("enable_tts"), "1");
    EXPECT_EQ(stored_column("enable_audio_enhancement"), "0");
}

TEST_F(ProjectSettingsTest, OnlyTheIdStoresNullsAndTheSaveDefaults) {
    // SQLite uses a column's DEFAULT when an INSERT leaves the column out. An explicit NULL stays
    // NULL, which is what the loop finds.
    ASSERT_TRUE(save({.project_id = id}));
    // The column defaults ("full", the image defaults) never apply to a save.
    for (const char* column :
         {"description", "target_word_count", "editor_page_width", "image_default_negative",
          "image_default_cfg_scale", "image_default_steps"}) {
        EXPECT_EQ(stored_column(column), "NULL") << column;
    }
    const auto loaded = got();
    ASSERT_TRUE(loaded);
    // Unset optional fields are left out of the JSON instead of being written as null, while the
    // four switches are present with their resolved values.
    EXPECT_EQ(
        json::to_text(*loaded),
        R"({"project_id":"p1","enable_auto_suggestions":true,"enable_tts":false,)"
        R"("enable_image_gen":false,"enable_audio_enhancement":true,)"
        R"("created_at":"2025-03-01T09:00:00+00:00","updated_at":"2025-03-01T09:00:00+00:00"})");
}

TEST_F(ProjectSettingsTest, SecondSaveKeepsTheFirstCreatedAtInTheRowOnly) {
    ASSERT_TRUE(save(full_input(id)));
    // 09:00:00 plus 90.25 seconds gives 09:01:30.250, so the fraction is printed with three
    // digits.
    m_clock.advance(90s + 250ms);
    auto second = save({.project_id = id, .genre = "Horror"});
    ASSERT_TRUE(second);
    // The answer carries the time of this save as created_at, although the row keeps the first
    // one. Code that needs the real creation time has to load the settings.
    EXPECT_EQ(second->created_at, "2025-03-01T09:01:30.250+00:00");

    const auto loaded = got();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->created_at, "2025-03-01T09:00:00+00:00");
    EXPECT_EQ(loaded->updated_at, "2025-03-01T09:01:30.250+00:00");
    EXPECT_EQ(loaded->genre, "Horror");
    // A save replaces the whole set and merges nothing: the first description is gone, and the
    // switch saved as false is back at its default of true.
    EXPECT_EQ(loaded->description, std::nullopt);
    EXPECT_TRUE(loaded->enable_auto_suggestions);

    ASSERT_TRUE(delete_project_settings(id));
    EXPECT_EQ(got(), std::nullopt);
}

TEST_F(ProjectSettingsTest, RowBreakingTheReadingRulesIsADatabaseError) {
    struct BadValue {
        const char* column;
        const char* sql_value;
    };
    // SQLite accepts these values in the columns, so the reader has to refuse them: text for a
    // number, 5000000000 beyond 32 bits, NULL in a switch, a blob for a text even though its bytes
    // spell AB, and text for a float.
    for (const BadValue& bad :
         {BadValue{"target_word_count", "'many'"}, BadValue{"image_default_steps", "5000000000"},
          BadValue{"enable_tts", "NULL"}, BadValue{"genre", "x'4142'"},
          BadValue{"image_default_cfg_scale", "'high'"}}) {
        SCOPED_TRACE(bad.column);
        // Saving again overwrites the value spoiled in the round before, so one bad column at a
        // time is tested.
        ASSERT_TRUE(save({.project_id = id}));
        auto db = sqlite::Connection::open(paths::project_db_path(id));
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->exec(
            fmt::format("UPDATE project_settings SET {} = {}", bad.column, bad.sql_value)));
        auto loaded = load_project_settings(id);
        ASSERT_FALSE(loaded);
        EXPECT_TRUE(loaded.error().display().starts_with("Database error: "))
            << loaded.error().display();
    }
}

TEST_F(ProjectSettingsTest, IntegerCfgScaleReadsAsFloat) {
    ASSERT_TRUE(save({.project_id = id}));
    auto db = sqlite::Connection::open(paths::project_db_path(id));
    ASSERT_TRUE(db && db->exec("UPDATE project_settings SET image_default_cfg_scale = 7"));
    auto loaded = load_project_settings(id);
    // The first check is for success, the second for a row; the value is reached through both
    // layers.
    ASSERT_TRUE(loaded && *loaded);
    EXPECT_EQ((*loaded)->image_default_cfg_scale, 7.0);
}

// Both texts share three lines that match the formal style, the Thriller genre and the screenplay
// template of the input.
TEST_F(ProjectSettingsTest, SaveCreatesBothContextFilesFromTheSavedSettings) {
    ASSERT_TRUE(save(full_input(id)));
    EXPECT_EQ(testing::read_file(context_file(ContextType::Chat)),
              "You are a helpful writing assistant for authors.\n"
              "Engage in conversation about the project, offer feedback, brainstorm ideas, and "
              "answer questions about craft.\n"
              "Write in a professional, structured tone.\n"
              "This is a Thriller project \u2014 maintain suspense and urgency.\n"
              "Focus on dialogue, action lines, and scene direction.\n"
              "Be concise but thorough. Ask clarifying questions when needed.");
    // The inline file holds a complete prompt with its role markers, and {context} stays in it as
    // literal text.
    EXPECT_EQ(testing::read_file(context_file(ContextType::Inline)),
              "<|im_start|>system\nYou are a writing assistant for authors.\n"
              "Write in a professional, structured tone.\n"
              "This is a Thriller project \u2014 maintain suspense and urgency.\n"
              "Focus on dialogue, action lines, and scene direction.\n"
              "Fix grammar errors and suggest one short improvement to the prose.\n"
              "Return only the revised text, no commentary.<|im_end|>\n"
              "<|im_start|>user\n{context}<|im_end|>\n<|im_start|>assistant\n"
              "<think>\n\n</think>\n\n");
}

// Existence decides, not content: an empty file counts as the user's own. The file names are
// written out here, which also pins what context_file_name returns.
TEST_F(ProjectSettingsTest, ExistingContextFilesAreNeverRewritten) {
    write(".studio/llm_chat_context.md", "my own chat notes");
    write(".studio/llm_inline_context.md", "");  // blank, but it exists
    ASSERT_TRUE(save(full_input(id)));
    ASSERT_TRUE(save({.project_id = id, .genre = "Poetry"}));
    EXPECT_EQ(testing::read_file(context_file(ContextType::Chat)), "my own chat notes");
    EXPECT_EQ(testing::read_file(context_file(ContextType::Inline)), "");
}

TEST_F(ProjectSettingsTest, MissingProjectIsNotFoundAndNothingIsCreated) {
    // The first id is a plain name without a folder. The others would resolve to the projects
    // folder, its parent or a nested path if they were joined unchecked.
    for (const std::string missing : {"nope", "..", ".", "", "a/b"}) {
        SCOPED_TRACE(missing);
        // A folder's write time changes when an entry is added or removed, so an equal time
        // afterwards shows that not even a short-lived entry was made in it.
        const auto before = fs::directory_entry(paths::projects_dir()).last_write_time();
        auto saved = save({.project_id = missing, .genre = "Drama"});
        ASSERT_FALSE(saved);
        EXPECT_EQ(saved.error().display(),
                  fmt::format("Not found: Project database not found for '{}'", missing));
        EXPECT_EQ(load_project_settings(missing).error().display(), saved.error().display());
        EXPECT_EQ(delete_project_settings(missing).error().display(), saved.error().display());
        EXPECT_FALSE(fs::exists(paths::projects_dir() / "nope"));
        EXPECT_FALSE(fs::exists(paths::data_dir().value() / "a"));
        EXPECT_EQ(fs::directory_entry(paths::projects_dir()).last_write_time(), before);
    }
}

// Here the project folder exists and its database does not, so the database check has to come
// before .studio is made.
TEST_F(ProjectSettingsTest, ProjectWithoutDatabaseGetsNoContextFile) {
    fs::create_directories(paths::project_dir("bare"));
    auto saved = save({.project_id = "bare"});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), "Not found: Project database not found for 'bare'");
    EXPECT_FALSE(fs::exists(paths::project_dir("bare") / ".studio"));
}

// A null error means the input decodes, and then the two switches are compared. With an error text
// they are fillers and go unread.
struct InputCase {
    const char* name;
    const char* json;
    // Either the error text or the decoded fields checked below.
    const char* error;
    bool auto_suggestions;
    bool tts;
};

// The file store fixture is needed because accepted inputs are really saved, for its project p1.
class SaveInputDecoding : public files::FileStoreTest,
                          public ::testing::WithParamInterface<InputCase> {};

TEST_P(SaveInputDecoding, DecodesOrRefuses) {
    const InputCase& c = GetParam();
    auto input = json::from_text<SaveProjectSettingsInput>(c.json);
    if (c.error) {
        ASSERT_FALSE(input);
        EXPECT_EQ(input.error().display(), c.error);
        return;
    }
    ASSERT_TRUE(input) << input.error().display();
    EXPECT_EQ(input->project_id, "p1");
    // No time is compared here, so the clock's default start will do.
    ManualClock clock;
    auto resolved = save_project_settings(*input, clock);
    ASSERT_TRUE(resolved) << resolved.error().display();
    EXPECT_EQ(resolved->enable_auto_suggestions, c.auto_suggestions);
    EXPECT_EQ(resolved->enable_tts, c.tts);
}

// An array is read by position, in field order: the ninth element is enable_auto_suggestions and
// the tenth enable_tts. Error columns count to the end of the offending token, so the second
// "projectId" key ends at column 29, and the short array is refused at its closing bracket, 6 + 84
// + 1 = 91.
INSTANTIATE_TEST_SUITE_P(
    Input, SaveInputDecoding,
    ::testing::Values(
        InputCase{"NullSwitchesTakeTheirDefaults",
                  R"({"projectId":"p1","enableTts":null,"enableAutoSuggestions":null})", nullptr,
                  true, false},
        InputCase{"UnknownKeyIgnored", R"({"projectId":"p1","enableTts":true,"colour":"red"})",
                  nullptr, true, true},
        InputCase{"ArrayOfNineteen",
                  R"(["p1",null,null,null,null,null,null,null,false,true,null,null,null,null,)"
                  R"(null,null,null,null,null])",
                  nullptr, false, true},
        InputCase{"ArrayOfEighteen",
                  R"(["p1",null,null,null,null,null,null,null,null,null,null,null,null,null,)"
                  R"(null,null,null,null])",
                  "invalid length 18, expected struct SaveProjectSettingsInput with 19 elements "
                  "at line 1 column 91",
                  false, false},
        InputCase{"DuplicateProjectId", R"({"projectId":"p1","projectId":"p2"})",
                  "duplicate field `projectId` at line 1 column 29", false, false},
        InputCase{"MissingProjectId", R"({"genre":"Drama"})",
                  "missing field `projectId` at line 1 column 17", false, false},
        InputCase{"WrongType", R"({"projectId":"p1","targetWordCount":"many"})",
                  "invalid type: string \"many\", expected i32 at line 1 column 42", false, false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace tolvane::project
