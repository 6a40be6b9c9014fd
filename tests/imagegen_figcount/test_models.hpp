#pragma once
// A model table of two small files with the real names, so that a test's
// folder, downloads and digests stay small: the second file is a third the
// size of the first, so each file's share of the progress differs from an
// even split.

#include <array>
#include <cstddef>
#include <string>

#include "figcount_detector/models.hpp"
#include "model_download/model_store.hpp"

namespace tolvane::imagegen::figcount::testing {

struct TestModels {
    static constexpr std::size_t FIRST_SIZE = 300000;
    static constexpr std::size_t SECOND_SIZE = 100000;

    TestModels() = default;
    // The table views the strings below.
    TestModels(const TestModels&) = delete;
    TestModels& operator=(const TestModels&) = delete;

    std::string first = model_download::testing::pattern(FIRST_SIZE);
    std::string second = std::string(model_download::testing::pattern(SECOND_SIZE + 7), 7);
    std::string first_digest = model_download::testing::sha256_hex(first);
    std::string second_digest = model_download::testing::sha256_hex(second);
    std::array<tolvane::figcount::Model, 2> table{{
        {.file_name = "fasterrcnn_v2.onnx", .bytes = FIRST_SIZE, .sha256 = first_digest},
        {.file_name = "maskrcnn_v2.onnx", .bytes = SECOND_SIZE, .sha256 = second_digest},
    }};
};

}  // namespace tolvane::imagegen::figcount::testing
