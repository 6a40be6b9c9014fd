// The detectors of the model store that the run command's set-up makes
// (scripts/make-model-store.sh) install through the real download, pinned to
// the sizes and digests the same set-up gives the build.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <boost/describe/class.hpp>

#include "imagegen_figcount/model_download_run.hpp"
#include "imagegen_figcount/model_files.hpp"
#include "infra/json/codec.hpp"
#include "infra/runtime.hpp"
#include "model_download/model_store.hpp"
#include "support/failure_text.hpp"
#include "support/temp_dir.hpp"
#include "support/test_generators.hpp"

namespace tolvane::imagegen::figcount {
namespace {

namespace fs = std::filesystem;
using tolvane::testing::failure_text;
using tolvane::testing::read_file;

// One entry of the pins file. The member names are the JSON keys, so renaming one changes what is
// read.
struct DetectorPin {
    std::string file;
    std::uint64_t bytes = 0;
    std::string sha256;
};
// Lists the members for the JSON codec; the empty parentheses mean no base classes. A new member
// has to be added here too, and the macro must stay in the struct's namespace.
BOOST_DESCRIBE_STRUCT(DetectorPin, (), (file, bytes, sha256))

struct DetectorPins {
    std::vector<DetectorPin> detectors;
};
BOOST_DESCRIBE_STRUCT(DetectorPins, (), (detectors))

TEST(StandinModelStore, ItsDetectorsInstallAgainstThePinsTheBuildIsGiven) {
    tolvane::testing::TempDir made;
    const fs::path store = made.path() / "model-store";
    const fs::path pins_file = made.path() / "pins.json";
    // The script writes both the store and the pins file, so the two come from the same run. A
    // failing script throws, which ends the test.
    tolvane::testing::run_or_throw({"/bin/bash", TOLVANE_MAKE_MODEL_STORE, store.string(),
                                    pins_file.string(), TOLVANE_GGUF_PY_DIR});
    const auto pins = json::from_text<DetectorPins>(read_file(pins_file));
    ASSERT_TRUE(pins.has_value()) << pins.error().display();
    // Fatal, because the loop below reads entries 0 and 1 and the table has exactly two places.
    ASSERT_EQ(pins->detectors.size(), 2u);

    model_download::testing::ModelStore cloud;
    std::array<tolvane::figcount::Model, 2> table;
    for (std::size_t i = 0; i < 2; ++i) {
        const DetectorPin& pin = pins->detectors[i];
        const fs::path served = store / "artscore" / "onnx" / pin.file;
        // The digest served with the file is read from the .sha256 file beside it, separately from
        // the one in the pins.
        cloud.put("artscore", "onnx/" + pin.file, read_file(served),
                  read_file(served.string() + ".sha256"));
        // The table views the strings inside pins. That works because pin is a reference into the
        // vector, not a copy, and pins outlives the table.
        table[i] = {pin.file, pin.bytes, pin.sha256};
    }
    ASSERT_TRUE(tolvane::figcount::pinned(table));

    Runtime runtime({.async_threads = 1, .blocking_threads = 2});
    model_download::DownloadContext context = cloud.context();
    const auto status = download_models(
        context, runtime.blocking_executor(), [](const auto&) {}, table);
    ASSERT_TRUE(status.has_value()) << failure_text(status.error()) << cloud.log();
    EXPECT_TRUE(status->installed);
    // The test never stores the switch, so the finished download must have turned it on.
    EXPECT_TRUE(status->enabled);
    EXPECT_EQ(status->unavailable_reason, std::nullopt);
    for (const auto& model : table) {
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole model files.
        EXPECT_TRUE(read_file(models_dir(cloud.app_dir()) / model.file_name) ==
                    read_file(store / "artscore" / "onnx" / model.file_name));
    }
}

}  // namespace
}  // namespace tolvane::imagegen::figcount
