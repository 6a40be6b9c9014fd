#pragma once
// A real project (and a second one) with asset versions made by the store,
// and reference-image rows, shots and files arranged directly, the way the
// generation and upload runs leave them.

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "storyboard/asset_store.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/storyboard_fixture.hpp"

namespace tolvane::storyboard {

struct ImageRow {
    std::string id;
    std::string version;
    std::string created_at = "2025-01-01T00:00:00+00:00";
    std::string status = "rendered";
    bool starred = false;
    bool locked = false;
    std::optional<std::string> image_path;  // unset: id + ".png"
    std::optional<std::string> project;     // unset: the fixture's project
    std::optional<int> width;               // the stored size; unset: NULL
    std::optional<int> height;
};

// Names a table's cases after their `name` member.
struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& test) const {
        return test.param.name;
    }
};

class ReferenceImagesTest : public StoryboardTest {
protected:
    // The first version of a new asset, a character unless told.
    std::string new_version(std::string_view name = "Mara", AssetType type = AssetType::Character) {
        const Asset asset = value_of(
            create_asset({.project_id = id, .asset_type = type, .name = std::string(name)}, clock));
        return asset.current_version_id.value_or("");
    }

    void add_image(const ImageRow& row) const {
        auto connection = db();
        auto done = connection.execute(
            "INSERT INTO asset_reference_images (id, asset_version_id, project_id, status, "
            "image_path, label, starred, locked, created_at, width, height) VALUES (?1, ?2, ?3, "
            "?4, "
            "?5, 'primary', ?6, ?7, ?8, ?9, ?10)",
            row.id, row.version, row.project.value_or(id), row.status,
            row.image_path.value_or(row.id + ".png"), row.starred, row.locked, row.created_at,
            row.width, row.height);
        ASSERT_TRUE(done) << done.error().message;
    }

    // Writes the image's file into the project's refs folder.
    void write_file(std::string_view name, std::string_view bytes) const {
        const auto folder = reference_images_dir(id);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    bool file_exists(std::string_view name) const {
        return std::filesystem::exists(reference_images_dir(id) / name);
    }

    // A shot with its subject and location bindings, arranged directly.
    void add_shot(std::string_view shot, std::string_view project,
                  std::optional<std::string> subject_version,
                  std::optional<std::string> subject_pin,
                  std::optional<std::string> location_version,
                  std::optional<std::string> location_pin) const {
        auto connection = db();
        auto done = connection.execute(
            "INSERT INTO storyboard_shots (id, project_id, file_path, start_paragraph_id, "
            "end_paragraph_id, created_at, updated_at, subject_asset_version_id, "
            "subject_reference_image_id, location_asset_version_id, location_reference_image_id) "
            "VALUES (?1, ?2, 'a.md', 'p1', 'p1', 't', 't', ?3, ?4, ?5, ?6)",
            shot, project, subject_version, subject_pin, location_version, location_pin);
        ASSERT_TRUE(done) << done.error().message;
    }
    // An item of the shot, arranged directly.
    void add_item(std::string_view item, std::string_view shot, std::string_view version,
                  std::optional<std::string> pin, int sort_order,
                  std::string_view created_at) const {
        auto connection = db();
        // Each item its own asset: the table holds one item per asset and shot.
        auto done = connection.execute(
            "INSERT INTO storyboard_shot_items (id, shot_id, asset_id, asset_version_id, "
            "reference_image_id, sort_order, created_at) VALUES (?1, ?2, ?1, ?3, ?4, ?5, ?6)",
            item, shot, version, pin, sort_order, created_at);
        ASSERT_TRUE(done) << done.error().message;
    }

    // The ids of the version's starred images, joined by ",".
    std::string starred_of(std::string_view version) const {
        return scalar(
            "SELECT group_concat(id, ',') FROM asset_reference_images WHERE "
            "starred = 1 AND asset_version_id = '" +
            std::string(version) + "'");
    }
};

}  // namespace tolvane::storyboard
