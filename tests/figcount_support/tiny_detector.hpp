#pragma once
// Tiny person detectors, generated for the test with the detectors' graph
// interface and outputs the test chooses, and images written by ImageMagick.
// Failures throw std::runtime_error with the generator's output.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "figcount_detector/models.hpp"
#include "support/test_generators.hpp"

namespace tolvane::testing {

// Writes a detector whose outputs follow `chosen` (see make_tiny_detector.py)
// and returns its SHA-256.
std::string write_tiny_detector(const std::filesystem::path& model, const std::string& chosen);

// Both detector files under their real names in `dir`, and a model table
// pinned to their digests and lengths, so the folder also counts as installed.
class TinyEnsemble {
public:
    TinyEnsemble(const std::filesystem::path& dir, const std::string& first_spec,
                 const std::string& second_spec);
    TinyEnsemble(const TinyEnsemble&) = delete;
    TinyEnsemble& operator=(const TinyEnsemble&) = delete;

    figcount::ModelTable table() const { return m_table; }

private:
    std::array<std::string, 2> m_digests;
    std::array<figcount::Model, 2> m_table;
};

// `convert` with these arguments and the output path last.
void write_image(const std::filesystem::path& image, const std::vector<std::string>& arguments);

// A PNG announcing width x height around a few bytes of pixel data: only a
// decode would notice that they are not there.
std::string png_header_only(std::uint32_t width, std::uint32_t height);

}  // namespace tolvane::testing
