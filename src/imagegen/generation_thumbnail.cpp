/*
 * Turns a still's bytes into the square JPEG kept beside it, either for one still or for the
 * stills of a whole shots folder. The best-effort writer and the backfill both go through
 * write_generation_thumbnail and differ in what they do around it: one only logs a failure, the
 * other also finds the stills and counts successes. No state is shared between calls.
 */
#include "imagegen/generation_thumbnail.hpp"

#include <string>
#include <string_view>
#include <system_error>

#include "infra/atomic_write.hpp"
#include "infra/file_bytes.hpp"
#include "infra/log.hpp"
#include "storyboard/shot_files.hpp"
#include "vips_image/image_decode.hpp"

namespace tolvane::imagegen {
namespace {

namespace fs = std::filesystem;

constexpr int THUMBNAIL_QUALITY = 80;
constexpr std::string_view LOG_TARGET = "storyboard_shot_imagegen";

// A view of the same memory, not a copy: the text must outlive the span.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Result<void> write_generation_thumbnail(std::span<const std::uint8_t> still_bytes,
                                        const fs::path& still) {
    using Stage = vips_image::ImageWorkError::Stage;
    auto jpeg =
        vips_image::square_jpeg_thumbnail(still_bytes, THUMBNAIL_MAX_SIDE, THUMBNAIL_QUALITY);
    if (!jpeg) {
        // The stage decides who is blamed: bytes that do not decode are the caller's input, a
        // failure at another stage is internal.
        if (jpeg.error().stage == Stage::Decode) {
            return std::unexpected(AppError::invalid_input("could not decode the render (" +
                                                           jpeg.error().message + ")"));
        }
        return std::unexpected(
            AppError::internal("failed to encode thumbnail: " + jpeg.error().message));
    }
    // The writer takes text, so the JPEG is viewed as chars without a copy; `jpeg` has to stay
    // alive until the write returns.
    const std::string_view bytes(reinterpret_cast<const char*>(jpeg->data()), jpeg->size());
    return write_file_atomically(storyboard::thumbnail_path(still), bytes);
}

void write_thumbnail_best_effort(std::span<const std::uint8_t> still_bytes, const fs::path& still) {
    auto written = write_generation_thumbnail(still_bytes, still);
    if (written) return;
    log::write(log::Level::Warn, LOG_TARGET,
               "could not write the generation thumbnail — the render itself is unaffected",
               {{"file", still.string()}, {"error", written.error().display()}});
}

// Looks exactly one folder deep. With three PNGs, one already having a thumbnail and one
// undecodable, it returns 1 and logs one warning.
std::uint32_t backfill_generation_thumbnails(const fs::path& shots_dir) {
    std::uint32_t written = 0;
    std::error_code error;
    fs::directory_iterator shots(shots_dir, error);
    if (error) return 0;
    for (const fs::directory_entry& shot : shots) {
        std::error_code entry_error;
        if (!shot.is_directory(entry_error) || entry_error) continue;
        fs::directory_iterator files(shot.path(), entry_error);
        if (entry_error) continue;
        for (const fs::directory_entry& file : files) {
            const fs::path& still = file.path();
            // The match is case-sensitive, so "a.PNG" is passed over, and a thumbnail's own ".jpg"
            // never qualifies.
            if (still.extension() != ".png") continue;
            std::error_code exists_error;
            // An existing thumbnail is kept whatever its age, which makes a repeated run cheap; a
            // check that fails also skips the file.
            if (fs::exists(storyboard::thumbnail_path(still), exists_error) || exists_error)
                continue;
            // The lambda gives TRY a Result to return into, so an unreadable file ends only its
            // own turn and not the loop.
            auto done = [&]() -> Result<void> {
                const std::string bytes = TRY(read_file_bytes(still));
                return write_generation_thumbnail(as_bytes(bytes), still);
            }();
            if (done) {
                ++written;
                continue;
            }
            log::write(log::Level::Warn, LOG_TARGET,
                       "skipped one generation during the thumbnail backfill",
                       {{"file", still.string()}, {"error", done.error().display()}});
        }
    }
    return written;
}

}  // namespace tolvane::imagegen
