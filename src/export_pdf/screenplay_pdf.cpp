/*
 * Wraps one file path in an ExportPdfInput and hands it to build_pdf_manifest, copying the
 * borrowed views into strings the input owns.
 */
#include "export_pdf/screenplay_pdf.hpp"

#include <string>

#include "export_pdf/pdf_manifest.hpp"

namespace tolvane::export_::screenplay_pdf {

Result<void> export_screenplay_pdf(std::string_view project_id, std::string_view file_path,
                                   std::string_view output_path) {
    TRY(pdf::build_pdf_manifest(ExportPdfInput{.project_id = std::string(project_id),
                                               .file_paths = {std::string(file_path)},
                                               .output_path = std::string(output_path),
                                               .title = std::nullopt}));
    // Reached when the build succeeds; TRY has already returned on an error, and the built value
    // is dropped.
    return {};
}

}  // namespace tolvane::export_::screenplay_pdf
