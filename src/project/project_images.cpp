/*
 * Makes a project's images folder and copies image files into it under a name that is still free.
 * Both entry points share one folder step, which checks the project before it creates anything. A
 * copy examines the source first (existence, kind, name, extension), so a refused source leaves no
 * new folder behind. It then walks numbered candidate names: a quick look skips the taken ones,
 * and a write that refuses to overwrite has the final word.
 */
#include "project/project_images.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "infra/ascii.hpp"
#include "infra/atomic_write.hpp"
#include "infra/file_bytes.hpp"
#include "infra/paths.hpp"
#include "infra/utf8.hpp"
#include "project/error_text.hpp"
#include "project/existing_project.hpp"

namespace tolvane::project {

namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 8> IMAGE_EXTENSIONS = {"png",  "jpg", "jpeg", "gif",
                                                              "webp", "svg", "heic", "heif"};
constexpr int MAX_NAME_CANDIDATES = 1000;

// Any failure of stat counts as absent, a link whose target is missing included, so false is only
// a hint that the name is free. The write with IfExists::Refuse settles it.
bool exists_following_links(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The images folder, made with its parents; a refusal of the guard comes back
// unchanged, a failure to create the folder after `failure_prefix`.
KindedResult<fs::path> create_images_folder(std::string_view project_id,
                                            std::string_view failure_prefix) {
    // Only an existing project gets an images folder; nothing is made for an
    // id that names none.
    auto project = existing_project_dir(project_id);
    if (!project) return std::unexpected(display_rejection(project.error()));
    // The guard resolves the path before any folder is made, so a path it refuses creates nothing.
    const fs::path folder = TRY(paths::resolve_project_path(*project, IMAGES_FOLDER));
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(fmt::format("{}{}", failure_prefix, files::io_text(error)));
    return folder;
}

}  // namespace

KindedResult<std::string> ensure_assets_folder(std::string_view project_id) {
    const fs::path folder =
        TRY(create_images_folder(project_id, "Failed to create assets folder: "));
    return utf8::to_lossy(folder.native());
}

KindedResult<std::string> copy_image_to_project(std::string_view project_id,
                                                std::string_view source_path) {
    const fs::path source{std::string(source_path)};
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) {
        return std::unexpected(
            fmt::format("Source image file does not exist at path: {}", source_path));
    }
    if (!S_ISREG(info.st_mode)) return std::unexpected(std::string("Source path is not a file"));

    const std::string name = source.filename().native();
    if (name.empty() || !utf8::is_valid(name))
        return std::unexpected(std::string("Invalid filename"));
    // The last dot decides: "map.old.PNG" has the stem "map.old" and the extension "PNG", which is
    // compared as "png". A name without a dot, or whose only dot comes first, such as ".png",
    // counts as having no extension and is refused.
    const std::size_t dot = name.rfind('.');
    const bool supported =
        dot != std::string::npos && dot != 0 &&
        std::ranges::find(IMAGE_EXTENSIONS, ascii_lower(std::string_view(name).substr(dot + 1))) !=
            IMAGE_EXTENSIONS.end();
    if (!supported) {
        return std::unexpected(std::string(
            "Unsupported image format. Supported: PNG, JPG, JPEG, GIF, WEBP, SVG, HEIC"));
    }
    // Both are views into name, which must stay alive and unchanged while the loop builds
    // candidates.
    const std::string_view stem = std::string_view(name).substr(0, dot);
    const std::string_view extension = std::string_view(name).substr(dot + 1);

    const fs::path folder =
        TRY(create_images_folder(project_id, "Failed to create assets/images folder: "));
    const fs::path base = paths::project_dir(project_id);
    std::optional<std::string> bytes;
    // The first round tries the name as it is and later ones number it: with "map.png" and
    // "map-1.png" taken, n reaches 2 and gives "map-2.png".
    for (int n = 0; n < MAX_NAME_CANDIDATES; ++n) {
        const std::string candidate = n == 0 ? name : fmt::format("{}-{}.{}", stem, n, extension);
        // A candidate is one path component; whatever stands under its name,
        // a link to anywhere included, makes it taken.
        if (exists_following_links(folder / candidate)) continue;
        const std::string relative = fmt::format("{}/{}", IMAGES_FOLDER, candidate);
        const fs::path target = TRY(paths::resolve_project_path(base, relative));
        // The source is read only once a name looks free, and the bytes are kept, so a retry under
        // the next name writes the same content without reading again.
        if (!bytes) {
            auto read = read_file_bytes(source);
            if (!read)
                return std::unexpected(
                    fmt::format("Failed to copy image: {}", read.error().message()));
            bytes = std::move(*read);
        }
        auto written = write_file_atomically(target, *bytes, IfExists::Refuse);
        if (written) return relative;
        // Another program took the name since the check: never replace it.
        const IoError* error = written.error().io_error();
        if (error && error->kind() == IoErrorKind::AlreadyExists) continue;
        return std::unexpected(fmt::format("Failed to copy image: {}", written.error().io_text()));
    }
    return std::unexpected(std::string("Too many filename conflicts"));
}

}  // namespace tolvane::project
