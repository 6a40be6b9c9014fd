#pragma once
// The generators of test inputs in tests/generators, run with Debian's
// python3 (which has the onnx package), and the runtime the generated ONNX
// graphs run on.

#include <string>
#include <string_view>
#include <vector>

namespace tolvane::testing {

// Runs `argv`; throws std::runtime_error with its output when it fails.
void run_or_throw(const std::vector<std::string>& argv);

// Runs tests/generators/<script> with `arguments`; throws std::runtime_error
// with the generator's output when it fails.
void run_generator(std::string_view script, const std::vector<std::string>& arguments);

// Points the runtime loader at the dependency prefix's ONNX Runtime.
void use_test_onnx_runtime();

}  // namespace tolvane::testing
