#pragma once
// A GPU admission that refuses every render with one sentence and record, for
// the runs' refusal roads.

#include <expected>
#include <string>
#include <string_view>

#include "comfy_render/render_admission.hpp"

namespace tolvane::imagegen {

inline constexpr std::string_view REFUSAL_SENTENCE = "The GPU is busy with a chat reply.";
inline constexpr std::string_view REFUSAL_RECORD = R"({"poolHost":"gpu-box","retryable":true})";

class RefusingAdmission final : public comfy::RenderAdmission {
public:
    std::expected<comfy::AdmissionGuard, comfy::RenderRefusal> admit_render(
        const comfy::AdmissionRequest&) override {
        return std::unexpected(comfy::RenderRefusal{.message = std::string(REFUSAL_SENTENCE),
                                                    .detail = "{}",
                                                    .record = std::string(REFUSAL_RECORD)});
    }
};

}  // namespace tolvane::imagegen
