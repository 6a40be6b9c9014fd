#pragma once
// The zip export of chosen project files (command `export_files`).

#include "export/records.hpp"
#include "infra/result.hpp"

namespace tolvane::export_ {

// Packs the chosen markdown, plain-text and Fountain files into one archive
// at input.output_path, in the order given, each under its requested path.
// Paths the path guard refuses, other extensions, folders and missing files
// are skipped without a message; a path listed again is packed once. The
// archive is written under a temporary name beside the output and renamed
// when complete, so a failure leaves no partial file and any earlier archive
// whole.
//
// Errors: NotFound "Project not found: {}"; InvalidInput "No files selected
// for export"; IoError when the output folder, the archive or a chosen file
// cannot be made or read; the zip writer's errors (export/zip_writer.hpp).
// Blocking; any thread.
Result<ExportFilesResult> export_files(const ExportFilesInput& input);

}  // namespace tolvane::export_
