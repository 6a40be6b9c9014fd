#pragma once
// The export of one screenplay file (command `export_screenplay_pdf`).

#include <string_view>

#include "infra/result.hpp"

namespace tolvane::export_::screenplay_pdf {

// Runs build_pdf_manifest (export_pdf/pdf_manifest.hpp) for the one file,
// without a title: a ".fountain" path gives the screenplay manifest, any other
// a one-chapter PDF manifest. Its errors come back unchanged; success is not
// reached on this platform. Blocking; any thread.
Result<void> export_screenplay_pdf(std::string_view project_id, std::string_view file_path,
                                   std::string_view output_path);

}  // namespace tolvane::export_::screenplay_pdf
