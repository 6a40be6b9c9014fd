#pragma once
// The saved state of the application's windows: the file format of
// ".window-state.json" (an object keyed by window label) and the rules for
// bringing a saved state back onto the screens there are now. No GTK here.
//
// Errors: read_window_states() gives the IoError of the read (NotFound for a
// missing file) or the SerializationError of a file that does not decode;
// callers treat either as "nothing saved". write_window_states() gives the
// IoError of creating the folder or of the atomic write. Threads: any.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/describe/class.hpp>

#include "infra/result.hpp"

namespace tolvane::shell {

// Which parts of a state a save or a restore touches; the interface passes
// the bits as one integer.
enum class StateFlags : std::uint32_t {
    None = 0,
    Size = 1u << 0,
    Position = 1u << 1,
    Maximized = 1u << 2,
    Visible = 1u << 3,
    Decorations = 1u << 4,
    Fullscreen = 1u << 5,
    All = (1u << 6) - 1,
};
constexpr StateFlags operator&(StateFlags a, StateFlags b) {
    return static_cast<StateFlags>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr StateFlags operator|(StateFlags a, StateFlags b) {
    return static_cast<StateFlags>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr StateFlags without(StateFlags set, StateFlags flag) {
    return static_cast<StateFlags>(static_cast<std::uint32_t>(set) &
                                   ~static_cast<std::uint32_t>(flag));
}
constexpr bool has(StateFlags set, StateFlags flag) {
    return (set & flag) != StateFlags::None;
}
// The integer's bits, or the text of the refusal when it holds a bit beyond All.
TextResult<StateFlags> state_flags_from(std::int64_t bits);

// Width and height are the window's inner size and x, y its position, in the
// desktop's logical pixels; they are those of the window while it was neither
// maximised nor full-screen, so a restore gives the window back its normal
// size beneath the maximised one.
struct SavedWindowState {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = true;
    bool fullscreen = false;
};
BOOST_DESCRIBE_STRUCT(SavedWindowState, (),
                      (width, height, x, y, maximized, visible, decorated, fullscreen))

using WindowStates = std::map<std::string, SavedWindowState>;

// paths::WINDOW_STATE_FILE_NAME in the configuration folder; nullopt without a home or
// configuration folder.
std::optional<std::filesystem::path> window_state_path();

Result<WindowStates> read_window_states(const std::filesystem::path& path);
// Creates the folder when missing; writes the whole file atomically.
Result<void> write_window_states(const std::filesystem::path& path, const WindowStates& states);

// `saved` with the parts named by `flags` taken from `current`.
SavedWindowState merge_window_state(const SavedWindowState& saved, const SavedWindowState& current,
                                    StateFlags flags);

struct WindowSize {
    int width = 0;
    int height = 0;
};

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// What a restore applies to a window; an empty part is left as it is.
struct RestorePlan {
    std::optional<WindowSize> size;
    std::optional<ScreenRect> position;  // the place to move to, with the window's size there
    std::optional<bool> maximized;
    bool show = false;  // a restore shows a window saved as visible; it never hides one
    std::optional<bool> decorated;
    std::optional<bool> fullscreen;
};

// The parts of `saved` named by `flags`, made safe for the screens there are:
// a size below `minimum` is raised to it (a window saved tiny would otherwise
// come back unusable), and a position whose window would overlap no monitor
// is dropped, so the window keeps its default place instead of opening out
// of reach. A size of zero or less counts as no saved size.
RestorePlan plan_restore(const SavedWindowState& saved, StateFlags flags, WindowSize minimum,
                         const std::vector<ScreenRect>& monitors);

}  // namespace tolvane::shell
