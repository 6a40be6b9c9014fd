/*
 * Builds the state that the clip tests start from: SetUp makes the projects through the real
 * operation, then new_shot puts a shot in the first one. Later helpers open a fresh connection per
 * call, so a row written by one helper is committed before the next one, or the code under test,
 * reads it. The insert helpers write the row first and then, for "rendered" rows, the files that
 * row names, using the same path functions as the tests' checks.
 */
#pragma once
// A data directory in a temporary folder with two real projects (made by
// create_project), one shot in the first, and direct SQL and files for
// arranging the still and clip rows that only the generation runs write.

#include <gtest/gtest.h>

#include <expected>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "infra/sqlite.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/shot_store.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/app_result.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::storyboard {

// The data folder and its environment variable are members, so they are in place before SetUp
// calls create_project. SetUp must fill id before new_shot(id) can run.
class ShotMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto made = project::create_project("Film", "user-1");
        ASSERT_TRUE(made) << made.error().message;
        id = made->id;
        auto other_made = project::create_project("Other", "user-1");
        ASSERT_TRUE(other_made) << other_made.error().message;
        other = other_made->id;
        shot = new_shot(id);
    }

    std::string new_shot(const std::string& project_id) const {
        auto made = create_shot({.project_id = project_id,
                                 .file_path = "chapter.md",
                                 .start_paragraph_id = "p1",
                                 .end_paragraph_id = "p2"});
        // Throws because ASSERT_* works only in functions returning void; GoogleTest reports the
        // exception as a failure of the running test.
        if (!made) throw std::runtime_error(made.error().display());
        return made->id;
    }

    storyboard::StoryboardDb db(const std::string& project_id) const {
        auto connection = storyboard::open_storyboard_db(project_id);
        if (!connection) throw std::runtime_error(connection.error().display());
        // The dereferenced result is an lvalue, so the move is what hands the connection to the
        // caller instead of asking for a copy.
        return std::move(*connection);
    }
    storyboard::StoryboardDb db() const { return db(id); }

    void exec(std::string_view sql) const {
        auto connection = db();
        auto done = connection.exec(sql);
        // A failed ASSERT leaves only this helper, not the calling test, which goes on with its
        // next line.
        ASSERT_TRUE(done) << done.error().message;
    }
    // The first column of the first row as text ("" for NULL or no row).
    std::string scalar(std::string_view sql) const {
        auto connection = db();
        auto select = connection.prepare(sql);
        EXPECT_TRUE(select) << select.error().message;
        // EXPECT does not stop the function, so the failed prepare is tested again here before
        // select is dereferenced.
        if (!select || select->step() != sqlite::Step::Row) return "";
        return select->column_text(0);
    }

    // A still row of the shot; "rendered" rows get a file of `bytes` too.
    void insert_still(std::string_view generation_id, std::string_view status,
                      std::string_view created_at, std::string_view bytes = {}) const {
        insert_still_in(id, shot, generation_id, status, created_at);
        if (status == "rendered") {
            std::filesystem::create_directories(shot_image_path(id, shot));
            testing::write_file(still_path(generation_id), bytes);
        }
    }
    // Writes the row alone, for any project and shot. image_path is filled in whatever the status,
    // so a still that is not rendered names a file that does not exist.
    void insert_still_in(const std::string& project_id, const std::string& shot_id,
                         std::string_view generation_id, std::string_view status,
                         std::string_view created_at) const {
        auto connection = db(project_id);
        // ?1 is used twice: the id "g1" also gives the image path "g1.png", the name still_path
        // builds.
        auto done = connection.execute(
            "INSERT INTO storyboard_shot_generations (id, shot_id, project_id, status, "
            "image_path, prompt_used, seed_used, width, height, created_at, backend) VALUES "
            "(?1, ?2, ?3, ?4, ?1 || '.png', 'a prompt', 42, 1024, 576, ?5, 'comfyui')",
            generation_id, shot_id, project_id, status, created_at);
        ASSERT_TRUE(done) << done.error().message;
    }
    std::filesystem::path still_path(std::string_view generation_id) const {
        return shot_image_path(id, shot) / (std::string(generation_id) + ".png");
    }

    // A clip of the shot; "rendered" ones get their clip and poster files.
    void insert_clip(std::string_view clip_id, std::string_view status, std::string_view created_at,
                     std::string_view shot_id = {}) const {
        // An empty shot_id means the fixture's own shot. The row is always tagged with the first
        // project, so a given shot should belong to that one.
        const std::string owner = shot_id.empty() ? shot : std::string(shot_id);
        const bool rendered = status == "rendered";
        auto connection = db();
        // fps, has_audio and backend are left out, so the table's defaults apply. The length fits
        // the default rate: 124 frames at 24 a second is about 5.1666 seconds. Unlike a still, an
        // unrendered clip has NULL for both paths.
        auto done = connection.execute(
            "INSERT INTO storyboard_shot_video_generations (id, shot_id, project_id, status, "
            "video_path, poster_path, frames, duration_secs, created_at) VALUES (?1, ?2, ?3, ?4, "
            "?5, ?6, 124, 5.1666, ?7)",
            clip_id, owner, id, status,
            rendered ? std::optional(std::string(clip_id) + ".mp4") : std::nullopt,
            rendered ? std::optional(std::string(clip_id) + ".poster.jpg") : std::nullopt,
            created_at);
        ASSERT_TRUE(done) << done.error().message;
        if (!rendered) return;
        std::filesystem::create_directories(shot_image_path(id, owner));
        testing::write_file(clip_file(clip_id, ".mp4", owner), "mp4 bytes");
        testing::write_file(clip_file(clip_id, ".poster.jpg", owner), "jpeg");
    }
    // The suffix carries its own dot: "v1" with ".poster.jpg" gives "v1.poster.jpg", the same name
    // insert_clip stores in poster_path.
    std::filesystem::path clip_file(std::string_view clip_id, std::string_view suffix,
                                    std::string_view shot_id = {}) const {
        return shot_image_path(id, shot_id.empty() ? shot : shot_id) /
               (std::string(clip_id) + std::string(suffix));
    }

    std::string id;
    std::string other;
    std::string shot;

private:
    // Must stay above m_env: members are built in the order they are declared, and m_env's
    // initializer reads this folder's path.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
};

using testing::error_of;
using testing::value_of;

}  // namespace tolvane::storyboard
