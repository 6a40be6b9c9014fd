// Clustering, the ground line, the per-detector counts and the verdict over
// tables of detections.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "figcount_detector/cluster.hpp"
#include "figcount_detector/round_to.hpp"
#include "figcount_detector/verdict.hpp"

namespace tolvane::figcount {
namespace {

// Two opposite corners in image coordinates. Y grows downward, so y2 is the bottom edge, where the
// feet are.
struct Box {
    double x1, y1, x2, y2;
};

// Detector 0 is reported as frcnn and 1 as maskrcnn in the results below.
Detection seen(Box box, double score, std::uint8_t detector) {
    return {box.x1, box.y1, box.x2, box.y2, score, detector};
}

// One person as both detectors report it.
std::vector<Detection> both(Box box, double score) {
    // Both detections have the same box and score, so they always fall into one cluster and add
    // one to each detector's count.
    return {seen(box, score, 0), seen(box, score, 1)};
}

// Keeps the order of the parts, which matters: detections with equal scores are taken in list
// order, and that decides which of them starts a cluster.
std::vector<Detection> joined(std::initializer_list<std::vector<Detection>> parts) {
    std::vector<Detection> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The anchor of most cases: 100 high, feet at y 200, centre at x 125.
constexpr Box ANCHOR{100, 100, 150, 200};

struct ExpectedCluster {
    // Positions in the input list, in the order of joining. The first is the detection that
    // started the cluster.
    std::vector<std::size_t> members;
    // The box of that first detection, not a union or an average of the members.
    Box box;
    // The score of the first detection, which is also the highest, since detections are taken from
    // the strongest down.
    double peak;
    // The detectors with at least one member here; the per-detector counts rest on this.
    std::set<std::uint8_t> detectors;
};

struct ClusterCase {
    const char* name;
    std::vector<Detection> detections;
    std::vector<ExpectedCluster> clusters;

    // The test library finds this when it prints a parameter. Without it a failure would show the
    // raw bytes of the struct instead of the case name.
    friend void PrintTo(const ClusterCase& c, std::ostream* out) { *out << c.name; }
};

class Clustering : public testing::TestWithParam<ClusterCase> {};

// Detections are visited by falling score. Each joins the first cluster whose box overlaps it by
// more than 0.4 of the smaller of the two areas, or else starts a new one.
TEST_P(Clustering, MergesBySmallerAreaIntoTheFirstQualifyingCluster) {
    const auto clusters = cluster_detections(GetParam().detections, FigCountParams{});
    // Fatal, because the loop indexes the expected clusters by the same position.
    ASSERT_EQ(clusters.size(), GetParam().clusters.size());
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const ExpectedCluster& want = GetParam().clusters[i];
        EXPECT_EQ(clusters[i].members, want.members) << "cluster " << i;
        // Exact comparison is right for coordinates and peak, which are carried over from one
        // detection without arithmetic.
        EXPECT_EQ(clusters[i].x1, want.box.x1) << "cluster " << i;
        EXPECT_EQ(clusters[i].y1, want.box.y1) << "cluster " << i;
        EXPECT_EQ(clusters[i].x2, want.box.x2) << "cluster " << i;
        EXPECT_EQ(clusters[i].y2, want.box.y2) << "cluster " << i;
        EXPECT_EQ(clusters[i].peak, want.peak) << "cluster " << i;
        EXPECT_EQ(clusters[i].detectors, want.detectors) << "cluster " << i;
    }
}

// In the second row the boxes share 9 by 9, which is 81 of 100, so they merge, and index 1 leads
// because of its 0.9 score. In the last row 4 by 10 is shared, 40 of 100, which only equals the
// threshold and keeps them apart. The row with the larger later member shows why the seed box
// stays fixed: a box that grew with each member could go on to swallow its neighbours.
INSTANTIATE_TEST_SUITE_P(
    Cases, Clustering,
    testing::Values(
        ClusterCase{"empty", {}, {}},
        ClusterCase{"seeds_by_score_whatever_the_list_order",
                    {seen({0, 0, 10, 10}, 0.5, 0), seen({1, 1, 11, 11}, 0.9, 1)},
                    {{{1, 0}, {1, 1, 11, 11}, 0.9, {0, 1}}}},
        ClusterCase{"equal_scores_keep_list_order",
                    {seen({0, 0, 10, 10}, 0.7, 1), seen({1, 1, 11, 11}, 0.7, 0)},
                    {{{0, 1}, {0, 0, 10, 10}, 0.7, {0, 1}}}},
        ClusterCase{"touching_edges_never_share",
                    {seen({0, 0, 10, 10}, 0.9, 0), seen({10, 0, 20, 10}, 0.8, 0),
                     seen({0, 10, 10, 20}, 0.7, 0)},
                    {{{0}, {0, 0, 10, 10}, 0.9, {0}},
                     {{1}, {10, 0, 20, 10}, 0.8, {0}},
                     {{2}, {0, 10, 10, 20}, 0.7, {0}}}},
        // Covers 0.5 of each; the first cluster wins though both qualify.
        ClusterCase{"two_qualifying_clusters_the_first_created_wins",
                    {seen({0, 0, 10, 10}, 0.9, 0), seen({10, 0, 20, 10}, 0.8, 0),
                     seen({5, 0, 15, 10}, 0.7, 1)},
                    {{{0, 2}, {0, 0, 10, 10}, 0.9, {0, 1}}, {{1}, {10, 0, 20, 10}, 0.8, {0}}}},
        // Intersection over union is 0.04; over the smaller area it is 1.
        ClusterCase{"a_small_box_inside_a_large_one_joins",
                    {seen({0, 0, 100, 100}, 0.9, 0), seen({40, 40, 60, 60}, 0.5, 1)},
                    {{{0, 1}, {0, 0, 100, 100}, 0.9, {0, 1}}}},
        ClusterCase{"a_larger_later_member_does_not_widen_the_seed_box",
                    {seen({10, 10, 20, 20}, 0.9, 0), seen({0, 0, 30, 30}, 0.6, 0)},
                    {{{0, 1}, {10, 10, 20, 20}, 0.9, {0}}}},
        // 0.4 of the smaller area exactly is not above the threshold.
        ClusterCase{"overlap_of_exactly_the_threshold_stays_apart",
                    {seen({0, 0, 10, 10}, 0.9, 0), seen({6, 0, 16, 10}, 0.8, 0)},
                    {{{0}, {0, 0, 10, 10}, 0.9, {0}}, {{1}, {6, 0, 16, 10}, 0.8, {0}}}}),
    [](const auto& test) { return std::string(test.param.name); });

const std::string NO_LINE = "no proposal strong enough to fix a ground line";

// One row: the detections and the verdict expected from them.
struct CountCase {
    const char* name;
    std::vector<Detection> detections;
    // Figures found by the ensemble, which may exceed what either detector found alone.
    std::uint64_t count;
    // Index 0 is frcnn and index 1 is maskrcnn.
    std::array<std::uint64_t, 2> per_detector;
    // One of three fixed values: 0.85 when the two detector counts are equal, 0.5 when they
    // differ, and 0.2 when no ground line could be set.
    double confidence;
    std::string reason;
    // Left edges of the figures, in result order.
    std::vector<double> lefts;

