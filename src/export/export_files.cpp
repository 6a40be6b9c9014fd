#include "export/export_files.hpp"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "export/export_paths.hpp"
#include "export/zip_writer.hpp"
#include "infra/atomic_write.hpp"
#include "infra/file_bytes.hpp"

namespace tolvane::export_ {
namespace {

namespace fs = std::filesystem;

// A zip without ZIP64 holds entries below 4 GiB only.
constexpr std::size_t LARGEST_ENTRY = 0xFFFFFFFEu;

bool has_document_extension(const fs::path& path) {
    const fs::path extension = path.extension();
    return extension == ".md" || extension == ".txt" || extension == ".fountain";
}

// The requested paths in order, each once: the writer would take a second
// entry of one name without complaint and make an archive that unpacks badly.
std::vector<std::string_view> distinct_paths(const std::vector<std::string>& paths) {
    std::vector<std::string_view> distinct;
    std::unordered_set<std::string_view> seen;
    for (const std::string& path : paths) {
        if (seen.insert(path).second) distinct.push_back(path);
    }
    return distinct;
}

// A regular file (links followed) with a document extension, inside the project.
std::optional<fs::path> packable_file(const fs::path& project, std::string_view relative) {
    auto joined = guarded_project_file(project, relative);
    if (!joined || !has_document_extension(*joined)) return std::nullopt;
    std::error_code error;
    if (!fs::is_regular_file(fs::status(*joined, error)) || error) return std::nullopt;
    return joined;
}

// Writes the archive into fd and counts the entries.
Result<std::uint64_t> pack_files(int fd, const fs::path& project,
                                 const std::vector<std::string_view>& requested) {
    ZipWriter zip = TRY(ZipWriter::start(fd));
    std::uint64_t count = 0;
    for (std::string_view relative : requested) {
        const auto file = packable_file(project, relative);
        if (!file) continue;
        const std::string bytes = TRY(read_regular_file_bytes(*file, LARGEST_ENTRY));
        TRY(zip.add_entry(relative, bytes));
        ++count;
    }
    TRY(zip.finish());
    return count;
}

}  // namespace

Result<ExportFilesResult> export_files(const ExportFilesInput& input) {
    const fs::path project = TRY(exported_project_folder(input.project_id));
    if (input.file_paths.empty()) {
        return std::unexpected(AppError::invalid_input("No files selected for export"));
    }
    const fs::path output(input.output_path);
    TRY(create_output_folder(output));

    const std::vector<std::string_view> requested = distinct_paths(input.file_paths);
    std::uint64_t file_count = 0;
    const auto fill = [&](int fd) -> Result<void> {
        file_count = TRY(pack_files(fd, project, requested));
        return {};
    };
    TRY(write_file_atomically_from(output, fill));

    struct stat written {};
    if (::stat(output.c_str(), &written) != 0) return std::unexpected(AppError::io_from_errno());
    return ExportFilesResult{.output_path = input.output_path,
                             .file_count = file_count,
                             .file_size = static_cast<std::int64_t>(written.st_size)};
}

}  // namespace tolvane::export_
