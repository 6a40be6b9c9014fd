#include "project/file_contents.hpp"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "infra/atomic_write.hpp"
#include "infra/file_bytes.hpp"
#include "infra/log.hpp"
#include "infra/paths.hpp"
#include "infra/special_file.hpp"
#include "infra/text_file.hpp"
#include "infra/utf8.hpp"
#include "infra/uuid.hpp"
#include "project/dirty_timestamps.hpp"
#include "project/document_watch.hpp"
#include "project/error_text.hpp"
#include "project/existing_project.hpp"
#include "project/sidecar_path.hpp"
#include "project/sidecar_reader.hpp"
#include "project/sidecar_source.hpp"
#include "project/word_count.hpp"
#include "project/writing_sessions.hpp"

namespace tolvane::project::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view LOG_TARGET = "studio_lib::project::files";

// UTF-16 without its byte-order mark: in text of Latin letters every other
// byte is NUL, the high half of each unit (after each letter little-endian,
// before it big-endian). Half of one side's bytes NUL and fewer of the other's
// tell it from a stray NUL and from a run of them.
bool nul_at_every_other_byte(std::string_view bytes) {
    const std::size_t units = bytes.size() / 2;
    std::size_t nuls[2] = {0, 0};
    for (std::size_t i = 0; i < units * 2; ++i) {
        if (bytes[i] == '\0') ++nuls[i % 2];
    }
    const auto half = [units](std::size_t count) { return count * 2 >= units; };
    return units > 0 && half(nuls[0]) != half(nuls[1]);
}

// What a text that is not UTF-8 most likely is: UTF-16 by its byte-order mark
// or its NULs, else an 8-bit encoding, where every byte reads as a character of
// Latin-1.
std::string_view likely_encoding(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) return "UTF-16";
    if (nul_at_every_other_byte(bytes)) return "UTF-16";
    return "Latin-1";
}

// How the record of a document in another encoding begins; its encoding follows.
constexpr std::string_view NOT_UTF8_RECORD_START = R"({"cause":"not_utf8","encoding":)";

Rejection not_utf8_document(std::string_view bytes) {
    Rejection failed("Failed to read file: stream did not contain valid UTF-8");
    failed.record = fmt::format(R"({}"{}"}})", NOT_UTF8_RECORD_START, likely_encoding(bytes));
    return failed;
}

// A document that could not be read; one that is not there says so in the
// record, so that a caller can tell it from one it could not read.
Rejection unreadable_document(const IoError& cause) {
    Rejection failed(fmt::format("Failed to read file: {}", cause.message()));
    if (cause.kind() == IoErrorKind::NotFound) {
        failed.record = std::string(Rejection::NO_SUCH_FILE_RECORD);
    }
    return failed;
}

TextResult<void> create_parent(const fs::path& target) {
    std::error_code error;
    fs::create_directories(target.parent_path(), error);
    if (error) {
        return std::unexpected(
            fmt::format("Failed to create parent directory: {}", io_text(error)));
    }
    return {};
}

// A named pipe, a socket or a device under a document's name is refused
// without waiting on it: opening a pipe waits for a writer, and the document's
// queued work would wait behind it. The caller's input named it, hence the kind.
Rejection not_regular_document(std::string_view lead, std::string_view file_path,
                               SpecialFile kind) {
    return Rejection(fmt::format("{}: {}", lead, not_regular_file_text(file_path, kind)),
                     ErrorKind::InvalidInput);
}

// A write looks before it replaces the entry.
std::optional<Rejection> special_document(std::string_view lead, const fs::path& full,
                                          std::string_view file_path) {
    const auto special = special_file_at(full);
    if (!special) return std::nullopt;
    return not_regular_document(lead, file_path, *special);
}

// A read judges what it opened, so an entry put there after any look counts too.
Rejection refused_read(const OpenRefusal& refusal, std::string_view file_path) {
    if (const auto* special = std::get_if<SpecialFile>(&refusal)) {
        return not_regular_document("Failed to read file", file_path, *special);
    }
    return unreadable_document(std::get<IoError>(refusal));
}

FileContentResponse answer(std::string content) {
    return FileContentResponse{.node_id = uuid_v4(), .content = std::move(content), .version = 1};
}

}  // namespace

KindedResult<fs::path> write_target(std::string_view project_id, std::string_view file_path) {
    auto base = existing_project_dir(project_id);
    if (!base) return std::unexpected(display_rejection(base.error()));
    const fs::path full = TRY(paths::resolve_project_path(*base, file_path));
    if (auto refused = special_document("Failed to write file", full, file_path)) {
        return std::unexpected(std::move(*refused));
    }
    std::error_code link_error;
    std::error_code base_error;
    if (!fs::is_symlink(full, link_error)) return full;
    const fs::path target = fs::weakly_canonical(full, link_error);
    const fs::path resolved_base = fs::weakly_canonical(*base, base_error);
    if (link_error || base_error) return full;
    TRY(paths::resolve_project_path(*base, target.lexically_relative(resolved_base).native()));
    return target;
}

KindedResult<DocumentText> read_document(std::string_view project_id, std::string_view file_path) {
    auto base = existing_project_dir(project_id);
    if (!base) return std::unexpected(unreadable_document(IoError::from_os(ENOENT)));
    fs::path full = TRY(paths::resolve_project_path(*base, file_path));
    auto file = open_for_reading(full);
    if (!file) return std::unexpected(refused_read(file.error(), file_path));
    auto text = read_fd_bytes(file->get());
    if (!text) return std::unexpected(unreadable_document(text.error()));
    // UTF-16 of Latin letters alone passes as UTF-8, each letter beside a NUL.
    if (!utf8::is_valid(*text) || nul_at_every_other_byte(*text)) {
        return std::unexpected(not_utf8_document(*text));
    }
    return DocumentText{.path = std::move(full), .text = std::move(*text)};
}

