#pragma once
// The one wrapper of minizip: a ZIP archive written into a descriptor that
// the caller opened and keeps. Every entry is deflated at the default level,
// carries the Unix mode 0644 of a regular file and the date 1980-01-01
// 00:00:00, has no ZIP64 field and no comment; there are no folder entries.
//
// Errors: every failure where the descriptor met an OS error is that IoError
// (a full disk, say). Otherwise starting the archive or an entry fails with
// InternalError "Zip error: {}" (minizip's code, named); writing an entry's
// bytes or closing it with IoError Other; finishing with InternalError "Zip
// finalize error: {}". The writer does not refuse a name it already holds:
// callers pass each name once. One thread at a time.

#include <memory>
#include <string_view>

#include "infra/io_error.hpp"
#include "infra/result.hpp"

namespace tolvane::export_ {

class ZipWriter {
public:
    // fd: open for writing, empty, positioned at its start; it
    // must stay open until finish() or the writer's end.
    static Result<ZipWriter> start(int fd);

    ZipWriter(ZipWriter&&) noexcept;
    ZipWriter& operator=(ZipWriter&&) = delete;
    // Unfinished: the archive is dropped; nothing more reaches the descriptor.
    ~ZipWriter();

    Result<void> add_entry(std::string_view name, std::string_view bytes);
    Result<void> finish();

    struct Stream;  // minizip's view of the descriptor

private:
    struct ZipCloser {
        void operator()(void* zip) const;
    };
    ZipWriter(std::unique_ptr<Stream> stream, void* zip);
    AppError write_failure() const;

    std::unique_ptr<Stream> m_stream;  // kept before m_zip: the archive writes through it
    std::unique_ptr<void, ZipCloser> m_zip;
};

}  // namespace tolvane::export_
