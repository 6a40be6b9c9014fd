// The shot listing's answers byte for byte on a small project that holds
// every kind of value an entry carries: bindings and pins, items with and
// without a pinned image, stills with and without a file, seeds, failures,
// run entries, texts that JSON escapes, shots anchored, orphaned and in a
// document never indexed, and positions tied on the creation time.
// TOLVANE_WRITE_SHOT_LISTING_FIXTURE=1 rewrites the file after a deliberate change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "storyboard_fixture.hpp"

namespace tolvane::mcp_socket {
namespace {

// Rows go in through SQL with fixed ids and times, because shots made through the bridge would get
// values that differ from run to run and could not be compared with a recorded text.
class ShotListingAnswers : public StoryboardBridgeTest {
protected:
    // The document must be written before insert_shots, which takes the paragraph ids of s-e from
    // m_other. s-a, s-b and s-d each get a different run outcome, while s-c and s-e get none, so
    // both the presence and the absence of a run entry are recorded.
    ShotListingAnswers() {
        m_other = write_document("act/two.md", "Night falls.\n\nMorning.\n");
        insert_shots();
        insert_items();
        insert_stills();
        m_runs.finish(RunKind::ShotImage, run_key(m_project, "s-a"),
                      RunFailed{"comfy_unreachable", "ComfyUI said \"no\"."});
        m_runs.finish(RunKind::ShotImage, run_key(m_project, "s-b"), RunRunning{});
        m_runs.finish(RunKind::ShotImage, run_key(m_project, "s-d"), RunSucceeded{});
    }

    void insert_shots() {
        // The status column says 'orphaned' although both ends name paragraphs the document holds,
        // so the recorded answer shows which of the two the listing goes by.
        run_sql(
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, title, beat_description, framing, style_asset_version_id, "
            "subject_asset_version_id, chosen_generation_id, status, sort_order, created_at, "
            "updated_at, subject_reference_image_id, location_asset_version_id, "
            "location_reference_image_id, prompt_text, style_id, promptkit_mode, promptkit_shot, "
            "camera_height, subject_placement, subject_pose, subject_scale, anchor_position) "
            "VALUES ('s-a', ?1, 'scene.md', ?2, ?3, 'Opening', 'She waits.', 'wide', 'v-style', "
            "'v-hero', 'g-2', 'orphaned', 0, '2026-01-01T10:00:00Z', '2026-01-02T10:00:00Z', "
            "'r-hero', 'v-room', 'r-room', 'a quiet kitchen', 'noir', 1, '{\"x\":1}', 'eye', "
            "'left', 'sitting', 'full', 'end')",
            m_project, m_paragraphs.at(0), m_paragraphs.at(1));
        // ?9 is bound once and fills both created_at and updated_at. The columns not named here
        // keep the table's defaults.
        const char* plain =
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, title, beat_description, sort_order, created_at, updated_at) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?9)";
        // The title mixes UTF-8 bytes with a backslash and a tab, and the description holds a
        // newline and the control byte 1. A \x escape swallows every hex digit after it, so text
        // placed directly behind one must not start with 0-9 or a-f.
        run_sql(plain, "s-b", m_project, "scene.md", m_paragraphs.at(2), m_paragraphs.at(2),
                "Caf\xC3\xA9 \xE2\x80\x94 \xE2\x80\x9Cquoted\xE2\x80\x9D \\ back\tslash",
                "line one\nline two \x01", 1, "2026-01-03T10:00:00Z");
        // Shares sort_order 1 with s-b but is inserted later and created earlier, so insertion
        // order and creation order disagree. Its start exists and its end "gone" does not.
        run_sql(plain, "s-c", m_project, "scene.md", m_paragraphs.at(1), "gone", "", "", 1,
                "2026-01-01T09:00:00Z");
        run_sql(plain, "s-d", m_project, "notes.md", "n1", "n1", "Unindexed", "", 0,
                "2026-01-04T10:00:00Z");
        // A negative sort_order, lower than that of the other shots.
        run_sql(plain, "s-e", m_project, "act/two.md", m_other.at(0), m_other.at(1), "Dusk", "", -3,
                "2026-01-05T10:00:00Z");
    }

