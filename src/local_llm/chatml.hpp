#pragma once
// The ChatML prompt form the local models expect: a turn is
// "<|im_start|>{role}\n{content}<|im_end|>\n", and a prompt ends with the
// assistant header so that the model answers as the assistant.
//
// Errors: none. Threads: any.

#include <string>
#include <string_view>

namespace tolvane::local_llm {

inline constexpr std::string_view ASSISTANT_HEADER = "<|im_start|>assistant\n";

std::string chatml_turn(std::string_view role, std::string_view content);

}  // namespace tolvane::local_llm
