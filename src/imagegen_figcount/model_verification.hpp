#pragma once
// Whether the detector files on disk are the pinned exports, by SHA-256.
// A file whose digest is wrong is deleted, so a later status never reports
// a foreign file as installed; a file that cannot be read stays.
//
// Errors (texts): "{file} failed its SHA-256 check — the download was
// discarded. Try again."; "Could not verify {file}: {error}"; "Figure-count
// models failed verification. Try again." when a first pass failed but every
// file matched when hashed again.
// Threads: any; blocking (hashes every file, up to twice), so callers run
// it on the blocking pool.

#include <filesystem>
#include <string>
#include <string_view>

#include "figcount_detector/models.hpp"
#include "infra/file_sha256.hpp"
#include "infra/result.hpp"

namespace tolvane::imagegen::figcount {

using tolvane::figcount::ModelTable;

std::string digest_mismatch_text(std::string_view file_name);
std::string unverifiable_text(std::string_view file_name, const IoError& error);

// Every file of `models` in `dir`, in table order.
TextResult<void> verify_models(const std::filesystem::path& dir,
                               ModelTable models = tolvane::figcount::MODELS);

}  // namespace tolvane::imagegen::figcount
