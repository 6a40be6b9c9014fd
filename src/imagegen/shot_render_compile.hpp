#pragma once
// A compiled-mode shot made ready to render: its structured text read at the
// tier the render asks for (final only for "final"), compiled against the
// project's library and style bible, with what the figure-count gate and the
// prompt log need besides the request: the framing and scale labels, the
// cast size and the band of figure heights the framing leads to expect.
//
// Errors, in this order: parse_shot's InvalidInput; load_library's and
// load_style_bible's errors unchanged; InvalidInput "this project has no
// style bible yet — set one in Storyboard → Style bible before rendering a
// compiled shot"; InvalidInput with the compiler's failure text. Nothing is
// written.
// Threads: the connection's; the style bible is read on its store's own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "infra/result.hpp"
#include "infra/sqlite.hpp"
#include "promptkit_compiler/compiled.hpp"
#include "promptkit_compiler/vocabulary.hpp"
#include "storyboard/comfy_quality.hpp"
#include "storyboard/storyboard_db.hpp"

namespace tolvane::imagegen {

struct CompiledShotRender {
    promptkit::Compiled compiled;
    std::optional<std::string> framing;  // e.g. "wide_establishing"
    std::optional<std::string> scale;    // e.g. "speck"
    std::uint64_t cast_size = 0;
    // Expected figure height in percent of the frame height, low and high.
    std::pair<float, float> height_band;
};

Result<CompiledShotRender> compile_shot_for_render(storyboard::StoryboardDb& db,
                                                   std::string_view project_id,
                                                   std::string_view shot_json,
                                                   std::optional<storyboard::ComfyQuality> quality);

// The band for a framing; scale and `interior` (the location's flag) count
// only for a wide establishing shot. Its midpoints are predict_height_pct.
std::pair<float, float> expected_height_band(promptkit::Framing framing, promptkit::Scale scale,
                                             bool interior);

}  // namespace tolvane::imagegen
