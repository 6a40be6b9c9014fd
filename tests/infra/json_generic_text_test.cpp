// A record written as its generic value's text: the same bytes as the value
// built by to_value and written by write_compact, for every kind of member
// whose order, form or bytes the round through the value changes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/json/generic_text.hpp"

namespace tolvane::json_generic_text_test {

namespace json = tolvane::json;

// Members declared against byte order, one of them skipped when absent.
struct Mark {
    std::string zeta;
    std::optional<std::string> alpha;
    float weight = 0;
    double exact = 0;
};
BOOST_DESCRIBE_STRUCT(Mark, (), (zeta, alpha, weight, exact))
constexpr auto json_record(std::type_identity<Mark>) {
    return json::record({}, json::field("alpha", json::Flag::Optional | json::Flag::SkipIfAbsent));
}

// The tag of an internally tagged union sorts among the members.
struct Waiting {
    std::string zone;
    std::int64_t able = 0;
};
BOOST_DESCRIBE_STRUCT(Waiting, (), (zone, able))
struct Finished {};
BOOST_DESCRIBE_STRUCT(Finished, (), ())
struct Progress : std::variant<Waiting, Finished> {
    using variant::variant;
};
constexpr auto json_union(std::type_identity<Progress>) {
    return json::internal_tag("phase", json::Rename::Snake);
}
struct Step : std::variant<Waiting, Finished> {
    using variant::variant;
};
constexpr auto json_union(std::type_identity<Step>) {
    return json::adjacent_tag("type", "data");
}

struct Board {
    std::string title;
    std::vector<Mark> marks;
    std::map<std::string, std::int64_t> counts;
    nlohmann::json extra;
    Progress progress;
    std::optional<Step> step;
    std::uint64_t big = 0;
};
BOOST_DESCRIBE_STRUCT(Board, (), (title, marks, counts, extra, progress, step, big))

struct GenericCase {
    const char* name;
    std::function<Board()> board;
};

class GenericText : public ::testing::TestWithParam<GenericCase> {};

TEST_P(GenericText, IsTheTextOfTheGenericValue) {
    const Board board = GetParam().board();
    EXPECT_EQ(json::to_generic_text(board), json::write_compact(json::to_value(board)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenericText,
    ::testing::Values(
        GenericCase{"empty_containers", [] { return Board{}; }},
        GenericCase{"nested_records_and_unions_out_of_order",
                    [] {
                        return Board{"t",
                                     {{"z1", "a1", 1.5F, 2.5}, {"z2", std::nullopt, 0, -1}},
                                     {{"b", 2}, {"a", 1}},
                                     nullptr,
                                     Waiting{"north", 3},
                                     Step{Waiting{"south", -4}},
                                     std::numeric_limits<std::uint64_t>::max()};
                    }},
        GenericCase{"unit_alternatives",
                    [] { return Board{.progress = Finished{}, .step = Step{Finished{}}}; }},
        GenericCase{"floats_the_value_widens",
                    [] {
                        Board board;
                        for (float weight : {0.1F, 1e-6F, 1e14F, -0.0F, 3.4028235e38F,
                                             std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity()}) {
                            board.marks.push_back({"z", std::nullopt, weight, 1e-6});
                        }
                        return board;
                    }},
        GenericCase{"generic_member_with_nested_objects",
                    [] {
                        return Board{.extra = nlohmann::json::parse(
                                         R"({"b":[{"y":1,"x":2}],"a":{"d":[],"c":null},"":0})")};
                    }},
        GenericCase{"invalid_utf8_in_texts_and_keys",
                    [] {
                        return Board{.title = "a\xC3",
                                     .marks = {{"\xFF\xFE", "\"quoted\"\n", 0, 0}},
                                     .counts = {{"\xFFz", 1}, {"\xEF\xBF\xBD", 2}, {"y", 3}}};
                    }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GenericText, SortsEveryObjectByItsKeys) {
    const Board board{"t",     {{"z", "a", 0.1F, 2}}, {{"b", 2}, {"a", 1}},
                      nullptr, Waiting{"north", 3},   std::nullopt,
                      7};
    EXPECT_EQ(json::to_generic_text(board),
              R"({"big":7,"counts":{"a":1,"b":2},"extra":null,)"
              R"("marks":[{"alpha":"a","exact":2.0,"weight":0.1,"zeta":"z"}],)"
              R"("progress":{"able":3,"phase":"waiting","zone":"north"},"step":null,"title":"t"})");
}

}  // namespace tolvane::json_generic_text_test
