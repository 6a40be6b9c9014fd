#pragma once
// The streaming half shared by every model download: GET a presigned URL
// without credentials and write its body, piece by piece as it arrives, to a
// temporary file, then make it the destination in one rename. Memory stays at
// about one piece whatever the file's size.
//
// The temporary file is created only after a 2xx head (with the permission
// bits 0666 less the umask, truncating an earlier run's leftover, never
// through a link). Before the rename the received length must equal the
// head's Content-Length when there is one, the bytes must have the expected
// SHA-256 when one is given, and the file is flushed to disk, so the
// destination only ever holds a complete, durable file. On any failure the
// destination is as it was and the temporary file is removed: a partial file
// is of no use, since the next attempt starts over.
//
// Errors are a ReceiveFailure naming the step and carrying the HTTP client's
// or the operating system's text (for Length and Checksum a text of its own:
// "received {} of {} bytes", "SHA-256 {} does not match the expected {}");
// a step the operating system refused also carries its error, by which a
// full disk is told.
// Threads: any but the main thread; blocks for the whole exchange.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>

#include "infra/http/http_client.hpp"

namespace tolvane::model_download {

enum class ReceiveStep {
    Request,    // no answer
    Status,     // answered outside 200 to 299; `status` holds it, the body was not read
    Create,     // the temporary file could not be created
    Chunk,      // a piece of the body failed to arrive (a stall included)
    Write,      // a piece could not be written
    Length,     // fewer or more bytes than the Content-Length
    Checksum,   // the bytes do not have the expected SHA-256
    Flush,      // flushing or closing the temporary file failed
    Rename,     // the temporary file could not become the destination
    Abandoned,  // the stop request was seen
};

struct ReceiveFailure {
    ReceiveStep step = ReceiveStep::Request;
    std::string text;
    int status = 0;
    std::uint64_t received = 0;
    // What the operating system answered the Create, Write, Flush or Rename
    // step (ENOSPC for a full disk, say); empty for the other steps and for a
    // write that accepted no bytes.
    std::error_code os_error;
};

struct ReceivePlan {
    std::string url;
    // Lowercase or uppercase hex; none: the content is not checked.
    std::optional<std::string> sha256;
    std::filesystem::path temporary;
    std::filesystem::path destination;
    std::chrono::seconds stall_timeout{60};
    std::stop_token stop;
};

struct ReceiveHooks {
    // After a 2xx head, before the temporary file is created; `total` is the
    // Content-Length, 0 when there is none.
    std::function<void(std::uint64_t total)> on_started;
    // After each piece has been written.
    std::function<void(std::uint64_t downloaded, std::uint64_t total)> on_written;
};

// The number of bytes now at the destination.
std::expected<std::uint64_t, ReceiveFailure> receive_to_file(const ReceivePlan& plan,
                                                             const ReceiveHooks& hooks);

}  // namespace tolvane::model_download
