/*
 * Builds a command line from a script name and its arguments, runs it through run_program, and
 * turns a nonzero exit code into an exception.
 */
#include "support/test_generators.hpp"

#include <cstdlib>
#include <stdexcept>

#include "support/run_program.hpp"

namespace tolvane::testing {

void run_or_throw(const std::vector<std::string>& argv) {
    const auto run = run_program(argv);
    // The message takes its program name from argv[0], so argv needs at least one element.
    if (run.exit_code != 0) throw std::runtime_error(argv[0] + " failed: " + run.output);
}

void run_generator(std::string_view script, const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{
        TOLVANE_DEBIAN_PYTHON, std::string(TOLVANE_TEST_GENERATORS_DIR "/") + std::string(script)};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    run_or_throw(argv);
}

void use_test_onnx_runtime() {
    ::setenv("TOLVANE_ONNXRUNTIME_PATH", TOLVANE_ONNXRUNTIME_PATH, 1);
}

}  // namespace tolvane::testing
