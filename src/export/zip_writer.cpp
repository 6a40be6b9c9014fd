/*
 * Routes minizip's file calls to a caller's descriptor through a table of callbacks that share one
 * heap-allocated Stream. start() registers the callbacks, add_entry() deflates one entry at a
 * time, and finish() writes the central directory that completes the archive. The callbacks can
 * return only coarse results to minizip, so they record errno in the Stream, and the failure
 * helpers look there before they fall back to minizip's code. A writer destroyed before finish()
 * blocks further writes first, then lets minizip free its state.
 */
#include "export/zip_writer.hpp"

#include <minizip/zip.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include <fmt/format.h>

namespace tolvane::export_ {

// The descriptor behind minizip's file functions, and the first OS error met.
struct ZipWriter::Stream {
    int fd = -1;
    // 0 while no call has failed; nothing here sets it back to 0.
    int os_error = 0;
    // Set by ~ZipWriter; from then on write_stream takes no bytes.
    bool dropped = false;
};

namespace {

using Stream = ZipWriter::Stream;

Stream& stream_of(voidpf stream) {
    return *static_cast<Stream*>(stream);
}

// minizip opens its "file" by name; the name handed over is the Stream itself.
voidpf open_stream(voidpf, const void* stream, int) {
    // minizip passes this pointer back as `raw` to the other callbacks.
    return const_cast<void*>(stream);
}

uLong read_stream(voidpf, voidpf raw, void* buffer, uLong size) {
    Stream& stream = stream_of(raw);
    for (;;) {
        const ssize_t got = ::read(stream.fd, buffer, size);
        if (got >= 0) return static_cast<uLong>(got);
        if (errno == EINTR) continue;
        stream.os_error = errno;
        // End of file returns 0 as well; only os_error tells the two apart.
        return 0;
    }
}

uLong write_stream(voidpf, voidpf raw, const void* buffer, uLong size) {
    Stream& stream = stream_of(raw);
    if (stream.dropped) return 0;
    const char* bytes = static_cast<const char*>(buffer);
    uLong done = 0;
    while (done < size) {
        // write() may take fewer bytes than asked: if it takes 60 of 100, the next round offers
        // the 40 from bytes + 60.
        const ssize_t wrote = ::write(stream.fd, bytes + done, size - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            stream.os_error = errno;
            break;
        }
        done += static_cast<uLong>(wrote);
    }
    // After an error this is less than size, which minizip treats as a failed write.
    return done;
}

ZPOS64_T tell_stream(voidpf, voidpf raw) {
    Stream& stream = stream_of(raw);
    const off_t at = ::lseek(stream.fd, 0, SEEK_CUR);
    if (at < 0) {
        stream.os_error = errno;
        return static_cast<ZPOS64_T>(-1);
    }
    return static_cast<ZPOS64_T>(at);
}

// minizip goes back to an entry's local header to fill in its CRC and sizes once the data is
// written, so the descriptor must be seekable; a pipe fails here.
long seek_stream(voidpf, voidpf raw, ZPOS64_T offset, int origin) {
    Stream& stream = stream_of(raw);
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    if (::lseek(stream.fd, static_cast<off_t>(offset), whence) < 0) {
        stream.os_error = errno;
        return -1;
    }
    return 0;
}

// The descriptor belongs to the caller.
int close_stream(voidpf, voidpf) {
    return 0;
}

int stream_error(voidpf, voidpf raw) {
    return stream_of(raw).os_error;
}

std::string code_text(int code) {
    switch (code) {
        case ZIP_ERRNO:
            return "the archive file could not be written";
        case ZIP_PARAMERROR:
            return "invalid parameter";
        case ZIP_BADZIPFILE:
            return "bad zip file";
        case ZIP_INTERNALERROR:
            return "internal error of the zip writer";
        default:
            return fmt::format("zip writer error {}", code);
    }
}

// The descriptor's own error where it met one, so that a full disk reads as
// a full disk; else minizip's code under `prefix`.
AppError zip_failure(const Stream& stream, std::string_view prefix, int code) {
    if (stream.os_error != 0) return IoError::from_os(stream.os_error);
    return AppError::internal(std::string(prefix) + code_text(code));
}

// Mode 0644 of a regular file in the high half, made on Unix (3), version 2.0.
constexpr uLong REGULAR_FILE_0644 = 0100644uL << 16;
// Comes to 0x0314: the host system in the high byte, ten times the version in the low one. Readers
// take the high half of external_fa as a Unix mode because the host is Unix.
constexpr uLong MADE_ON_UNIX = (3uL << 8) | 20;
// 1980-01-01 00:00:00 as an MS-DOS date and time: day 1 of month 1 of year 0.
constexpr uLong DOS_EPOCH = (1uL << 21) | (1uL << 16);

}  // namespace

// Runs only for an unfinished archive, after ~ZipWriter has set `dropped`. zipClose is still
// needed to free minizip's state, and its result is ignored since its writes are refused.
void ZipWriter::ZipCloser::operator()(void* zip) const {
    zipClose(static_cast<zipFile>(zip), nullptr);
}

ZipWriter::ZipWriter(std::unique_ptr<Stream> stream, void* zip)
    : m_stream(std::move(stream)), m_zip(zip) {}

// Defaulted here because Stream is incomplete in the header. The Stream keeps its heap address
// through a move, so the pointer minizip holds stays valid.
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;

ZipWriter::~ZipWriter() {
    // m_zip is null after finish() and in a moved-from writer, whose m_stream is null too and must
    // not be dereferenced.
    if (m_zip) m_stream->dropped = true;
}

Result<ZipWriter> ZipWriter::start(int fd) {
    auto stream = std::make_unique<Stream>();
    stream->fd = fd;
    zlib_filefunc64_def functions{};
    functions.zopen64_file = open_stream;
    functions.zread_file = read_stream;
    functions.zwrite_file = write_stream;
    functions.ztell64_file = tell_stream;
    functions.zseek64_file = seek_stream;
    functions.zclose_file = close_stream;
    functions.zerror_file = stream_error;
    // minizip copies the function table, so a local will do; the Stream it keeps by pointer, hence
    // the heap.
    zipFile zip = zipOpen2_64(stream.get(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip == nullptr) return std::unexpected(zip_failure(*stream, "Zip error: ", ZIP_ERRNO));
    return ZipWriter(std::move(stream), zip);
}

Result<void> ZipWriter::add_entry(std::string_view name, std::string_view bytes) {
    zipFile zip = static_cast<zipFile>(m_zip.get());
    // minizip needs a terminated C string, which a string_view does not promise.
    const std::string entry_name(name);
    zip_fileinfo info{};
    info.dosDate = DOS_EPOCH;
    info.external_fa = REGULAR_FILE_0644;
    // The negative window bits ask for raw deflate data without a zlib header, as ZIP entries hold
    // it.
    const int opened =
        zipOpenNewFileInZip4_64(zip, entry_name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, MADE_ON_UNIX, 0, 0);
    if (opened != ZIP_OK) return std::unexpected(zip_failure(*m_stream, "Zip error: ", opened));
    // minizip takes at most an unsigned int of bytes per call.
    constexpr std::size_t CHUNK = 1u << 30;
    // 2.5 GiB goes in as pieces of 1, 1 and 0.5 GiB; empty bytes skip the loop and still give an
    // entry of length zero.
    for (std::size_t at = 0; at < bytes.size(); at += CHUNK) {
        const std::string_view piece = bytes.substr(at, CHUNK);
        if (zipWriteInFileInZip(zip, piece.data(), static_cast<unsigned>(piece.size())) != ZIP_OK) {
            return std::unexpected(write_failure());
        }
    }
    if (zipCloseFileInZip(zip) != ZIP_OK) return std::unexpected(write_failure());
    return {};
}

Result<void> ZipWriter::finish() {
    // zipClose frees the archive even when it fails, so release() gives up ownership first and the
    // closer cannot free it again. No entry can be added afterwards.
    const int closed = zipClose(static_cast<zipFile>(m_zip.release()), nullptr);
    if (closed != ZIP_OK)
        return std::unexpected(zip_failure(*m_stream, "Zip finalize error: ", closed));
    return {};
}

AppError ZipWriter::write_failure() const {
    if (m_stream->os_error != 0) return IoError::from_os(m_stream->os_error);
    return IoError::custom(IoErrorKind::Other, "the zip entry could not be written");
}

}  // namespace tolvane::export_
