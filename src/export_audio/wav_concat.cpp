/*
 * Joins WAV files and stretches of silence into one PCM WAV, in two passes. The first takes the
 * format of the first usable file as the reference, checks the files against it and lays out a
 * plan of byte ranges, start offsets and the total size. The second writes a header stating that
 * total and then carries out the plan in order, inside an atomic write. Since the header goes out
 * before the samples, each entry has to yield exactly its planned length.
 */
#include "export_audio/wav_concat.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "audio/wav_header.hpp"
#include "infra/atomic_write.hpp"
#include "infra/file_descriptor.hpp"
#include "infra/overloaded.hpp"
#include "wav/wav_pcm_header.hpp"

namespace tolvane::export_::audio {
namespace {

namespace fs = std::filesystem;
using tolvane::audio::find_wav_data_chunk;
using tolvane::audio::has_float_samples;
using tolvane::audio::read_wav_header;
using tolvane::audio::WavHeader;

constexpr std::size_t COPY_BUFFER_BYTES = 65536;
// The RIFF size field states the sample bytes plus the 36 header bytes after it.
constexpr std::uint64_t LARGEST_TOTAL = std::numeric_limits<std::uint32_t>::max() - 36;

// Where the samples of one input lie. The length is what the file declares, which may be more than
// it holds.
struct DataSpan {
    fs::path path;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;
};

struct SilenceRun {
    std::uint64_t bytes = 0;
};

using PlanEntry = std::variant<DataSpan, SilenceRun>;

// `starts` has one element per input segment, also for one that is left out; `entries` has only
// what gets written, so the two must not be indexed alike. `total` is the sum of the entries'
// lengths.
struct Plan {
    std::vector<PlanEntry> entries;
    std::vector<SegmentStart> starts;
    std::uint64_t total = 0;
};

bool is_corrupt(const WavHeader& header) {
    return header.sample_rate == 0 || header.channels == 0 || header.bits_per_sample == 0;
}

bool same_format(const WavHeader& a, const WavHeader& b) {
    return a.sample_rate == b.sample_rate && a.channels == b.channels &&
           a.bits_per_sample == b.bits_per_sample;
}

// 16-bit stereo gives 2 * 16 / 8 = 4 bytes. The division drops fractions, so one 4-bit channel
// gives 0, which concat_wav_segments refuses before anything divides by it.
std::uint64_t frame_size(const WavHeader& format) {
    return std::uint64_t{format.channels} * format.bits_per_sample / 8;
}

// Computed in double, so large header values cannot overflow. 44.1 kHz mono 16-bit gives 88200
// bytes per second.
double byte_rate(const WavHeader& format) {
    return static_cast<double>(format.channels) * format.bits_per_sample * format.sample_rate / 8;
}

// A sum that wrapped round could look small and slip under the size limit; one that sticks at the
// maximum is sure to exceed it.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b
               ? std::numeric_limits<std::uint64_t>::max()
               : a + b;
}

// Whole frames of silence; a negative or not-a-number length gives none.
std::uint64_t silence_bytes(double secs, const WavHeader& format) {
    const double product = secs * byte_rate(format);
    std::uint64_t bytes = 0;
    // The limit is 2^64, from which the cast below would be undefined. Not-a-number fails both
    // comparisons and leaves 0.
    if (product >= 18446744073709551616.0) {
        bytes = std::numeric_limits<std::uint64_t>::max();
    } else if (product > 0) {
        bytes = static_cast<std::uint64_t>(product);
    }
    // A partial frame would shift the channels and bytes of everything after it. 0.0001 s of 44.1
    // kHz stereo 16-bit is 17.64 bytes, cut to 17 and then to 16, which is four frames.
    return bytes - bytes % frame_size(format);
}

// The first usable input, whose format every other one must share.
struct Reference {
    WavHeader format;
    fs::path path;
};

Result<Reference> find_reference(std::span<const WavSegment> segments) {
    std::vector<std::string> corrupt;
    for (const WavSegment& segment : segments) {
        const auto* wav = std::get_if<WavFileSegment>(&segment);
        if (wav == nullptr) continue;
        // A header that cannot be read ends the whole export, unlike one that reads but has a zero
        // field, which is merely passed over.
        const WavHeader header = TRY(read_wav_header(wav->path));
        if (!is_corrupt(header)) return Reference{.format = header, .path = wav->path};
        corrupt.push_back(wav->path.string());
    }
    // Tells files that were all unusable from a list with no files in it, since the two need
    // different messages.
    if (!corrupt.empty()) {
        return std::unexpected(
            AppError::invalid_input(fmt::format("All WAV segments have corrupt headers "
                                                "(0Hz/0ch/0bit): {}",
                                                fmt::join(corrupt, ", "))));
    }
    return std::unexpected(AppError::invalid_input("No audio tracks to export"));
}

// The data span of one input, or nothing for a corrupt one that is left out.
Result<std::optional<DataSpan>> plan_wav(const fs::path& path, const WavHeader& reference) {
    const WavHeader header = TRY(read_wav_header(path));
    if (is_corrupt(header)) {
        fmt::print(stderr, "[AudioExport] Skipping corrupt WAV (0Hz/0ch/0bit): {}\n",
                   path.string());
        return std::nullopt;
    }
    // The samples are copied unchanged under a single header, so 24 kHz narration under a 44.1 kHz
    // header would play too fast.
    if (!same_format(header, reference)) {
        return std::unexpected(AppError::invalid_input(fmt::format(
            "WAV format mismatch in {}: expected {}Hz/{}ch/{}bit, got {}Hz/{}ch/{}bit",
            path.string(), reference.sample_rate, reference.channels, reference.bits_per_sample,
            header.sample_rate, header.channels, header.bits_per_sample)));
    }
    // Copied as integer PCM, float samples would play as noise.
    if (has_float_samples(header)) {
        return std::unexpected(AppError::invalid_input(fmt::format(
            "WAV file holds floating-point samples, which cannot be joined as integer PCM: {}",
            path.string())));
    }
    // The data chunk is searched for because other chunks may stand before it, so its offset is
    // not fixed.
    const auto data = TRY(find_wav_data_chunk(path));
    return DataSpan{.path = path, .offset = data.offset, .length = data.declared_size};
}

Result<Plan> make_plan(std::span<const WavSegment> segments, const WavHeader& reference) {
    Plan plan;
    for (const WavSegment& segment : segments) {
        // Noted before the segment's own bytes are added. In 44.1 kHz mono 16-bit, a file of 88200
        // bytes, a pause of 0.5 s and another file start at 0, 1.0 and 1.5 s, at offsets 0, 88200
        // and 132300.
        plan.starts.push_back({.data_offset = plan.total,
                               .secs = static_cast<double>(plan.total) / byte_rate(reference)});
        std::optional<PlanEntry> entry;
        if (const auto* wav = std::get_if<WavFileSegment>(&segment)) {
            if (auto span = TRY(plan_wav(wav->path, reference))) entry = std::move(*span);
        } else {
            entry = SilenceRun{silence_bytes(std::get<SilenceSegment>(segment).secs, reference)};
        }
        // A file left out adds no bytes, but its start is already recorded, so it shares that
        // start with the next segment and the indices still match the input.
        if (!entry) continue;
        const std::uint64_t length =
            std::visit(Overloaded{[](const DataSpan& span) -> std::uint64_t { return span.length; },
                                  [](const SilenceRun& run) { return run.bytes; }},
                       *entry);
        plan.total = saturating_add(plan.total, length);
        plan.entries.push_back(std::move(*entry));
    }
    return plan;
}

// The output's descriptor, held by the atomic write around it.
class OutputFile {
public:
    explicit OutputFile(int fd) : m_fd(fd) {}

