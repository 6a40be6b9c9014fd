#include "documents/pdf/pdf_import.hpp"

#include <sys/stat.h>

#include <fmt/format.h>

#include <cerrno>
#include <filesystem>

#include "documents/pdf/normalize_markdown.hpp"
#include "documents/pdf/pdf_markdown.hpp"
#include "documents/pdf/pdf_text_extraction.hpp"
#include "documents/pdf/pdf_text_repair.hpp"
#include "infra/ascii.hpp"
#include "infra/atomic_write.hpp"
#include "infra/file_bytes.hpp"
#include "infra/paths.hpp"
#include "infra/runtime.hpp"
#include "project/document_order.hpp"
#include "project/existing_project.hpp"

namespace tolvane::documents {

namespace {

namespace fs = std::filesystem;

constexpr int MAX_NAME_CANDIDATES = 1000;

// The part after the last "." of the file name; a name whose only dot leads has none.
bool has_pdf_extension(const fs::path& source) {
    const std::string name = source.filename().native();
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    return ascii_lower(std::string_view(name).substr(dot + 1)) == "pdf";
}

// A refusal of what the writer chose: the file, or the document's name.
std::unexpected<Rejection> refused(std::string text) {
    return std::unexpected(Rejection(std::move(text), ErrorKind::InvalidInput));
}

std::unexpected<Rejection> too_large() {
    return refused(fmt::format("PDF file is too large to import (limit {} MiB)",
                               MAX_PDF_IMPORT_BYTES / (1024ULL * 1024)));
}

KindedResult<std::string> read_pdf(const fs::path& source) {
    auto bytes = read_file_bytes(source, MAX_PDF_IMPORT_BYTES);
    if (bytes) return std::move(*bytes);
    if (bytes.error().kind() == IoErrorKind::FileTooLarge) return too_large();
    return std::unexpected(
        Rejection(fmt::format("Failed to extract text from PDF: {}", bytes.error().message()),
                  ErrorKind::Io));
}

// The write's failure with its kind, and the full disk's record when one caused it.
std::unexpected<Rejection> write_failure(const AppError& error) {
    Rejection failed = display_rejection(error);
    failed.message = "Failed to write markdown file: " + error.io_text();
    return std::unexpected(std::move(failed));
}

bool entry_exists(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The document's first candidate name: the destination with ".md" unless it ends so.
std::string document_name(std::string_view destination_name) {
    std::string name(destination_name);
    if (!ascii_lower(name).ends_with(".md")) name += ".md";
    return name;
}

KindedResult<std::string> write_new_document(std::string_view project_id,
                                             std::string_view destination_name,
                                             std::string_view markdown) {
    const std::string name = document_name(destination_name);
    std::string_view stem = name;
    while (stem.ends_with(".md")) stem.remove_suffix(3);

    // An id that names no project is a missing project: its folder is never joined.
    auto found = project::existing_project_dir(project_id);
    if (!found) return write_failure(IoError::from_os(ENOENT));
    const fs::path base = std::move(*found);
    for (int n = 0; n < MAX_NAME_CANDIDATES; ++n) {
        const std::string candidate = n == 0 ? name : fmt::format("{}-{}.md", stem, n);
        auto resolved = paths::resolve_project_path(base, candidate);
        if (!resolved) return refused(std::move(resolved).error());
        const fs::path& path = *resolved;
        if (entry_exists(path)) continue;
        auto written = write_file_atomically(path, markdown, IfExists::Refuse);
        if (written) return candidate;
        // Another writer took the name since the check: try the next one.
        const IoError* error = written.error().io_error();
        if (error && error->kind() == IoErrorKind::AlreadyExists) continue;
        return write_failure(written.error());
    }
    return refused("Too many filename conflicts");
}

}  // namespace

std::string markdown_from_pdf_text(std::string_view text) {
    std::string repaired = repair_misdecoded_text(text);
    repaired = undo_backslash_escapes(repaired);
    repaired = insert_missing_spaces(repaired);
    repaired = normalize_typography(repaired);
    std::string markdown = pdf_text_to_markdown(repaired);
    auto normalized = normalize_markdown(markdown);
    return normalized ? std::move(*normalized) : markdown;
}

KindedResult<std::string> import_pdf(std::string_view project_id, std::string_view source_path,
                                     std::string_view destination_name) {
    const fs::path source{std::string(source_path)};
    // The picker gives an absolute path; a relative one would be read against
    // whatever the working folder happens to be.
    if (!source.is_absolute())
        return refused(fmt::format("Source path must be absolute: {}", source_path));
    struct stat info {};
    if (::stat(source.c_str(), &info) != 0) {
        return std::unexpected(
            Rejection(fmt::format("Source PDF file does not exist at path: {}", source_path),
                      ErrorKind::NotFound));
    }
    if (!S_ISREG(info.st_mode)) return refused("Source path is not a file");
    if (!has_pdf_extension(source)) return refused("File must be a PDF (.pdf extension)");
    if (static_cast<std::uint64_t>(info.st_size) > MAX_PDF_IMPORT_BYTES) return too_large();

    std::string bytes = TRY(read_pdf(source));
    auto text = extract_pdf_text(std::move(bytes));
    if (!text) return refused(fmt::format("Failed to extract text from PDF: {}", text.error()));
    return write_new_document(project_id, destination_name, markdown_from_pdf_text(*text));
}

command::Deferred<KindedResult<std::string>> import_pdf_to_markdown(
    std::string_view project_id, std::string_view source_path, std::string_view destination_name,
    Runtime& runtime) {
    // In the order of the document it is named for, so that a delete of the
    // project sent before it never takes the new document.
    return command::Deferred<KindedResult<std::string>>::after(
        project::document_queues().post(
            project::document_key(project_id, document_name(destination_name)),
            runtime.blocking_executor(),
            [project = std::string(project_id), source = std::string(source_path),
             destination = std::string(destination_name)] {
                return import_pdf(project, source, destination);
            }),
        [](Result<KindedResult<std::string>> imported) -> KindedResult<std::string> {
            if (!imported) {
                return std::unexpected(
                    Rejection("PDF import did not finish: " + imported.error().display(),
                              ErrorKind::Internal));
            }
            return std::move(*imported);
        });
}

}  // namespace tolvane::documents
