// A record written as its generic value's text: the same bytes as the value
// built by to_value and written by write_compact, for every kind of member
// whose order, form or bytes the round through the value changes; and the
// text another process wrote of a record laid out so without being read
// where it is exactly what the writer writes, and read as before where not.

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
    // The expected text further down has 0.1F as 0.1, not as 0.10000000149011612, the digits of
    // the double it widens to. That is why a float stands beside the double `exact`.
    float weight = 0;
    double exact = 0;
};
// Boost.Describe reports just the members listed here, so a member added to the struct has to be
// added to this list as well. The keys sort as alpha, exact, weight, zeta, which is neither the
// order of the struct nor of the list.
BOOST_DESCRIBE_STRUCT(Mark, (), (zeta, alpha, weight, exact))
constexpr auto json_record(std::type_identity<Mark>) {
    return json::record({}, json::field("alpha", json::Flag::Optional | json::Flag::SkipIfAbsent));
}

// The tag of an internally tagged union sorts among the members.
struct Waiting {
    std::string zone;
    std::int64_t able = 0;
};
// With the tag "phase" put in, the sorted order is able, phase, zone. The tag lands between two
// members, so writing it first or last would give the wrong bytes.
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
    // In byte order "data" comes before "type", so the content has to be laid out ahead of the tag
    // that names its alternative.
    return json::adjacent_tag("type", "data");
}

// The cases below fill this struct by position, so reordering members means reordering their
// initialisers too. The sorted keys are big, counts, extra, marks, progress, step, title.
struct Board {
    std::string title;
    std::vector<Mark> marks;
    std::map<std::string, std::int64_t> counts;
    nlohmann::json extra;
    // A default Board holds the first alternative, a Waiting with an empty zone and able 0,
    // because a std::variant starts out with its first type.
    Progress progress;
    std::optional<Step> step;
    std::uint64_t big = 0;
};
BOOST_DESCRIBE_STRUCT(Board, (), (title, marks, counts, extra, progress, step, big))

struct GenericCase {
    const char* name;
    // The board is built when the test body calls this, not when the table is registered.
    std::function<Board()> board;
};

class GenericText : public ::testing::TestWithParam<GenericCase> {};

TEST_P(GenericText, IsTheTextOfTheGenericValue) {
    const Board board = GetParam().board();
    // The right side is the reference: it builds the whole value and then writes it. The left side
    // has to reach the same bytes for the same board.
    EXPECT_EQ(json::to_generic_text(board), json::write_compact(json::to_value(board)));
}

