/*
 * Creates a project and writes rows straight into its storyboard database, so tests can set up
 * states without going through the commands. Each helper opens a connection, runs its statement
 * and closes it again. Versions are tied to assets by the id pattern asset id, "-v", number, which
 * tests also use when they pass a version id.
 */
#pragma once
// One real project (made by create_project) in a temporary data directory,
// with small helpers that plant the asset, version, reference-image and shot
// rows the prompt kit reads, and a log capture of the "promptkit" target.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "infra/sqlite.hpp"
#include "project/project_db.hpp"
#include "project/projects.hpp"
#include "storyboard/storyboard_db.hpp"
#include "support/captured_log.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::promptkit {

class PromptkitProject {
public:
    // All members are built before this body runs, so TOLVANE_DATA_DIR already points into m_data
    // when the project is made. It throws because ASSERT cannot be used in a constructor.
    PromptkitProject() {
        auto made = project::create_project("Film", "user-1");
        if (!made) throw std::runtime_error(made.error().message);
        id = made->id;
    }
    storyboard::StoryboardDb db() const {
        auto connection = storyboard::open_storyboard_db(id);
        if (!connection) throw std::runtime_error(connection.error().display());
        return std::move(*connection);
    }

    template <class... Values>
    void sql(std::string_view statement, const Values&... values) const {
        // The connection closes on return, so no helper leaves a lock that the code under test
        // would meet.
        auto connection = db();
        auto done = connection.execute(statement, values...);
        if (!done) throw std::runtime_error(done.error().message);
    }

    // The first column of the first row as text; "<null>" for NULL, "<none>" without a row.
    template <class... Values>
    std::string scalar(std::string_view statement, const Values&... values) const {
        auto connection = db();
        auto select = connection.prepare(statement);
        if (!select || !select->bind_all(values...)) throw std::runtime_error("bad query");
        auto step = select->step();
        if (!step || *step != sqlite::Step::Row) return "<none>";
        return select->is_null(0) ? "<null>" : select->column_text(0);
    }

    // An asset of `type` with one current version `{id}-v1` named `name`.
    void asset(std::string_view asset_id, std::string_view type, std::string_view name,
               std::optional<std::string> payload) const {
        // current_version_id names a version that the call below inserts.
        sql("INSERT INTO assets (id, project_id, asset_type, current_version_id, created_at, "
            "updated_at) VALUES (?1, ?2, ?3, ?4, 't', 't')",
            asset_id, id, type, std::string(asset_id) + "-v1");
        version(asset_id, 1, name, std::move(payload));
    }

    // Adds a version without making it current; make_current does that. A payload of nullopt is
    // stored as NULL, which differs from an empty text.
    void version(std::string_view asset_id, int number, std::string_view name,
                 std::optional<std::string> payload) const {
        sql("INSERT INTO asset_versions (id, asset_id, version_number, name, created_at, "
            "promptkit_json) VALUES (?1, ?2, ?3, ?4, 't', ?5)",
            std::string(asset_id) + "-v" + std::to_string(number), asset_id, number, name, payload);
    }

    void make_current(std::string_view asset_id, int number) const {
        sql("UPDATE assets SET current_version_id = ?1 WHERE id = ?2",
            std::string(asset_id) + "-v" + std::to_string(number), asset_id);
    }

    // The image always belongs to this project, and without a path image_path stays NULL.
    void image(std::string_view image_id, std::string_view version_id, std::string_view status,
               bool starred, std::optional<std::string> path = std::nullopt) const {
        sql("INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
            "image_path, starred, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 't')",
            image_id, version_id, id, status, path, starred);
    }

    // Takes the project id as an argument, unlike asset and image, so a test can plant a shot of
    // another project.
    void shot(std::string_view shot_id, std::string_view project_id) const {
        sql("INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, created_at, updated_at) VALUES (?1, ?2, 'f', 'a', 'b', 't', 't')",
            shot_id, project_id);
    }

    std::string log_text() const { return m_log.text(); }

    std::string id;

private:
    // Must stay above m_env, which reads its path.
    testing::TempDir m_data;
    testing::ScopedEnv m_env{"TOLVANE_DATA_DIR", m_data.path().string()};
    // Captures warnings and above from the "promptkit" target and turns the others off.
    testing::CapturedLog m_log{"off,promptkit=warn"};
};

// The display text of a failed result; "succeeded" otherwise.
template <class T>
std::string error_text(const Result<T>& result) {
    return result ? std::string("succeeded") : result.error().display();
}

}  // namespace tolvane::promptkit
