#include "project/file_listing.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "infra/file_descriptor.hpp"
#include "infra/log.hpp"
#include "infra/path_scrub.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"
#include "infra/utf8.hpp"
#include "project/directory_walk.hpp"
#include "project/existing_project.hpp"

namespace tolvane::project::files {

namespace fs = std::filesystem;
using infra::FileDescriptor;
using infra::telemetry::scrub_path;

namespace {

constexpr std::string_view LOG_TARGET = "studio_lib::project::files";

constexpr std::array<std::string_view, 31> TEXT_EXTENSIONS = {
    "c",    "h",    "md",   "js",   "ts",   "rs",   "py",     "go",       "sh",      "txt", "htm",
    "css",  "mjs",  "tsx",  "jsx",  "xml",  "csv",  "yml",    "cpp",      "hpp",     "sql", "vue",
    "json", "html", "yaml", "toml", "java", "bash", "svelte", "markdown", "fountain"};

struct MimeType {
    std::string_view extension;
    std::string_view mime;
};
constexpr std::array<MimeType, 15> MIME_TYPES = {{
    {"md", "text/markdown"},
    {"markdown", "text/markdown"},
    {"fountain", "text/x-fountain"},
    {"json", "application/json"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"ts", "text/typescript"},
    {"html", "text/html"},
    {"htm", "text/html"},
    {"yaml", "text/yaml"},
    {"yml", "text/yaml"},
    {"toml", "text/toml"},
    {"css", "text/css"},
    {"xml", "text/xml"},
    {"csv", "text/csv"},
}};

// The text after the last "." of a file name, unless that "." is a leading one.
std::optional<std::string_view> extension_of(std::string_view file_name) {
    const std::size_t dot = file_name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return std::nullopt;
    return file_name.substr(dot + 1);
}

bool is_text_name(std::string_view file_name) {
    const auto extension = extension_of(file_name);
    return extension && std::ranges::find(TEXT_EXTENSIONS, *extension) != TEXT_EXTENSIONS.end();
}

std::string_view mime_type_of(std::string_view file_name) {
    if (const auto extension = extension_of(file_name)) {
        for (const MimeType& entry : MIME_TYPES) {
            if (entry.extension == *extension) return entry.mime;
        }
    }
    return "text/plain";
}

bool is_within(const fs::path& candidate, const fs::path& root) {
    auto [root_end, candidate_end] =
        std::mismatch(root.begin(), root.end(), candidate.begin(), candidate.end());
    return root_end == root.end();
}

std::string_view text_of(bool value) {
    return value ? "true" : "false";
}

// Why a resolved path is not a file of a project, or nullopt when it is one:
// below a folder of the projects folder that holds a project.json, and not in
// that project's private store. A link from one project into another leads to
// the other's file, which is a project's own all the same.
std::optional<std::string_view> outside_project_reason(const fs::path& resolved) {
    std::error_code error;
    const fs::path projects = fs::canonical(paths::projects_dir(), error);
    if (!error) {
        const fs::path relative = resolved.lexically_relative(projects);
        auto part = relative.begin();
        if (part != relative.end() && *part != ".." && *part != ".") {
            const std::string project_id = part->string();
            if (++part != relative.end() && existing_project_dir(project_id)) {
                if (*part == paths::STUDIO_DIR_NAME)
                    return "Files in a project's .studio folder cannot be attached";
                return std::nullopt;
            }
        }
    }
    return "Only files inside a project can be attached";
}

}  // namespace

std::vector<ProjectFile> list_project_files(std::string_view project_id) {
    auto found = existing_project_dir(project_id);
    if (!found) return {};
    const fs::path root = std::move(*found);
    std::error_code error;
    log::write(log::Level::Debug, LOG_TARGET, "list_project_files",
               {{"project_id", std::string(project_id)},
                {"project_path", scrub_path(root)},
                {"exists", std::string(text_of(fs::exists(root, error)))}});

    std::vector<ProjectFile> files;
    (void)walk_directory(root, OnWalkError::Skip, [&](const WalkEntry& entry) -> Result<Descend> {
        const std::string_view file_name = entry.name();
        // Nothing inside a .studio folder is listed, so the walk need not go there.
        if (entry.type() == EntryType::Folder) {
            return file_name == paths::STUDIO_DIR_NAME ? Descend::No : Descend::Yes;
        }
        // Links and special files are left out.
        if (entry.type() != EntryType::Regular) return Descend::Yes;
        const bool valid_name = utf8::is_valid(file_name);
        if (valid_name && file_name.starts_with('.')) return Descend::Yes;

        auto info = entry.stat_following();
        if (!info) {
            log::write(log::Level::Warn, LOG_TARGET, "list_project_files: metadata read failed",
                       {{"path", scrub_path(entry.path())}, {"error", info.error().message()}});
        }
        files.push_back(ProjectFile{.path = utf8::to_lossy(entry.relative()),
                                    .name = valid_name ? std::string(file_name) : "unknown",
                                    .size = info ? static_cast<std::uint64_t>(info->st_size) : 0,
                                    .is_text = is_text_name(file_name)});
        return Descend::Yes;
    });

    std::ranges::sort(files, {}, &ProjectFile::path);
    log::write(log::Level::Debug, LOG_TARGET, "list_project_files: returning",
               {{"count", std::to_string(files.size())}});
    if (log::enabled(log::Level::Trace, LOG_TARGET)) {
        for (const ProjectFile& file : files) {
            log::write(log::Level::Trace, LOG_TARGET, "list_project_files: entry",
                       {{"path", file.path},
                        {"size", std::to_string(file.size)},
                        {"is_text", std::string(text_of(file.is_text))}});
        }
    }
    return files;
}

TextResult<ChatFileContent> read_file_content_for_chat(std::string_view file_path) {
    const fs::path path(file_path);
    // A relative path would be read against whatever the working folder is.
    if (!path.is_absolute()) {
        log::write(log::Level::Warn, LOG_TARGET, "read_file_content_for_chat: relative path",
                   {{"path", scrub_path(path)}});
        return std::unexpected(std::string("The file path must be absolute"));
    }
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    log::write(log::Level::Debug, LOG_TARGET, "read_file_content_for_chat",
               {{"path", scrub_path(path)}, {"exists", std::string(text_of(exists))}});
    if (!exists) {
        log::write(log::Level::Warn, LOG_TARGET, "read_file_content_for_chat: file does not exist",
                   {{"path", scrub_path(path)}});
        return std::unexpected(std::string("File does not exist"));
    }

    const auto refuse_content = [&](const std::string& reason) {
        log::write(log::Level::Warn, LOG_TARGET, "read_file_content_for_chat: content read failed",
                   {{"path", scrub_path(path)}, {"error", reason}});
        return std::unexpected(
            fmt::format("Failed to read file (may not be a text file): {}", reason));
    };

    // The credential stores live in the application directory; a chat
    // attachment must never carry them off, whatever link leads there.
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (error) return refuse_content(IoError::from_error_code(error).message());
    const fs::path app_dir = fs::weakly_canonical(paths::app_data_dir(), error);
    if (!error && is_within(resolved, app_dir)) {
        log::write(log::Level::Warn, LOG_TARGET, "read_file_content_for_chat: refused",
                   {{"path", scrub_path(path)}});
        return std::unexpected(
            std::string("Files in the application data directory cannot be attached"));
    }
    // Opening a FIFO would block and opening a device may act on it, so only
    // regular files are opened at all.
    if (S_ISDIR(info.st_mode)) return refuse_content(IoError::from_os(EISDIR).message());
    if (!S_ISREG(info.st_mode)) return refuse_content("not a regular file");
    // The chat attaches only a project's own documents; the links are resolved
    // already, so one leading out of the project is judged by where it leads.
    if (const auto reason = outside_project_reason(resolved)) {
        log::write(log::Level::Warn, LOG_TARGET, "read_file_content_for_chat: refused",
                   {{"path", scrub_path(path)}});
        return std::unexpected(std::string(*reason));
    }

    FileDescriptor file(::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (file.get() < 0) return refuse_content(IoError::from_errno().message());
    if (::fstat(file.get(), &info) != 0) {
        const std::string reason = IoError::from_errno().message();
        log::write(log::Level::Warn, LOG_TARGET, "read_file_content_for_chat: metadata read failed",
                   {{"path", scrub_path(path)}, {"error", reason}});
        return std::unexpected(fmt::format("Failed to read file metadata: {}", reason));
    }
    // The file may have been swapped since it was looked at.
    if (!S_ISREG(info.st_mode)) return refuse_content("not a regular file");
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > MAX_CHAT_FILE_BYTES) {
        return std::unexpected(
            fmt::format("File size ({} bytes) exceeds maximum allowed size (1MB)", size));
    }

    const std::string_view mime = mime_type_of(path.filename().native());
    auto content = read_text_fd(file.get());
    if (!content) return refuse_content(content.error().message());
    log::write(
        log::Level::Debug, LOG_TARGET, "read_file_content_for_chat: success",
        {{"content_len", std::to_string(content->size())}, {"file_size", std::to_string(size)}});
    return ChatFileContent{std::move(*content), std::string(mime), size};
}

}  // namespace tolvane::project::files
