#pragma once
// The sidecar that describes a document as it is now. A stored sidecar that
// no longer matches its document's text (project/sidecar_source.hpp: another
// program changed the document, or its text alone was written) is stale: a
// markdown document's is rebuilt from the markdown, the ids of paragraphs
// whose text is unchanged carried over from the stale one, and written back
// with the record of that markdown, so that every reader (the editor, the
// bridge, narration, shot anchors) sees the same paragraphs under the same
// ids. A stale sidecar of any other document reads as absent, and its text is
// what the editor opens.
//
// Never fails: a rebuilt sidecar that cannot be written is still answered,
// logged at WARN, with the reason in write_failure ("Failed to create content JSON directory:
// {}" or "Failed to write JSON: {}"). Any thread; rebuilds in this process are
// serialised with each other and with syntheses of missing sidecars.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "documents/sidecar_paragraphs.hpp"
#include "project/file_contents.hpp"

namespace tolvane::project::tiptap {

enum class WhenAbsent {
    Leave,       // no stored sidecar answers none
    Synthesise,  // a markdown document without one gets one, as a stale one is rebuilt
};

struct CurrentSidecar {
    std::optional<std::string> text;
    // The paragraphs of a sidecar this call wrote from the markdown.
    std::optional<std::vector<SidecarParagraph>> rebuilt_paragraphs;
    std::optional<std::string> write_failure;
};

// `document` is the document at `file_path` as just read.
CurrentSidecar current_sidecar(std::string_view project_id, std::string_view file_path,
                               const files::DocumentText& document, WhenAbsent when_absent);

}  // namespace tolvane::project::tiptap