    // write may accept fewer bytes than offered, so the loop goes on from where it stopped. An
    // interrupted call has written nothing and is simply repeated.
    Result<void> write(const char* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t written = ::write(m_fd, bytes, size);
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) return std::unexpected(AppError::io_from_errno());
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        return {};
    }

    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Carries out the plan's entries one after another at the output's current position. Both
// operations use the one buffer.
class Writer {
public:
    explicit Writer(OutputFile& out) : m_out(out) {}

    Result<void> silence(std::uint64_t bytes) {
        // Cleared on each call, because an earlier copy may have left samples in the buffer.
        std::fill(m_buffer.begin(), m_buffer.end(), '\0');
        while (bytes > 0) {
            const std::size_t piece = std::min<std::uint64_t>(bytes, m_buffer.size());
            TRY(m_out.write(m_buffer.data(), piece));
            bytes -= piece;
        }
        return {};
    }

    // The bytes the source holds of its span, then silence for what it lacks.
    Result<void> copy(const DataSpan& span) {
        const infra::FileDescriptor source(::open(span.path.c_str(), O_RDONLY | O_CLOEXEC));
        if (!source.is_open()) return std::unexpected(AppError::io_from_errno());
        // Whatever the kernel managed counts as done; the loop below resumes at exactly that byte,
        // or does nothing if the span is complete.
        std::uint64_t done = TRY(copy_in_kernel(source.get(), span));
        while (done < span.length) {
            const std::size_t want = std::min<std::uint64_t>(span.length - done, m_buffer.size());
            const ssize_t got = ::pread(source.get(), m_buffer.data(), want,
                                        static_cast<off_t>(span.offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return std::unexpected(AppError::io_from_errno());
            // The source ended before its declared size. With 1000 bytes declared and 600 present,
            // the last 400 are written as zeros, so the header's total and the later chapter
            // starts still hold.
            if (got == 0) break;
            TRY(m_out.write(m_buffer.data(), static_cast<std::size_t>(got)));
            done += static_cast<std::uint64_t>(got);
        }
        return silence(span.length - done);
    }

private:
    // The kernel copies file to file without a pass through this process; how
    // far it got. A file system that cannot (another device, no support)
    // leaves the rest to the buffer; the source ending leaves it to silence.
    Result<std::uint64_t> copy_in_kernel(int source, const DataSpan& span) {
        std::uint64_t done = 0;
        auto offset = static_cast<off_t>(span.offset);
        while (done < span.length) {
            // The source position is kept in `offset`, but the null pointer makes the call use and
            // advance the output's own position. Later writes therefore continue right behind the
            // copied bytes.
            const ssize_t got =
                ::copy_file_range(source, &offset, m_out.fd(), nullptr, span.length - done, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL ||
                            errno == EOPNOTSUPP || errno == EBADF)) {
                // Not an error: bytes copied in earlier rounds stay in the output, and the caller
                // takes over from there.
                return done;
            }
            if (got < 0) return std::unexpected(AppError::io_from_errno());
            // Taken as the end of the source; the caller's pread then finds out for itself whether
            // bytes are left.
            if (got == 0) return done;
            done += static_cast<std::uint64_t>(got);
        }
        return done;
    }

    OutputFile& m_out;
    std::array<char, COPY_BUFFER_BYTES> m_buffer{};
};

Result<void> write_output(int fd, const WavHeader& format, const Plan& plan) {
    OutputFile out(fd);
    // The cast to 32 bits loses nothing, because the caller has already refused totals above
    // LARGEST_TOTAL.
    const auto header = wav::wav_pcm_header({.sample_rate = format.sample_rate,
                                             .channels = format.channels,
                                             .bits_per_sample = format.bits_per_sample},
                                            static_cast<std::uint32_t>(plan.total));
    TRY(out.write(header.data(), header.size()));
    // Heap-held: the copy buffer is too large for a task's stack.
    auto writer = std::make_unique<Writer>(out);
    for (const PlanEntry& entry : plan.entries) {
        TRY(std::visit(
            Overloaded{[&](const DataSpan& span) { return writer->copy(span); },
                       [&](const SilenceRun& run) { return writer->silence(run.bytes); }},
            entry));
    }
    return {};
}

}  // namespace

Result<ConcatResult> concat_wav_segments(std::span<const WavSegment> segments,
                                         const fs::path& output, EmptyJoin empty) {
    const auto [reference, reference_path] = TRY(find_reference(segments));
    // Has to come before the plan, where silence_bytes takes a remainder by the frame size and
    // zero would be a division by zero.
    if (frame_size(reference) == 0) {
        return std::unexpected(AppError::invalid_input(
            fmt::format("WAV format {}Hz/{}ch/{}bit has no whole bytes per frame and cannot be "
                        "joined: {}",
                        reference.sample_rate, reference.channels, reference.bits_per_sample,
                        reference_path.string())));
    }
    // All inputs are checked before the output is opened, so a mismatch in the last file costs no
    // copying and leaves an existing output alone.
    Plan plan = TRY(make_plan(segments, reference));
    if (plan.total > LARGEST_TOTAL) {
        return std::unexpected(AppError::invalid_input(
            fmt::format("The joined audio would hold {} bytes of samples, more than a WAV file "
                        "can state (under 4 GiB)",
                        plan.total)));
    }
    // With any other EmptyJoin value the join goes ahead and writes a WAV that has a header and no
    // samples.
    if (plan.total == 0 && empty == EmptyJoin::Refuse) {
        return std::unexpected(
            AppError::invalid_input("The narration of the selected files has no length. Generate "
                                    "its audio again, then export."));
    }
    TRY(write_file_atomically_from(output,
                                   [&](int fd) { return write_output(fd, reference, plan); }));
    std::error_code error;
    const std::uintmax_t size = fs::file_size(output, error);
    if (error) return std::unexpected(IoError::from_error_code(error));
    // The duration comes from the planned bytes, pauses included, on the same scale as the starts:
    // 176400 bytes of 44.1 kHz mono 16-bit are 2 s.
    return ConcatResult{
        .duration_secs = static_cast<double>(plan.total) / byte_rate(reference),
        .file_size = size,
        .segment_starts = std::move(plan.starts),
    };
}

}  // namespace tolvane::export_::audio
