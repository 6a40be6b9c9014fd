/*
 * Builds the user's answer to a failed export from the error's general sentence and, where one is
 * known, a second sentence naming the cause. The original error goes along with the finished text
 * into the rejection.
 */
#include "export/failure_answer.hpp"

#include <optional>
#include <string_view>

namespace tolvane::export_ {
namespace {

std::optional<std::string_view> io_cause(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::StorageFull:
        case IoErrorKind::FilesystemQuotaExceeded:
            return "The disk is full.";
        case IoErrorKind::PermissionDenied:
            return "Permission to use that file or folder was denied.";
        case IoErrorKind::NotFound:
            return "No such file or folder.";
        case IoErrorKind::NotADirectory:
            return "A file stands where a folder is needed.";
        default:
            return std::nullopt;
    }
}

std::optional<std::string_view> cause(const AppError& error) {
    // An I/O error is judged by its own kind alone: a missing file reads "No such file or
    // folder.", not as a missing project, and an unlisted kind adds no cause.
    if (const IoError* io = error.io_error()) return io_cause(io->kind());
    if (error.kind() == AppErrorKind::NotFound) return "This project no longer exists.";
    return std::nullopt;
}

}  // namespace

Rejection failure_answer(const AppError& error) {
    const std::optional<std::string_view> named = cause(error);
    std::string answer = app_error_to_ipc(error);
    if (named) {
        answer += ' ';
        answer += *named;
    }
    return Rejection::app_failure(std::move(answer), error);
}

}  // namespace tolvane::export_
