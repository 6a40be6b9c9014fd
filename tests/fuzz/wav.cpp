// WAV files from outside (recordings the user picks, files left in a
// project): every reader of their RIFF chunks, those of bytes in memory and
// those that read a file, which get the input as a file of their own.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "audio/wav_duration.hpp"
#include "audio/wav_header.hpp"
#include "audio/wav_peaks.hpp"
#include "local_tts/reference_wav.hpp"
#include "wav/wav_layout.hpp"

namespace {

// The one file the file readers read, rewritten for each input: a file in
// memory, since a file system's calls would take most of each run.
class InputFile {
public:
    InputFile() : m_fd(::memfd_create("fuzz-wav", MFD_CLOEXEC)) {
        if (m_fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~InputFile() { ::close(m_fd); }

    const std::filesystem::path& hold(std::string_view bytes) {
        if (::ftruncate(m_fd, 0) != 0 ||
            ::pwrite(m_fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
            std::perror("writing the input file");
            std::abort();
        }
        return m_path;
    }

private:
    int m_fd;
    std::filesystem::path m_path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolvane;
    static InputFile file;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    (void)audio::wav_duration_secs(std::span<const unsigned char>(data, size));
    for (const std::uint32_t buckets : {0u, 7u, audio::MAX_PEAK_BUCKETS}) {
        (void)audio::summarize_wav(bytes, buckets);
    }
    if (const auto layout = wav::read_wav_layout(bytes)) {
        (void)wav::wav_duration_seconds(*layout);
    }

    const std::filesystem::path& path = file.hold(bytes);
    (void)audio::read_wav_header(path);
    (void)audio::find_wav_data_chunk(path);
    (void)local_tts::load_wav_mono_24k(path);
    return 0;
}
