// The ensemble on ONNX Runtime with tiny generated detectors: loading and its
// checks, the passes and their output checks, the person filter, the
// suppression and the mirror mapping.

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "figcount_detector/fig_count.hpp"
#include "figcount_detector/model_digest.hpp"
#include "figcount_detector/nms.hpp"
#include "figcount_detector/preprocess.hpp"
#include "support/temp_dir.hpp"
#include "tiny_detector.hpp"

namespace tolvane::figcount {
namespace {

using testing::TempDir;

// One centred person box 40..60 in a 100-wide image: the mirror pass maps it
// onto itself, so plain and mirrored boxes of both detectors form one cluster.
const std::string ONE_PERSON = R"({"boxes":[[40,10,60,90]],"scores":[0.9],"labels":[1]})";
// Box and score equal those of ONE_PERSON and only the label differs, so a result without figures
// can come only from the person filter.
const std::string NOBODY = R"({"boxes":[[40,10,60,90]],"scores":[0.9],"labels":[3]})";

// The generated detectors answer from their spec or from the input's shape, so the tests need an
// image's size and not its content. 3ULL keeps the byte count from being computed in 32 bits.
vips_image::RgbImage grey(std::uint32_t width, std::uint32_t height) {
    return {width, height, std::vector<std::uint8_t>(3ULL * width * height, 128)};
}

// GoogleTest builds a new fixture for each test, so each starts with its own empty folder and no
// model files carry over from another test.
class Ensemble : public ::testing::Test {
protected:
    // Runs once per suite, before its first test and so before any model is loaded. The derived
    // fixtures inherit it.
    static void SetUpTestSuite() { testing::use_test_onnx_runtime(); }

    // The ensemble of two detectors written from these specs.
    FigCount load(const std::string& first, const std::string& second) {
        const testing::TinyEnsemble models(m_dir.path(), first, second);
        auto loaded = FigCount::load(m_dir.path(), models.table());
        // ASSERT macros need a function returning void, so a failed load is thrown instead.
        // GoogleTest catches the exception and fails the test with its text.
        if (!loaded) throw std::runtime_error(loaded.error().text());
        return std::move(*loaded);
    }

    TempDir m_dir;
};

// Called without a table, on an empty folder. Both files are absent, and the error names the first
// one.
TEST_F(Ensemble, LoadRefusesAMissingFileNamingItsPath) {
    const auto loaded = FigCount::load(m_dir.path());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().text(),
              "no ONNX model at `" + (m_dir / "fasterrcnn_v2.onnx").string() +
                  "` (see " TOLVANE_SOURCE_DIR "/src/figcount_detector/README.md)");
}

TEST_F(Ensemble, LoadRefusesAnAlteredFileWithItsRealDigestFirst) {
    const testing::TinyEnsemble models(m_dir.path(), ONE_PERSON, ONE_PERSON);
    std::array<Model, 2> pinned{models.table()[0], models.table()[1]};
    // As long as a hex SHA-256 but not the file's digest. The file and its pinned length stay as
    // generated, so the digest is the only thing that disagrees.
    const std::string other(64, 'a');
    pinned[0].sha256 = other;
    const auto loaded = FigCount::load(m_dir.path(), pinned);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().text(),
              "`" + (m_dir / "fasterrcnn_v2.onnx").string() + "` has SHA-256 " +
                  std::string(models.table()[0].sha256) + ", expected " + other +
                  " \u2014 this is not the export the parity numbers were measured against");
}

TEST_F(Ensemble, LoadNamesTheSecondFileOnlyAfterTheFirstLoaded) {
    const testing::TinyEnsemble models(m_dir.path(), ONE_PERSON, ONE_PERSON);
    // Both files are written and pinned correctly before the second is removed, so the load has to
    // get past the first one to reach this error.
    std::filesystem::remove(m_dir / "maskrcnn_v2.onnx");
    const auto loaded = FigCount::load(m_dir.path(), models.table());
    ASSERT_FALSE(loaded);
    // `std::get` throws when the error is of another kind, which fails the test as well.
    EXPECT_EQ(std::get<ModelMissing>(loaded.error().kind()).path,
              (m_dir / "maskrcnn_v2.onnx").string());
}

