// Decoding refusals keep the key and the expected type and lose every
// quoted value (passwords and API keys pass through these decoders).

#include "command/decode_reason.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace tolvane::command {
namespace {

TEST(DecodeReason, QuotedValuesAreRemoved) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(invalid type: string "hunter2", expected u32)", "invalid type: string, expected u32"},
        {R"(invalid type: string "a \"q\", expected x", expected u32)",
         "invalid type: string, expected u32"},
        {"invalid value: integer `-1`, expected u32", "invalid value: integer, expected u32"},
        {"invalid type: floating point `2.5`, expected i32",
         "invalid type: floating point, expected i32"},
        {"unknown variant `sk-secret`, expected one of `vllm`, `ollama`",
         "unknown variant, expected one of `vllm`, `ollama`"},
        {"unknown variant `a`, expected`, expected one of `x`",
         "unknown variant, expected one of `x`"},
        {"missing field `apiKey`", "missing field `apiKey`"},
        {"invalid length 3, expected a tuple of size 2",
         "invalid length 3, expected a tuple of size 2"},
    };
    for (auto [reason, redacted] : cases) EXPECT_EQ(redact_values(reason), redacted) << reason;
}

}  // namespace
}  // namespace tolvane::command