    void insert_items() {
        // i-1 and i-3 tie on sort_order 1 in the same shot, with created_at "t1" and "t0", so the
        // later inserted row is the older one.
        const char* item =
            "INSERT INTO storyboard_shot_items (id, shot_id, asset_id, asset_version_id, "
            "reference_image_id, role, sort_order, created_at, placement, pose) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)";
        run_sql(item, "i-1", "s-a", "a-cup", "v-cup", "r-cup", "item", 1, "t1", "right",
                "standing");
        run_sql(item, "i-2", "s-a", "a-dog", "v-dog", std::optional<std::string>(), "subject", 0,
                "t2", "none", "");
        run_sql(item, "i-3", "s-a", "a-hat", "v-hat", std::optional<std::string>(), "item", 1, "t0",
                "none", "");
        run_sql(item, "i-4", "s-d", "a-cup", "v-cup", std::optional<std::string>(), "item", 0, "t1",
                "none", "");
    }

    void insert_stills() {
        const char* still =
            "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, "
            "image_path, seed_used, error_message, created_at, backend) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)";
        // Typed empty values, since a bare std::nullopt does not say which type it is empty of.
        const std::optional<std::string> none;
        const std::optional<std::int64_t> no_seed;
        run_sql(still, "g-1", "s-a", m_project, "error", none, no_seed,
                std::optional<std::string>("ComfyUI said \"no\""), "t1", "comfyui");
        run_sql(still, "g-2", "s-a", m_project, "rendered", std::optional<std::string>("g-2.png"),
                std::optional<std::int64_t>(42), none, "t2", "cloud");
        // The lowest 64-bit value has to be written as a subtraction: the minus is applied after
        // the literal is read, and 9223372036854775808 does not fit a signed 64-bit integer.
        run_sql(still, "g-3", "s-a", m_project, "generating", std::optional<std::string>("g-3.png"),
                std::optional<std::int64_t>(-9223372036854775807LL - 1), none, "t3", "comfyui");
        run_sql(still, "g-4", "s-b", m_project, "rendered",
                std::optional<std::string>("/elsewhere/g-4.png"), no_seed, none, "t1", "cloud");
        run_sql(still, "g-5", "s-b", m_project, "rendered", std::optional<std::string>(""), no_seed,
                none, "t2", "cloud");
    }

    // The answer with the run's own names in place: the data folder, the
    // project id and the paragraph ids.
    std::string answer(const std::string& query) {
        // `query` is appended as it is, so it must be empty or begin with "&". The status check is
        // an EXPECT because ASSERT needs a function returning void; after a failure the error body
        // still goes into the text.
        const auto reply = call("GET", "/v1/storyboard/shots?project_id=" + m_project + query);
        EXPECT_EQ(reply.status, 200) << reply.body;
        std::string text = reply.body;
        replace_all(text, (m_root / "data").string(), "{data}");
        replace_all(text, m_project, "{project}");
        // Ids become their index, so the first paragraph of scene.md reads "{scene 0}" whatever id
        // this run gave it.
        for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
            replace_all(text, m_paragraphs[i], "{scene " + std::to_string(i) + "}");
        }
        for (std::size_t i = 0; i < m_other.size(); ++i) {
            replace_all(text, m_other[i], "{two " + std::to_string(i) + "}");
        }
        return text;
    }

    static void replace_all(std::string& text, const std::string& from, const std::string& to) {
        // The search resumes behind the inserted text, so a replacement that contains `from` is
        // not replaced again. `from` must not be empty, as an empty string is found at every
        // position and the loop would not end.
        for (std::size_t at = text.find(from); at != std::string::npos;
             at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }

    std::vector<std::string> m_other;
};

TEST_F(ShotListingAnswers, MatchTheRecordedAnswers) {
    std::string actual;
    // Each answer is recorded under its own query line, so a difference shows which request it
    // belongs to. Adding or reordering queries changes the recorded file.
    for (const std::string query :
         {"&include_generations=true", "", "&file_path=scene.md&include_generations=true",
          "&file_path=scene.md", "&shot_id=s-a&include_generations=true", "&shot_id=s-b",
          "&file_path=act/two.md&include_generations=false", "&file_path=missing.md"}) {
        actual += "?project_id={project}" + query + "\n" + answer(query) + "\n";
    }
    const std::filesystem::path recorded =
        std::filesystem::path(TOLVANE_MCP_SOCKET_FIXTURES) / "shot_listing_answers.txt";
    // Only the variable's presence counts, so an empty value or "0" rewrites the file too. The
    // comparison below then reads back what was just written, and such a run says nothing about
    // whether the answers are right.
    if (std::getenv("TOLVANE_WRITE_SHOT_LISTING_FIXTURE") != nullptr) {
        testing::write_file(recorded, actual);
    }
    EXPECT_EQ(testing::read_file(recorded), actual);
}

}  // namespace
}  // namespace tolvane::mcp_socket