TEST_F(Ensemble, LoadReportsAFileTheRuntimeRefuses) {
    testing::write_file(m_dir / "fasterrcnn_v2.onnx", "not a graph");
    std::array<Model, 2> pinned = MODELS;
    const std::string digest = model_digest(m_dir / "fasterrcnn_v2.onnx").value();
    // Pinning the digest of the bad file lets it through the digest check, so the runtime itself
    // gets to refuse it. The second model is never written: the failure has to come before the
    // load looks for it.
    pinned[0].sha256 = digest;
    const auto loaded = FigCount::load(m_dir.path(), pinned);
    ASSERT_FALSE(loaded);
    const auto& failure = std::get<RuntimeFailure>(loaded.error().kind());
    EXPECT_EQ(failure.context, "loading " + (m_dir / "fasterrcnn_v2.onnx").string());
    // The message is the runtime's own wording, so only its presence is checked.
    EXPECT_FALSE(failure.message.empty());
}

struct OutputCase {
    const char* name;
    std::string chosen;
    std::string error;

    friend void PrintTo(const OutputCase& c, std::ostream* out) { *out << c.name; }
};

// Adds parameters through WithParamInterface because TestWithParam derives from `::testing::Test`
// itself, and Ensemble already brings that base.
class EnsembleOutputs : public Ensemble, public ::testing::WithParamInterface<OutputCase> {};

// The second detector is broken, so the first one's two passes run first.
TEST_P(EnsembleOutputs, RefuseAnUnusableGraphOutput) {
    // The broken detector must still load, as `load` throws otherwise. Its outputs are refused
    // only when `count` runs it.
    const FigCount ensemble = load(ONE_PERSON, GetParam().chosen);
    const auto counted = ensemble.count(grey(100, 100));
    ASSERT_FALSE(counted);
    EXPECT_EQ(counted.error().text(), GetParam().error);
}

// Scores and labels have seven entries like the boxes, so the fifth column is the only thing
// wrong.
const std::string SEVEN_ROWS_OF_FIVE =
    R"({"boxes":[[0,0,1,1,0],[0,0,1,1,0],[0,0,1,1,0],[0,0,1,1,0],[0,0,1,1,0],[0,0,1,1,0],[0,0,1,1,0]],
        "scores":[1,1,1,1,1,1,1],"labels":[1,1,1,1,1,1,1]})";
const std::string SEVEN_BOXES_SIX_SCORES =
    R"({"boxes":[[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1],[0,0,1,1]],
        "scores":[1,1,1,1,1,1],"labels":[1,1,1,1,1,1,1]})";

// `no_boxes` leaves out the labels too, yet the error names `boxes`: this pins that the boxes are
// looked up first. In the last case labels and boxes agree at seven, and the message still reports
// both counts beside the expected one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnsembleOutputs,
    ::testing::Values(
        OutputCase{"no_labels", R"({"omit":["labels"]})",
                   "graph output `labels` is not usable: missing from the graph outputs"},
        OutputCase{"no_boxes", R"({"omit":["boxes","labels"]})",
                   "graph output `boxes` is not usable: missing from the graph outputs"},
        OutputCase{"float_labels",
                   R"({"labels":[1],"labels_type":"float","boxes":[[0,0,1,1]],"scores":[1]})",
                   "graph output `labels` is not usable: the tensor holds f32 elements, not i64"},
        OutputCase{"boxes_of_five_columns", SEVEN_ROWS_OF_FIVE,
                   "graph output `boxes` is not usable: expected shape [N, 4], got [7, 5]"},
        OutputCase{"fewer_scores_than_boxes", SEVEN_BOXES_SIX_SCORES,
                   "graph output `scores/labels` is not usable: expected 7 entries to match "
                   "`boxes`, got 6 scores and 7 labels"}),
    [](const auto& test) { return std::string(test.param.name); });

