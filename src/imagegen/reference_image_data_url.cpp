/*
 * Looks up the image's stored file name in the project's database, resolves it inside the
 * reference images folder, and returns the file as a data URL. The lookup is finished before the
 * file is touched, and a failure at any step ends the call with that error.
 */
#include "imagegen/reference_image_data_url.hpp"

#include <array>

#include "imagegen/media_data_url.hpp"
#include "infra/paths.hpp"
#include "project/project_db.hpp"
#include "storyboard/media_files.hpp"
#include "storyboard/row_reader.hpp"

namespace tolvane::imagegen {

Result<std::string> read_asset_reference_image(std::string_view project_id,
                                               std::string_view image_id) {
    static constexpr std::array<std::string_view, 1> PATH_COLUMN = {"image_path"};
    std::string name;
    {
        // This block closes the statement and the connection before the slow file read.
        auto db = TRY(project::open_project_db(project_id));
        auto select =
            TRY(db.prepare("SELECT image_path FROM asset_reference_images "
                           "WHERE id = ?1 AND project_id = ?2 AND image_path IS NOT NULL"));
        // Mind the order: ?1 is the image and ?2 the project, the reverse of the function's
        // parameters.
        TRY(select.bind_all(image_id, project_id));
        TRY(storyboard::first_row(select));
        name = TRY(storyboard::RowReader(select, PATH_COLUMN).text());
    }
    // The name is stored text: it reaches the file system only through the guard.
    auto file = paths::resolve_project_path(storyboard::reference_images_dir(project_id), name,
                                            paths::AllowStudio::Yes);
    if (!file) return std::unexpected(AppError::invalid_input(file.error()));
    return media_data_url(*file, "image/png");
}

}  // namespace tolvane::imagegen
