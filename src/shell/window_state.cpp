/*
 * Turns window state into a file and back, and works out what a restore may apply. Saving goes
 * through merge_window_state() and write_window_states(), restoring through read_window_states()
 * and plan_restore(). The merging and planning are pure calculations on values: they touch neither
 * the file nor a window.
 */
#include "shell/window_state.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "infra/app_error.hpp"
#include "infra/atomic_write.hpp"
#include "infra/json/codec.hpp"
#include "infra/paths.hpp"
#include "infra/text_file.hpp"

namespace tolvane::shell {
namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: a window at
// x 1920 is off a monitor spanning 0 to 1920, while one at x 1919 still counts.
bool overlaps(const ScreenRect& a, const ScreenRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

}  // namespace

TextResult<StateFlags> state_flags_from(std::int64_t bits) {
    // The flag bits run without a gap from 1 to 32, so a range check is enough: 63 passes and 64
    // is refused. A gap in the enumeration would need a mask here. Negatives are refused before
    // the cast can wrap them.
    if (bits < 0 || bits > static_cast<std::int64_t>(StateFlags::All)) {
        return std::unexpected(fmt::format("invalid window-state flags {}", bits));
    }
    return static_cast<StateFlags>(bits);
}

std::optional<std::filesystem::path> window_state_path() {
    std::optional<std::filesystem::path> folder = paths::app_config_dir();
    if (!folder) return std::nullopt;
    return *folder / paths::WINDOW_STATE_FILE_NAME;
}

Result<WindowStates> read_window_states(const std::filesystem::path& path) {
    auto text = read_text_file(path);
    if (!text) return std::unexpected(AppError(std::move(text.error())));
    auto states = json::from_text<WindowStates>(*text);
    if (!states) return std::unexpected(AppError(std::move(states.error())));
    return std::move(*states);
}

Result<void> write_window_states(const std::filesystem::path& path, const WindowStates& states) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    // A folder that already exists sets no error, so only a real failure stops the write.
    if (error) return std::unexpected(AppError(IoError::from_error_code(error)));
    return write_file_atomically(path, json::to_text(states));
}

SavedWindowState merge_window_state(const SavedWindowState& saved, const SavedWindowState& current,
                                    StateFlags flags) {
    SavedWindowState merged = saved;
    if (has(flags, StateFlags::Size)) {
        merged.width = current.width;
        merged.height = current.height;
    }
    if (has(flags, StateFlags::Position)) {
        merged.x = current.x;
        merged.y = current.y;
    }
    if (has(flags, StateFlags::Maximized)) merged.maximized = current.maximized;
    if (has(flags, StateFlags::Visible)) merged.visible = current.visible;
    if (has(flags, StateFlags::Decorations)) merged.decorated = current.decorated;
    if (has(flags, StateFlags::Fullscreen)) merged.fullscreen = current.fullscreen;
    return merged;
}

RestorePlan plan_restore(const SavedWindowState& saved, StateFlags flags, WindowSize minimum,
                         const std::vector<ScreenRect>& monitors) {
    RestorePlan plan;
    const bool has_size = saved.width > 0 && saved.height > 0;
    // Each side is raised on its own: 500 x 900 with a minimum of 800 x 600 gives 800 x 900.
    const WindowSize size{std::max(saved.width, minimum.width),
                          std::max(saved.height, minimum.height)};
    if (has(flags, StateFlags::Size) && has_size) plan.size = size;
    if (has(flags, StateFlags::Position)) {
        // The overlap is tested with the size the window is expected to have, even when the flags
        // leave the size out. Without a saved size the minimum stands in.
        const ScreenRect placed{saved.x, saved.y, has_size ? size.width : minimum.width,
                                has_size ? size.height : minimum.height};
        // An empty monitor list matches nothing, so the position is then dropped.
        const bool on_screen =
            std::any_of(monitors.begin(), monitors.end(),
                        [&](const ScreenRect& m) { return overlaps(placed, m); });
        if (on_screen) plan.position = placed;
    }
    if (has(flags, StateFlags::Maximized)) plan.maximized = saved.maximized;
    plan.show = has(flags, StateFlags::Visible) && saved.visible;
    if (has(flags, StateFlags::Decorations)) plan.decorated = saved.decorated;
    if (has(flags, StateFlags::Fullscreen)) plan.fullscreen = saved.fullscreen;
    return plan;
}

}  // namespace tolvane::shell