// Two detectors with two passes each give four equal boxes, which must merge into one figure
// carrying both detector names. A Figure holds a corner and a size, so the box 40,10,60,90 becomes
// 40, 10, 60 - 40 = 20 and 90 - 10 = 80.
TEST_F(Ensemble, CountsOnePersonSeenByBothDetectorsInBothPasses) {
    const FigCount ensemble = load(ONE_PERSON, ONE_PERSON);
    const auto counted = ensemble.count(grey(100, 100));
    ASSERT_TRUE(counted) << counted.error().text();
    EXPECT_EQ(counted->count, 1U);
    EXPECT_EQ(counted->reason, "1 figure(s) on a common ground line; detectors agree");
    ASSERT_EQ(counted->figures.size(), 1U);
    EXPECT_EQ(counted->figures[0], (Figure{40, 10, 20, 80, 0.9, {"frcnn", "maskrcnn"}}));
}

// Finding nobody is a successful count of zero with a low confidence, not an error.
TEST_F(Ensemble, AnImageWithoutPeopleHasNoGroundLine) {
    const FigCount ensemble = load(NOBODY, NOBODY);
    const auto counted = ensemble.count(grey(100, 100));
    ASSERT_TRUE(counted) << counted.error().text();
    EXPECT_EQ(counted->count, 0U);
    EXPECT_EQ(counted->confidence, 0.2);
    EXPECT_EQ(counted->reason, "no proposal strong enough to fix a ground line");
}

// The person filter, the suppression and the mirror mapping of one pass.
struct PassCase {
    const char* name;
    std::string chosen;
    Orientation orientation;
    std::vector<std::array<double, 5>> detections;  // x1, y1, x2, y2, score

    friend void PrintTo(const PassCase& c, std::ostream* out) { *out << c.name; }
};

class DetectorPass : public Ensemble, public ::testing::WithParamInterface<PassCase> {};

// The spec under test goes into the first slot, so session 0 runs it and each detection must carry
// detector 0. ONE_PERSON only fills the second slot, which this test never runs.
TEST_P(DetectorPass, KeepsPersonBoxesInImageCoordinates) {
    const FigCount ensemble = load(GetParam().chosen, ONE_PERSON);
    const auto found = detect_pass(ensemble.sessions()[0], grey(100, 50), GetParam().orientation,
                                   ensemble.params().min_score);
    ASSERT_TRUE(found) << found.error().text();
    std::vector<std::array<double, 5>> got;
    for (const Detection& d : *found) {
        EXPECT_EQ(d.detector, 0);
        got.push_back({d.x1, d.y1, d.x2, d.y2, d.score});
    }
    // Compares order as well as values, and compares doubles exactly. The cases therefore use
    // scores that float32 holds exactly, such as 0.5 and 0.75, or widen the float as with 0.1F.
    EXPECT_EQ(got, GetParam().detections);
}

// In the first case 0.1F widens to slightly more than 0.1 and stays, label 2 goes despite its
// 0.99, and 0.05 is too weak. Mirroring back in a 100-wide image swaps the edges: 10..30 becomes
// 100 - 30 = 70 to 100 - 10 = 90, with y unchanged. In the third case the two boxes at 0.5 tie and
// keep the graph's order behind 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, DetectorPass,
    ::testing::Values(
        PassCase{
            "a_person_at_the_minimum_score_stays_another_class_goes",
            R"({"boxes":[[0,0,10,10],[50,0,60,10],[20,0,30,10]],"scores":[0.1,0.99,0.05],"labels":[1,2,1]})",
            Orientation::Plain,
            {{0, 0, 10, 10, static_cast<double>(0.1F)}}},
        PassCase{"mirrored_boxes_map_back",
                 R"({"boxes":[[10,5,30,45]],"scores":[0.5],"labels":[1]})",
                 Orientation::Mirrored,
                 {{70, 5, 90, 45, 0.5}}},
        PassCase{
            "kept_best_score_first",
            R"({"boxes":[[0,0,10,10],[20,0,30,10],[40,0,50,10]],"scores":[0.5,0.75,0.5],"labels":[1,1,1]})",
            Orientation::Plain,
            {{20, 0, 30, 10, 0.75}, {0, 0, 10, 10, 0.5}, {40, 0, 50, 10, 0.5}}},
        // The graph sees the input's own shape: W 100, H 50.
        PassCase{"the_input_tensor_is_one_by_three_by_h_by_w",
                 R"({"size_box":0.5})",
                 Orientation::Plain,
                 {{0, 0, 100, 50, 0.5}}}),
    [](const auto& test) { return std::string(test.param.name); });

