#pragma once
// The text a synthetic voice reads of a document: skip blocks dropped,
// mentions turned into plain words, blank-line runs shortened, ends trimmed.
// Pure; safe from any thread.

#include <string>
#include <string_view>

#include "infra/result.hpp"

namespace tolvane::documents {

// In this order:
// 1. every "<!-- TTS:SKIP -->" ... "<!-- /TTS:SKIP -->" block (any whitespace
//    inside the markers, case-sensitive, across lines, ending at the first
//    closing marker) goes, markers included; a lone marker stays;
// 2. a mention (reference_scan.hpp) becomes its last path segment up to its
//    first "." ("@notes/ideas.md" reads "ideas"), possibly nothing;
// 3. three or more consecutive line feeds become two;
// 4. Unicode White_Space is trimmed from both ends.
std::string prepare_speech_text(std::string_view content);

// The command; on the sentence road, though it never fails.
Result<std::string> get_tts_content(std::string_view content);

}  // namespace tolvane::documents
