#pragma once
// How every prompt of the prompt kit is put together: a list of short parts,
// opened by the style bible's words and joined with ", ". The shot compiler
// and the reference-sheet compilers share these, so a sheet and the shots
// built on it open with byte for byte the same look.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "promptkit_compiler/diagnostic.hpp"
#include "promptkit_compiler/style_bible.hpp"

namespace tolvane::promptkit {

// Ends every shot prompt and every location plate.
inline constexpr std::string_view DEEP_FOCUS_TEXT =
    "deep focus, everything sharp, no blur and no bokeh";

// Every compile asks for this guidance, at either quality.
inline constexpr float GUIDANCE = 3.5F;

// [medium], or [medium, line] when the style has a line treatment.
std::vector<std::string> style_head(const StyleBible& style);

// Each part trimmed of Unicode white space, the empty ones dropped, the rest
// joined with ", " in order.
std::string join_parts(std::span<const std::string> parts);

struct SplitFindings {
    std::vector<Diagnostic> blocking;
    std::vector<Diagnostic> advisory;
};

// The findings by severity, each list in the order they came.
SplitFindings split_findings(std::vector<Diagnostic> findings);

}  // namespace tolvane::promptkit
