#include "audio/wav_header.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <span>

#include <fmt/format.h>

#include "infra/file_descriptor.hpp"
#include "local_tts/riff_fields.hpp"

namespace tolvane::audio {
namespace {

class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

    bool is_open() const { return m_fd.is_open(); }

    // Fills `buffer` from `offset`; false with errno 0 when the file ends first.
    bool read_at(std::uint64_t offset, std::span<unsigned char> buffer) const {
        std::size_t done = 0;
        while (done < buffer.size()) {
            const ssize_t got = ::pread(m_fd.get(), buffer.data() + done, buffer.size() - done,
                                        static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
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

AppError read_failure() {
    if (errno != 0) return AppError::io_from_errno();
    return IoError::custom(IoErrorKind::UnexpectedEof, "failed to fill whole buffer");
}

using local_tts::riff_tag_is;
using local_tts::riff_u16;
using local_tts::riff_u32;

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
    std::uint64_t offset = 12;
    for (;;) {
        std::array<unsigned char, 8> chunk{};
        if (!file.read_at(offset, chunk)) {
            return std::unexpected(AppError::invalid_input(
                fmt::format("Could not find fmt chunk in WAV file: {}", path.string())));
        }
        const std::uint32_t size = riff_u32(chunk, 4);
        if (riff_tag_is(chunk, 0, "fmt ")) {
            std::array<unsigned char, 16> body{};
            if (!file.read_at(offset + 8, body)) return std::unexpected(read_failure());
            return WavHeader{.sample_rate = riff_u32(body, 4),
                             .channels = riff_u16(body, 2),
                             .bits_per_sample = riff_u16(body, 14)};
        }
        offset += 8 + static_cast<std::uint64_t>(size) + (size % 2);
    }
}

}  // namespace tolvane::audio
