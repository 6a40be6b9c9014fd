#include "tiny_detector.hpp"

#include <cstdlib>
#include <stdexcept>

#include "infra/crypto/digest.hpp"
#include "support/run_program.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::testing {
namespace {

void run_or_throw(std::vector<std::string> argv) {
    const auto run = run_program(argv);
    if (run.exit_code != 0) throw std::runtime_error(argv[0] + " failed: " + run.output);
}

}  // namespace

void use_test_onnx_runtime() { ::setenv("TOLVANE_ONNXRUNTIME_PATH", TOLVANE_ONNXRUNTIME_PATH, 1); }

std::string write_tiny_detector(const std::filesystem::path& model, const std::string& chosen) {
    run_or_throw({TOLVANE_DEBIAN_PYTHON, TOLVANE_TEST_GENERATORS_DIR "/make_tiny_detector.py",
                  model.string(), chosen});
    const auto digest = crypto::sha256(read_file(model));
    return crypto::lower_hex(crypto::digest_bytes(digest));
}

TinyEnsemble::TinyEnsemble(const std::filesystem::path& dir, const std::string& first_spec,
                           const std::string& second_spec)
    : m_digests{write_tiny_detector(dir / figcount::MODELS[0].file_name, first_spec),
                write_tiny_detector(dir / figcount::MODELS[1].file_name, second_spec)},
      m_table{{{figcount::MODELS[0].file_name, 0, m_digests[0]},
               {figcount::MODELS[1].file_name, 0, m_digests[1]}}} {}

void write_image(const std::filesystem::path& image, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{TOLVANE_IMAGE_CONVERT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(image.string());
    run_or_throw(std::move(argv));
}

}  // namespace tolvane::testing
