#include "project/data_folder.hpp"

#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

#include "infra/paths.hpp"

namespace tolvane::project {

namespace fs = std::filesystem;

Rejection unusable_data_folder(const AppError& cause) {
    // The folder the user set, or the home's default, without the projects
    // folder that could not be made in it; a relative one is named from here.
    const fs::path folder = paths::projects_dir().parent_path();
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    Rejection refused = display_rejection(cause);
    refused.record = nlohmann::json{{"cause", "data_folder_unusable"},
                                    {"path", (error ? folder : absolute).string()},
                                    {"reason", cause.io_text()}}
                         .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return refused;
}

}  // namespace tolvane::project