INSTANTIATE_TEST_SUITE_P(
    Table, GenericText,
    ::testing::Values(
        GenericCase{"empty_containers", [] { return Board{}; }},
        GenericCase{"nested_records_and_unions_out_of_order",
                    [] {
                        // The second mark has no alpha, so its key is left out while its neighbour
                        // keeps it. The last member is 18446744073709551615, which a signed 64-bit
                        // integer can't hold, so it has to stay unsigned on both routes.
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
                        // These are values where a float and its widened double easily part: 0.1F
                        // has no exact binary form, -0.0F must keep its sign, and 3.4028235e38F is
                        // the largest finite float. JSON has no number for NaN or infinity, so
                        // both routes must agree on what is written instead.
                        for (float weight : {0.1F, 1e-6F, 1e14F, -0.0F, 3.4028235e38F,
                                             std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity()}) {
                            // The double 1e-6 sits beside the float 1e-6F of the same loop.
                            // Widening that float gives a slightly different double, so the two
                            // members can't share one conversion.
                            board.marks.push_back({"z", std::nullopt, weight, 1e-6});
                        }
                        return board;
                    }},
        GenericCase{"generic_member_with_nested_objects",
                    [] {
                        // Objects occur here inside an array and inside another object, so sorting
                        // the top level alone is not enough. The empty key comes before every
                        // other key: "", a, b.
                        return Board{.extra = nlohmann::json::parse(
                                         R"({"b":[{"y":1,"x":2}],"a":{"d":[],"c":null},"":0})")};
                    }},
        GenericCase{"invalid_utf8_in_texts_and_keys",
                    [] {
                        // The byte C3 opens a two-byte character that never ends, and FF and FE
                        // occur nowhere in UTF-8. One key is U+FFFD itself and another is an
                        // invalid byte followed by z, so keys with replaced bytes still have to
                        // come out in the order the value gives them.
                        return Board{.title = "a\xC3",
                                     .marks = {{"\xFF\xFE", "\"quoted\"\n", 0, 0}},
                                     .counts = {{"\xFFz", 1}, {"\xEF\xBF\xBD", 2}, {"y", 3}}};
                    }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(GenericText, SortsEveryObjectByItsKeys) {
    const Board board{"t",     {{"z", "a", 0.1F, 2}}, {{"b", 2}, {"a", 1}},
                      nullptr, Waiting{"north", 3},   std::nullopt,
                      7};
    // The text is spelled out here, so the test still fails if the direct route and the route
    // through the value go wrong in the same way. The absent `step` appears as null, since only
    // `alpha` is marked to be skipped.
    EXPECT_EQ(json::to_generic_text(board),
              R"({"big":7,"counts":{"a":1,"b":2},"extra":null,)"
              R"("marks":[{"alpha":"a","exact":2.0,"weight":0.1,"zeta":"z"}],)"
              R"("progress":{"able":3,"phase":"waiting","zone":"north"},"step":null,"title":"t"})");
}

// A peer's record: keys declared against byte order, an optional left out
// when absent beside one written as null, a defaulted member, and every kind
// of member whose written text is laid out without being read.
struct Still {
    std::string status;
    std::optional<std::int64_t> seed;
    std::string backend;
};
BOOST_DESCRIBE_STRUCT(Still, (), (status, seed, backend))
constexpr auto json_record(std::type_identity<Still>) {
    // The record-wide option leaves out an absent `seed`, so a Still is written with two or three
    // keys. Default lets `status` be missing when read.
    return json::record({.skip_absent = true}, json::field("status", json::Flag::Default),
                        json::field("seed", json::Flag::Optional));
}

struct Entry {
    std::string zeta;
    std::optional<std::string> alpha;
    std::optional<std::string> note;
    std::int64_t order = 0;
    // The width matters: 255 is the largest level that can be written, and a case below gives 256
    // to check that it is not taken.
    std::uint8_t level = 0;
    double length = 0;
    bool ready = false;
    std::vector<Still> stills;
    // An absent element can't be left out of an array without moving the ones after it, so it is
    // written as null.
    std::vector<std::optional<std::int64_t>> gaps;
};
BOOST_DESCRIBE_STRUCT(Entry, (), (zeta, alpha, note, order, level, length, ready, stills, gaps))
constexpr auto json_record(std::type_identity<Entry>) {
    // Default concerns reading. The writer still writes `order`, so a text without it can be read
    // but is not one the writer made.
    return json::record({}, json::field("alpha", json::Flag::Optional | json::Flag::SkipIfAbsent),
                        json::field("order", json::Flag::Default));
}

struct Listing {
    std::vector<Entry> entries;
};
BOOST_DESCRIBE_STRUCT(Listing, (), (entries))

struct WrittenCase {
    const char* name;
    std::function<Listing()> listing;
};

class WrittenText : public ::testing::TestWithParam<WrittenCase> {};

TEST_P(WrittenText, IsLaidOutAsTheGenericTextOfItsValue) {
    const Listing listing = GetParam().listing();
    const std::string written = json::to_text(listing);
    // The function returns an optional, so this checks two things at once: that the writer's own
    // text is recognised, and that it is rearranged into the right bytes. A nullopt fails the
    // comparison.
    EXPECT_EQ(json::written_text_as_generic<Listing>(written), json::to_generic_text(listing))
        << written;
    // This call also accepts text that has to be read first, so its result alone would not show
    // that the text was recognised as the writer's.
    EXPECT_EQ(json::generic_text_from_text<Listing>(written), json::to_generic_text(listing));
}

std::string every_control_character() {
    std::string text;
    // The run starts with the zero byte. Appending char by char keeps it, where building the
    // string from a C literal would stop there.
    for (char c = 0; c < 0x20; ++c) text += c;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WrittenText,
    ::testing::Values(
        WrittenCase{"no_entries", [] { return Listing{}; }},
        WrittenCase{"an_entry_of_empty_values", [] { return Listing{{Entry{}}}; }},
        WrittenCase{"every_member_given",
                    [] {
                        // Level 255 is the top of its type. The second still has no seed, so its
                        // key is left out, while the missing middle element of `gaps` stays as
                        // null between 1 and -1.
                        return Listing{{Entry{"z",
                                              "a",
                                              "n",
                                              -3,
                                              255,
                                              2.5,
                                              true,
                                              {{"rendered", 42, "cloud"}, {"error", {}, ""}},
                                              {1, std::nullopt, -1}}}};
                    }},
        WrittenCase{"texts_the_writer_escapes",
                    [] {
                        Entry entry;
                        // After the 32 control characters come a quote and a backslash, which JSON
                        // must escape, then a solidus and the byte 7F, which it lets stand as they
                        // are.
                        entry.zeta = every_control_character() + "\"\\/\x7F";
                        // These are characters of two, three and four bytes, to cover each length
                        // of a multi-byte UTF-8 sequence.
                        entry.alpha = "Caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x8E\xAC";
                        // C3 is followed by a space instead of its second byte, and ED A0 80
                        // encodes a surrogate, which UTF-8 forbids.
                        entry.note = "half \xC3 a \xED\xA0\x80 pair";  // written as U+FFFD
                        return Listing{{entry}};
                    }},
        WrittenCase{"numbers_at_their_limits",
                    [] {
                        Listing listing;
                        // The whole numbers 5.0 and 123456789012.0 must keep the form of a double,
                        // while 1e300 and 1.5e-7 reach far above and below the range of plain
                        // digits.
                        for (double length : {0.1, -0.0, 1e300, 1.5e-7, 5.0, 123456789012.0}) {
                            Entry entry;
                            // The lowest value has a magnitude one greater than the highest, so
                            // code that checks the digits before applying the sign can go wrong
                            // just here.
                            entry.order = std::numeric_limits<std::int64_t>::min();
                            entry.length = length;
                            entry.stills = {{"s", std::numeric_limits<std::int64_t>::max(), "b"}};
                            listing.entries.push_back(entry);
                        }
                        return listing;
                    }}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Text the writer would not have written this way.
struct OtherTextCase {
    const char* name;
    std::string text;
};

class OtherText : public ::testing::TestWithParam<OtherTextCase> {};

TEST_P(OtherText, IsReadAndWrittenAsBefore) {
    const std::string& text = GetParam().text;
    // Each text in the table must be turned down here, whether or not it can be read. A nullopt
    // means the text is not the writer's form, not that it is bad JSON.
    EXPECT_EQ(json::written_text_as_generic<Listing>(text), std::nullopt);
    auto read = json::from_text<Listing>(text);
    auto laid_out = json::generic_text_from_text<Listing>(text);
    if (!read) {
        ASSERT_FALSE(laid_out) << *laid_out;
        // When reading fails, the caller must see the reader's message and position unchanged,
        // with no sign that another route was tried first.
        EXPECT_EQ(laid_out.error().display(), read.error().display());
        return;
    }
    ASSERT_TRUE(laid_out) << laid_out.error().display();
    // The expected text comes from the record that was read, not from the input. A defaulted
    // member missing from the input therefore shows up with its default.
    EXPECT_EQ(*laid_out, json::to_generic_text(*read));
}

// One entry, each member as the writer writes it but for `zeta` and `length`.
std::string entry_of(std::string_view zeta, std::string_view length = "1.0") {
    return R"({"entries":[{"zeta":)" + std::string(zeta) +
           R"(,"alpha":"a","note":null,"order":1,"level":2,"length":)" + std::string(length) +
           R"(,"ready":false,"stills":[],"gaps":[]}]})";
}

// Many cases hold the same value as a text the writer makes, but spell it differently: "a\/b" for
// "a/b", 1.50 for 1.5, or keys already sorted. Others, such as 01 or a level of 256, have to reach
// the reader for its verdict. A new case must differ from the writer's form in some byte, or the
// nullopt check fails.
INSTANTIATE_TEST_SUITE_P(
    Table, OtherText,
    ::testing::Values(
        OtherTextCase{"empty", ""}, OtherTextCase{"null", "null"},
        OtherTextCase{"spaced", R"({"entries": []})"},
        OtherTextCase{"a_final_line_break", "{\"entries\":[]}\n"},
        OtherTextCase{"an_unknown_key", R"({"entries":[],"more":1})"},
        OtherTextCase{"a_key_twice", R"({"entries":[],"entries":[]})"},
        OtherTextCase{"keys_in_byte_order",
                      R"({"entries":[{"alpha":"a","gaps":[],"length":1.0,"level":2,"note":null,)"
                      R"("order":1,"ready":false,"stills":[],"zeta":"z"}]})"},
        OtherTextCase{"a_defaulted_member_missing",
                      R"({"entries":[{"zeta":"z","note":null,"level":2,"length":1.0,)"
                      R"("ready":false,"stills":[],"gaps":[]}]})"},
        OtherTextCase{"null_for_a_member_left_out_when_absent",
                      R"({"entries":[{"zeta":"z","alpha":null,"note":null,"order":1,"level":2,)"
                      R"("length":1.0,"ready":false,"stills":[],"gaps":[]}]})"},
        OtherTextCase{"null_for_a_text", entry_of("null")},
        OtherTextCase{"an_escaped_solidus", entry_of(R"("a\/b")")},
        OtherTextCase{"a_letter_escaped", entry_of(R"("\u0041")")},
        OtherTextCase{"a_line_feed_in_long_form", entry_of(R"("\u000a")")},
        OtherTextCase{"a_control_escape_in_capitals", entry_of(R"("\u001F")")},
        OtherTextCase{"a_surrogate_pair_escaped", entry_of(R"("\ud83c\udfac")")},
        OtherTextCase{"a_raw_tab", entry_of("\"\t\"")},
        OtherTextCase{"invalid_utf8", entry_of("\"\xC3\"")},
        OtherTextCase{"a_double_without_its_fraction", entry_of(R"("z")", "1")},
        OtherTextCase{"a_double_in_another_form", entry_of(R"("z")", "1E5")},
        OtherTextCase{"a_double_with_a_trailing_zero", entry_of(R"("z")", "1.50")},
        OtherTextCase{"an_integer_with_a_leading_zero",
                      R"({"entries":[{"zeta":"z","note":null,"order":01,"level":2,"length":1.0,)"
                      R"("ready":false,"stills":[],"gaps":[]}]})"},
        OtherTextCase{"minus_zero_as_an_integer",
                      R"({"entries":[{"zeta":"z","note":null,"order":-0,"level":2,"length":1.0,)"
                      R"("ready":false,"stills":[],"gaps":[]}]})"},
        OtherTextCase{"an_integer_past_its_width",
                      R"({"entries":[{"zeta":"z","note":null,"order":1,"level":256,"length":1.0,)"
                      R"("ready":false,"stills":[],"gaps":[]}]})"},
        OtherTextCase{"a_record_as_an_array",
                      R"({"entries":[["z","a",null,1,2,1.0,false,[],[]]]})"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace tolvane::json_generic_text_test
