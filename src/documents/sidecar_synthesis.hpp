#pragma once
// Makes sure a markdown document has a TipTap sidecar that describes it,
// synthesising one from the markdown file when it is absent and rebuilding a
// stale one (current_sidecar.hpp), so that a document written outside the
// editor has paragraph ids before anything is anchored to them.
//
// Errors (texts without a kind): the path guard's refusal as it reads, "Failed
// to read file: {}" with the reader's record (a document in another encoding
// names it, files::read_document), "Failed to create content JSON directory:
// {}", "Failed to write JSON: {}". A document that cannot be read answers its
// stored sidecar's paragraphs when it has one, but one in another encoding is
// refused all the same: another program rewrote it, so the sidecar describes a
// text that is no longer there. A failure leaves any existing sidecar as it was;
// the markdown file is never changed. Any thread; syntheses in this process
// are serialised, so two callers for one document get the same ids.

#include <string_view>
#include <vector>

#include "documents/sidecar_paragraphs.hpp"
#include "infra/result.hpp"

namespace tolvane::project::tiptap {

struct EnsuredParagraphs {
    std::vector<SidecarParagraph> paragraphs;
    bool synthesized = false;  // written from the markdown by this call
};

// A path that is not a markdown document (".md", case-sensitive) gives an
// empty list and touches no file.
KindedResult<EnsuredParagraphs> ensure_sidecar_paragraphs(std::string_view project_id,
                                                          std::string_view file_path);

}  // namespace tolvane::project::tiptap
