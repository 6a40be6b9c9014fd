#pragma once
// The arguments of tolvane-comfyui-standin:
//
//   --port N           listen on N (default 0: a free port)
//   --prefix PATH      serve every route under PATH ("/comfy"); default: at "/"
//   --step-ms N        how long each sampler step of a job takes (default 40)
//   --large-outputs    jobs save pictures of at least 4 MiB (for the download benchmark)
//   --video-models     the diffusion models also hold a MiniMax H3 video model, so the
//                      instance reads as able to render clips
//
// Errors: the text to print for an unknown option, a missing value, a value
// that is not a whole number in range or a prefix that does not begin with "/".

#include <span>
#include <string_view>

#include "comfyui/comfy_standin.hpp"
#include "infra/result.hpp"

namespace tolvane::standins::comfyui {

TextResult<ComfyStandinOptions> parse_command_line(std::span<const std::string_view> arguments);

}  // namespace tolvane::standins::comfyui
