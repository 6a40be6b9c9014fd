/*
 * Produces the MP4 bytes for a graph's clip. clip_shape_of picks the size and length from the
 * graph, and clip_mp4 looks that shape up in a cache shared by the whole process, calling encode
 * only on a miss. encode has ffmpeg write a temporary file, reads it back and deletes it.
 */
#include "comfyui/video_clip.hpp"

#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "infra/child_process.hpp"
#include "infra/file_bytes.hpp"
#include "infra/paths.hpp"
#include "infra/uuid.hpp"

namespace tolvane::standins::comfyui {
namespace {

namespace fs = std::filesystem;

// The most a graph may ask for, as the video node's own limit.
constexpr std::uint64_t MOST = 8192;

// Gives a value only for a literal integer from 1 to 8192. Zero, a negative number, 8193, a link
// or a missing input all give nullopt, which leaves the fallback to the caller.
std::optional<std::uint32_t> whole_input(const nlohmann::json& inputs, const char* name) {
    const auto found = inputs.find(name);
    if (found == inputs.end() || !found->is_number_unsigned()) return std::nullopt;
    const std::uint64_t value = found->get<std::uint64_t>();
    if (value == 0 || value > MOST) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

fs::path ffmpeg_beside_program() {
    const auto folder = paths::running_program_dir();
    std::error_code error;
    return (folder ? *folder : fs::current_path(error)) / "tolvane-ffmpeg";
}

TextResult<std::string> encode(const ClipShape& shape) {
    // yuv420p halves the colour planes, so both sides are made even.
    const std::uint32_t width = shape.width + shape.width % 2;
    // An odd side gains one pixel: 65 + 65 % 2 = 66, while 64 stays 64.
    const std::uint32_t height = shape.height + shape.height % 2;
    const fs::path file =
        fs::temp_directory_path() / ("tolvane-standin-clip-" + uuid_v4() + ".mp4");
    auto ended =
        run_child_process({.argv = {ffmpeg_beside_program().string(),
                                    "-nostdin",
                                    "-v",
                                    "error",
                                    "-y",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    fmt::format("color=c=gray:size={}x{}:rate=24", width, height),
                                    "-frames:v",
                                    std::to_string(shape.frames),
                                    "-c:v",
                                    "libx264",
                                    "-preset",
                                    "ultrafast",
                                    "-threads",
                                    "1",
                                    "-pix_fmt",
                                    "yuv420p",
                                    file.string()}});
    if (!ended)
        return std::unexpected("could not run ffmpeg for the clip: " + ended.error().reason);
    // Removal errors land here and are ignored, so a failed cleanup does not replace the
    // encoding's own result.
    std::error_code removed;
    // WEXITSTATUS means something only after a normal exit, so a child killed by a signal has to
    // be caught first.
    if (!WIFEXITED(ended->status) || WEXITSTATUS(ended->status) != 0) {
        fs::remove(file, removed);
        return std::unexpected("ffmpeg could not encode the clip: " + ended->output_tail);
    }
    auto bytes = read_file_bytes(file);
    fs::remove(file, removed);
    if (!bytes) return std::unexpected(bytes.error().message());
    return std::move(*bytes);
}

}  // namespace

ClipShape clip_shape_of(const PromptGraph& graph) {
    ClipShape shape;
    for (const GraphNode& node : graph.order) {
        const auto length = whole_input(node.inputs, "length");
        // A node whose length is unusable is skipped and the search goes on. Once one is found,
        // length 48 and width 512 without a height give 512 by 64 and 48 frames, two seconds.
        if (!length) continue;
        shape.frames = *length;
        shape.width = whole_input(node.inputs, "width").value_or(shape.width);
        shape.height = whole_input(node.inputs, "height").value_or(shape.height);
        break;
    }
    return shape;
}

TextResult<std::string> clip_mp4(const ClipShape& shape) {
    static std::mutex guard;
    static std::map<ClipShape, std::string> encoded;
    // Held during the encoding too, so a second caller wanting the same shape waits and then finds
    // it cached; callers wanting other shapes wait as well.
    std::lock_guard lock(guard);
    if (const auto found = encoded.find(shape); found != encoded.end()) return found->second;
    std::string bytes = TRY(encode(shape));
    // Stored only after a success, so a failed shape is tried again on the next call.
    encoded.emplace(shape, bytes);
    return bytes;
}

}  // namespace tolvane::standins::comfyui
