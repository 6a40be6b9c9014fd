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
#include "tiny_detector.hpp"

namespace tolvane::imagegen {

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

class ReferenceImagesTest : public storyboard::StoryboardTest {
protected:
    // The first version of a new asset, a character unless told.
    std::string new_version(std::string_view name = "Mara",
                            storyboard::AssetType type = storyboard::AssetType::Character) {
        const storyboard::Asset asset = storyboard::value_of(storyboard::create_asset(
            {.project_id = id, .asset_type = type, .name = std::string(name)}, clock));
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
        const auto folder = storyboard::reference_images_dir(id);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / name, std::ios::binary) << bytes;
    }
    // A real PNG of width x height as the image's file in the refs folder.
    void write_png(std::string_view name, int width, int height) const {
        const auto folder = storyboard::reference_images_dir(id);
        std::filesystem::create_directories(folder);
        testing::write_image(
            folder / name,
            {"-size", std::to_string(width) + "x" + std::to_string(height), "xc:#3366cc"});
    }
    bool file_exists(std::string_view name) const {
        return std::filesystem::exists(storyboard::reference_images_dir(id) / name);
    }

    // The ids of the version's starred images, joined by ",".
    std::string starred_of(std::string_view version) const {
        return scalar(
            "SELECT group_concat(id, ',') FROM asset_reference_images WHERE "
            "starred = 1 AND asset_version_id = '" +
            std::string(version) + "'");
    }
};

}  // namespace tolvane::imagegen