    friend void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }
};

class Counting : public testing::TestWithParam<CountCase> {};

// The strongest cluster becomes the anchor. Its height is the unit for judging the others, and its
// bottom edge is the ground line.
TEST_P(Counting, CountsFiguresOnTheGroundLine) {
    const CountCase& c = GetParam();
    const FigCountResult result = judge_detections(c.detections, FigCountParams{});
    EXPECT_EQ(result.count, c.count);
    // Both names are present even when a count is zero, so a reader of the result need not handle
    // a missing key.
    EXPECT_EQ(result.per_detector,
              (std::map<std::string, std::uint64_t>{{"frcnn", c.per_detector[0]},
                                                    {"maskrcnn", c.per_detector[1]}}));
    EXPECT_EQ(result.confidence, c.confidence);
    EXPECT_EQ(result.reason, c.reason);
    std::vector<double> lefts;
    // The figures are compared by left edge only; this shows both which clusters survived and in
    // what order.
    for (const Figure& figure : result.figures) lefts.push_back(figure.x);
    EXPECT_EQ(lefts, c.lefts);
}

// Agreement means equal detector counts, not the same people. In the case where each detector
// finds two, they share one and the total is three, yet the reason still says they agree.
std::string agree(int count) {
    return std::to_string(count) + " figure(s) on a common ground line; detectors agree";
}

// The anchor is 100 high, so a figure counts with a height of 35 to 200, feet at 160 to 240 and a
// centre at most 600 away, all limits included: centre 725 passes and 726 does not. With equal
// peaks, the left edge 100 proves which cluster anchored, as the count is 1 either way. The
// side-by-side pair shares 25 by 70, 0.35 of the area, so clustering keeps both; half the width
// overlaps, so only the stronger, at 125, is counted. The 0.3 minimum applies to the anchor alone,
// so a 0.1 figure still counts.
INSTANTIATE_TEST_SUITE_P(
    Cases, Counting,
    testing::Values(CountCase{"no_detections", {}, 0, {0, 0}, 0.2, NO_LINE, {}},
                    CountCase{"every_peak_below_the_anchor_minimum",
                              joined({both(ANCHOR, 0.29), both({300, 100, 350, 200}, 0.2)}),
                              0,
                              {0, 0},
                              0.2,
                              NO_LINE,
                              {}},
                    CountCase{"a_peak_of_exactly_the_minimum_anchors",
                              both(ANCHOR, 0.3),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    CountCase{"one_person_both_detectors_both_passes",
                              joined({both(ANCHOR, 0.95), both({101, 99, 151, 201}, 0.9)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    CountCase{
                        "one_person_seen_by_the_first_detector_only",
                        {seen(ANCHOR, 0.9, 0)},
                        1,
                        {1, 0},
                        0.5,
                        "1 figure(s) on a common ground line; detectors disagree ({'frcnn': 1, "
                        "'maskrcnn': 0}) -- 21.3% of such frames are misread",
                        {100}},
                    CountCase{"each_detector_finds_two_the_ensemble_three",
                              joined({{seen(ANCHOR, 0.9, 0), seen({300, 100, 350, 200}, 0.8, 0)},
                                      {seen({300, 100, 350, 200}, 0.85, 1),
                                       seen({500, 100, 550, 200}, 0.8, 1)}}),
                              3,
                              {2, 2},
                              0.85,
                              agree(3),
                              {100, 300, 500}},
                    CountCase{"figures_ordered_by_left_edge_not_peak",
                              joined({both({500, 100, 550, 200}, 0.9),
                                      both({300, 100, 350, 200}, 0.8), both(ANCHOR, 0.7)}),
                              3,
                              {3, 3},
                              0.85,
                              agree(3),
                              {100, 300, 500}},
                    CountCase{"equal_peaks_the_earlier_cluster_anchors",
                              joined({both(ANCHOR, 0.9), both({400, -100, 450, 200}, 0.9)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    CountCase{"height_of_0_34_anchors_is_not_counted",
                              joined({both(ANCHOR, 0.9), both({300, 166, 320, 200}, 0.5)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    CountCase{"height_of_exactly_0_35_anchors_is_counted",
                              joined({both(ANCHOR, 0.9), both({300, 165, 320, 200}, 0.5)}),
                              2,
                              {2, 2},
                              0.85,
                              agree(2),
                              {100, 300}},
                    CountCase{"height_of_exactly_2_anchors_is_counted",
                              joined({both(ANCHOR, 0.9), both({300, 0, 350, 200}, 0.5)}),
                              2,
                              {2, 2},
                              0.85,
                              agree(2),
                              {100, 300}},
                    CountCase{"height_of_2_01_anchors_is_not_counted",
                              joined({both(ANCHOR, 0.9), both({300, -1, 350, 200}, 0.5)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    CountCase{"feet_0_41_anchors_below_are_not_counted",
                              joined({both(ANCHOR, 0.9), both({300, 141, 350, 241}, 0.5)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    CountCase{"feet_0_41_anchors_above_are_not_counted",
                              joined({both(ANCHOR, 0.9), both({300, 59, 350, 159}, 0.5)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    CountCase{"feet_exactly_0_4_anchors_off_are_counted",
                              joined({both(ANCHOR, 0.9), both({300, 140, 350, 240}, 0.5),
                                      both({500, 60, 550, 160}, 0.5)}),
                              3,
                              {3, 3},
                              0.85,
                              agree(3),
                              {100, 300, 500}},
                    CountCase{"centre_exactly_6_anchors_aside_is_counted",
                              joined({both(ANCHOR, 0.9), both({700, 100, 750, 200}, 0.5)}),
                              2,
                              {2, 2},
                              0.85,
                              agree(2),
                              {100, 700}},
                    CountCase{"centre_beyond_6_anchors_aside_is_not_counted",
                              joined({both(ANCHOR, 0.9), both({701, 100, 751, 200}, 0.5)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {100}},
                    // Different depths, so two clusters, but half the width overlaps.
                    CountCase{"side_by_side_duplicates_count_once",
                              joined({both(ANCHOR, 0.9), both({125, 130, 175, 230}, 0.95)}),
                              1,
                              {1, 1},
                              0.85,
                              agree(1),
                              {125}},
                    CountCase{"a_weak_figure_counts_once_a_ground_line_is_fixed",
                              joined({both(ANCHOR, 0.9), both({300, 100, 350, 200}, 0.1)}),
                              2,
                              {2, 2},
                              0.85,
                              agree(2),
                              {100, 300}}),
    [](const auto& test) { return std::string(test.param.name); });

// Width and height are taken from the unrounded corners and rounded afterwards: 62.36 - 12.35 =
// 50.01 gives 50.0, while subtracting rounded corners would give 62.4 - 12.3 = 50.1. The detector
// names follow the ids even though detector 1 has the higher score and starts the cluster.
TEST(Figures, RoundBoxesAndPeaksAndNameDetectorsInIdOrder) {
    const std::vector<Detection> detections{seen({12.35, 20.04, 62.36, 120.06}, 0.98765, 1),
                                            seen({12.35, 20.04, 62.36, 120.06}, 0.5, 0)};
    const auto result = judge_detections(detections, FigCountParams{});
    // Fatal, since figures[0] is read next.
    ASSERT_EQ(result.figures.size(), 1U);
    EXPECT_EQ(result.figures[0], (Figure{.x = 12.3,
                                         .y = 20.0,
                                         .w = 50.0,
                                         .h = 100.0,
                                         .score = 0.988,
                                         .detectors = {"frcnn", "maskrcnn"}}));
}

// One row: a value, the decimals to keep, and the exact double that must come back.
struct RoundCase {
    double value;
    int decimals;
    double rounded;
};

class RoundTo : public testing::TestWithParam<RoundCase> {};

TEST_P(RoundTo, RoundsTheExactBinaryValue) {
    // Compared without tolerance, because the result must be the very double that the short
    // decimal literal stands for.
    EXPECT_EQ(round_to(GetParam().value, GetParam().decimals), GetParam().rounded);
}

// The double nearest to 12.35 lies slightly below it, so the right answer is 12.3. Multiplying by
// 10 first would round to exactly 123.5 and lose that, ending in 12.4. True halves exist only
// where the binary form is exact: 0.125 goes down to 0.12, 0.375 up to 0.38, and -2.5 to -2. A
// value as large as 1e300 has no fraction and must come back unchanged.
INSTANTIATE_TEST_SUITE_P(Values, RoundTo,
                         testing::Values(RoundCase{12.35, 1, 12.3}, RoundCase{0.98765, 3, 0.988},
                                         // exact halves go to the even digit
                                         RoundCase{0.125, 2, 0.12}, RoundCase{0.375, 2, 0.38},
                                         RoundCase{-2.5, 0, -2}, RoundCase{1e300, 1, 1e300}));

}  // namespace
}  // namespace tolvane::figcount