std::optional<std::string> not_utf8_encoding(const Rejection& failure) {
    if (!failure.record || !failure.record->starts_with(NOT_UTF8_RECORD_START)) return std::nullopt;
    const auto record = nlohmann::json::parse(*failure.record, nullptr, false);
    const auto encoding = record.is_object() ? record.find("encoding") : record.end();
    if (encoding == record.end() || !encoding->is_string()) return std::nullopt;
    return encoding->get<std::string>();
}

bool is_not_utf8(const Rejection& failure) {
    return not_utf8_encoding(failure).has_value();
}

KindedResult<FileContentResponse> get_file_content(std::string_view project_id,
                                                   std::string_view file_path) {
    return answer(TRY(read_document(project_id, file_path)).text);
}

KindedResult<FileContentResponse> update_file_content(std::string_view project_id,
                                                      std::string_view file_path,
                                                      std::string content) {
    const fs::path target = TRY(write_target(project_id, file_path));
    TRY(create_parent(target));
    note_document_writing(target, content);
    if (auto written = write_file_atomically(target, content); !written) {
        return std::unexpected(fmt::format("Failed to write file: {}", written.error().io_text()));
    }
    return answer(std::move(content));
}

KindedResult<void> save_markdown_and_sidecar(std::string_view project_id,
                                             std::string_view file_path,
                                             std::string_view json_content,
                                             std::string_view markdown_content,
                                             DirtyTimestamps* activity, RecordWords record_words,
                                             const Clock& clock) {
    const fs::path target = TRY(write_target(project_id, file_path));
    const fs::path sidecar = sidecar_json_path(project_id, file_path);
    // A sidecar that reads back as absent would drop the formatting while the save
    // reports success; neither file is written.
    if (auto reason = tiptap::absent_sidecar_reason(json_content)) {
        return std::unexpected(fmt::format("Invalid JSON content: {}", *reason));
    }

    std::int64_t old_words = 0;
    if (record_words == RecordWords::Yes) {
        if (auto previous = read_regular_text_file(target)) old_words = count_words(*previous);
    }

    TRY(create_parent(target));
    std::error_code error;
    fs::create_directories(sidecar.parent_path(), error);
    if (error) {
        return std::unexpected(
            fmt::format("Failed to create content JSON directory: {}", io_text(error)));
    }
    // Both files are staged before either is replaced, and the markdown's
    // replacement is taken back when the sidecar's fails, so a failed save
    // replaces neither. The markdown goes first: a save stopped between the two
    // renames leaves the new text beside a sidecar that records the old one,
    // which readers then rebuild from the new text.
    const tiptap::RecordedSidecar sidecar_text(json_content, markdown_content);
    auto staged_sidecar = StagedFile::stage(sidecar, sidecar_text.stretches());
    if (!staged_sidecar) {
        return std::unexpected(
            fmt::format("Failed to write JSON: {}", staged_sidecar.error().io_text()));
    }
    auto staged_markdown = StagedFile::stage(target, markdown_content);
    if (!staged_markdown) {
        return std::unexpected(
            fmt::format("Failed to write Markdown: {}", staged_markdown.error().io_text()));
    }
    note_document_writing(target, markdown_content);
    auto markdown_written = staged_markdown->commit_undoably(clock);
    if (!markdown_written) {
        return std::unexpected(
            fmt::format("Failed to write Markdown: {}", markdown_written.error().io_text()));
    }
    if (auto renamed = staged_sidecar->commit(clock); !renamed) {
        if (auto restored = markdown_written->restore(); !restored) {
            log::write(log::Level::Warn, LOG_TARGET,
                       "save_file: the markdown could not be put back after the JSON failed",
                       {{"error", restored.error().display()}});
        }
        return std::unexpected(fmt::format("Failed to write JSON: {}", renamed.error().io_text()));
    }

    if (record_words == RecordWords::Yes) {
        const std::int64_t new_words = count_words(markdown_content);
        if (new_words > old_words) {
            auto recorded =
                record_writing_session(project_id, file_path, new_words - old_words, clock);
            if (!recorded) {
                log::write(log::Level::Warn, LOG_TARGET,
                           "save_file: failed to record writing session",
                           {{"error", recorded.error().display()}});
            }
        }
    }
    if (activity) activity->mark_dirty(project_id);
    return {};
}

KindedResult<FileContentResponse> save_file_with_dual_format(
    std::string_view project_id, std::string_view file_path, std::string json_content,
    std::string markdown_content, DirtyTimestamps& activity, const Clock& clock) {
    TRY(save_markdown_and_sidecar(project_id, file_path, json_content, markdown_content, &activity,
                                  RecordWords::Yes, clock));
    return answer(std::move(markdown_content));
}

TextResult<void> delete_file_json(std::string_view project_id, std::string_view file_path) {
    // An id that names no project has no sidecars to delete.
    if (!existing_project_dir(project_id)) return {};
    const fs::path sidecar = sidecar_json_path(project_id, file_path);
    std::error_code error;
    if (!fs::exists(sidecar, error)) return {};
    fs::remove(sidecar, error);
    if (error) return std::unexpected(fmt::format("Failed to delete JSON: {}", io_text(error)));
    return {};
}

}  // namespace tolvane::project::files
