/*
 * Reads a WAV file's format fields and finds its data chunk through small positioned reads,
 * without loading the audio. Both public readers open the file for themselves and share
 * find_chunk, which walks chunk headers until the wanted one. Failed reads are told apart by
 * errno: a short file sets it to 0, and read_failure turns that into an unexpected end of file.
 */
#include "audio/wav_header.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <span>
#include <string_view>

#include <fmt/format.h>

#include "infra/file_descriptor.hpp"
#include "wav/riff_chunks.hpp"
#include "wav/riff_fields.hpp"
#include "wav/wav_format.hpp"

namespace tolvane::audio {
namespace {

// Owns the descriptor for the length of one call. Reads name their own offset and leave the file
// position alone, so they can come in any order.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

    bool is_open() const { return m_fd.is_open(); }

    // Fills `buffer` from `offset`; false with errno 0 when the file ends first.
    bool read_at(std::uint64_t offset, std::span<unsigned char> buffer) const {
        std::size_t done = 0;
        // pread may return fewer bytes than asked, so it repeats from where it stopped until the
        // buffer is full.
        while (done < buffer.size()) {
            const ssize_t got = ::pread(m_fd.get(), buffer.data() + done, buffer.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                // pread does not set errno at the end of the file, so an old value would pass for
                // an error.
                if (got == 0) errno = 0;
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    infra::FileDescriptor m_fd;
};

// Must be called straight after a failed read_at, before another call can change errno.
AppError read_failure() {
    if (errno != 0) return AppError::io_from_errno();
    return IoError::custom(IoErrorKind::UnexpectedEof, "failed to fill whole buffer");
}

using wav::riff_chunk_at;
using wav::riff_tag_is;
using wav::RiffChunk;
using wav::WAV_EXTENSIBLE_TAG_BYTES;
using wav::WAV_FORMAT_BYTES;
using wav::WAV_FORMAT_EXTENSIBLE;
using wav::WAV_FORMAT_IEEE_FLOAT;

// Walks the chunks from offset 12 to the first one named `tag`; where its
// body starts and its declared size. The chunks ending first is InvalidInput.
Result<WavDataChunk> find_chunk(const ReadOnlyFile& file, const std::filesystem::path& path,
                                std::string_view tag) {
    // Skips RIFF, the size and WAVE. A 16-byte fmt chunk at 12 has its body at 20, and the next
    // header is read at 36.
    std::uint64_t offset = 12;
    for (;;) {
        std::array<unsigned char, 8> header{};
        if (!file.read_at(offset, header)) {
            // Drops the padding for the message: "fmt " becomes fmt, while data has no space and
            // stays whole.
            const std::string_view name = tag.substr(0, tag.find(' '));
            return std::unexpected(AppError::invalid_input(
                fmt::format("Could not find {} chunk in WAV file: {}", name, path.string())));
        }
        const RiffChunk chunk = riff_chunk_at(header, offset);
        if (chunk.id == tag) return WavDataChunk{.offset = chunk.body, .declared_size = chunk.size};
        offset = chunk.next();
    }
}

}  // namespace

Result<WavHeader> read_wav_header(const std::filesystem::path& path) {
    const ReadOnlyFile file(path);
    if (!file.is_open()) return std::unexpected(AppError::io_from_errno());
    std::array<unsigned char, 12> riff{};
    if (!file.read_at(0, riff)) return std::unexpected(read_failure());
    if (!riff_tag_is(riff, 0, "RIFF") || !riff_tag_is(riff, 8, "WAVE")) {
        return std::unexpected(
            AppError::invalid_input(fmt::format("Not a valid WAV file: {}", path.string())));
    }
    const WavDataChunk fmt_chunk = TRY(find_chunk(file, path, "fmt "));
    // The plain fields are read whatever size the chunk declares.
    std::array<unsigned char, WAV_EXTENSIBLE_TAG_BYTES> body{};
    const auto plain = std::span(body).first<WAV_FORMAT_BYTES>();
    if (!file.read_at(fmt_chunk.offset, plain)) return std::unexpected(read_failure());
    const wav::WavFormat format = wav::read_wav_format(plain);
    WavHeader header{.sample_rate = format.sample_rate,
                     .channels = format.channels,
                     .bits_per_sample = format.bits,
                     .format_tag = format.tag};
    // A shorter extensible chunk names no sub-format; it stays 0.
    if (header.format_tag == WAV_FORMAT_EXTENSIBLE && fmt_chunk.declared_size >= body.size() &&
        file.read_at(fmt_chunk.offset, body)) {
        header.sub_format_tag = wav::read_wav_sub_format_tag(body);
    }
    return header;
}

// An extensible header whose sub-format stayed 0 counts as not float.
bool has_float_samples(const WavHeader& header) {
    return header.format_tag == WAV_FORMAT_IEEE_FLOAT ||
           (header.format_tag == WAV_FORMAT_EXTENSIBLE &&
            header.sub_format_tag == WAV_FORMAT_IEEE_FLOAT);
}

// Does not check the RIFF and WAVE tags, which read_wav_header does. The declared size is returned
// as written and not compared with the file's length.
Result<WavDataChunk> find_wav_data_chunk(const std::filesystem::path& path) {
    const ReadOnlyFile file(path);
    if (!file.is_open()) return std::unexpected(AppError::io_from_errno());
    return find_chunk(file, path, "data");
}

}  // namespace tolvane::audio