// The smallest possible input: the graph answers with a box as large as its input, so both far
// edges must be 1.
TEST_F(Ensemble, AcceptsAOnePixelImage) {
    const FigCount ensemble = load(R"({"size_box":0.5})", ONE_PERSON);
    const auto found = detect_pass(ensemble.sessions()[0], grey(1, 1), Orientation::Plain, 0.1);
    ASSERT_TRUE(found) << found.error().text();
    ASSERT_EQ(found->size(), 1U);
    EXPECT_EQ((*found)[0].x2, 1);
    EXPECT_EQ((*found)[0].y2, 1);
}

// `kept` holds indices into `boxes`, strongest score first, so {1, 0} means that both stay and box
// 1 leads.
struct NmsCase {
    const char* name;
    std::vector<FloatBox> boxes;
    std::vector<float> scores;
    std::vector<std::size_t> kept;
};

class Suppression : public ::testing::TestWithParam<NmsCase> {};

// In the chain case box 0 drops box 1, with an overlap of 7 over a union of 13, about 0.54. Box 1
// would have dropped box 2 by the same ratio, but it is already gone, and boxes 0 and 2 share only
// 4 / 16 = 0.25, so box 2 stays.
TEST_P(Suppression, DropsTheWeakerOfTwoBoxesAboveTheIou) {
    EXPECT_EQ(nms(GetParam().boxes, GetParam().scores, NMS_IOU), GetParam().kept);
}

// Box 0 lies inside box 1 (1 high), so the IoU is box 0's width / 100.
INSTANTIATE_TEST_SUITE_P(
    Cases, Suppression,
    ::testing::Values(
        NmsCase{"iou_0_39_keeps_both", {{0, 0, 39, 1}, {0, 0, 100, 1}}, {0.8F, 0.9F}, {1, 0}},
        NmsCase{"iou_0_41_drops_the_weaker", {{0, 0, 41, 1}, {0, 0, 100, 1}}, {0.8F, 0.9F}, {1}},
        // 2 / 5 in float32 lies just above 0.4 in double.
        NmsCase{
            "iou_of_float_0_4_drops_the_weaker", {{0, 0, 2, 1}, {0, 0, 5, 1}}, {0.8F, 0.9F}, {1}},
        NmsCase{"a_suppressed_box_suppresses_nothing",
                {{0, 0, 10, 1}, {3, 0, 13, 1}, {6, 0, 16, 1}},
                {0.9F, 0.8F, 0.7F},
                {0, 2}},
        NmsCase{"equal_scores_keep_output_order",
                {{20, 0, 30, 1}, {0, 0, 10, 1}},
                {0.5F, 0.5F},
                {0, 1}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Preprocess, WritesPlanarChannelsAndMirrorsRows) {
    // 2 x 1: a red-ish pixel, then a blue-ish one.
    const vips_image::RgbImage image{2, 1, {255, 0, 51, 0, 102, 255}};
    // Interleaved bytes become one plane per channel, scaled by 1/255: red 255, 0, then green 0,
    // 102, then blue 51, 255.
    EXPECT_EQ(preprocess(image, Orientation::Plain),
              (std::vector<float>{1, 0, 0, 102 / 255.0F, 51 / 255.0F, 1}));
    // Mirroring reverses the pixels within each plane's row and leaves the order of the planes
    // alone, so red 1, 0 becomes 0, 1.
    EXPECT_EQ(preprocess(image, Orientation::Mirrored),
              (std::vector<float>{0, 1, 102 / 255.0F, 0, 1, 51 / 255.0F}));
}

}  // namespace
}  // namespace tolvane::figcount
