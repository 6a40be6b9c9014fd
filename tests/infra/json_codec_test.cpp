// Reading and writing of described records, enumerations and tagged unions.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "infra/json/codec.hpp"
#include "infra/large_blocks.hpp"
#include "support/peak_memory.hpp"

namespace tolvane::json_codec_test {

namespace json = tolvane::json;

enum class Domain { Project, FileTree, ShotList };
BOOST_DESCRIBE_ENUM(Domain, Project, FileTree, ShotList)
constexpr auto json_enum(std::type_identity<Domain>) {
    return json::enumeration(json::Rename::Snake, json::name(Domain::ShotList, "shots"));
}

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};
BOOST_DESCRIBE_STRUCT(Point, (), (x, y))

// One member of every kind the codec supports.
struct Everything {
    bool flag = false;
    std::int8_t i8 = 0;
    std::int16_t i16 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    std::uint8_t u8 = 0;
    std::uint16_t u16 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    std::string text;
    std::optional<std::string> maybe;
    std::vector<Point> points;
    std::map<std::string, std::int32_t> counts;
    Domain domain = Domain::Project;
    Point nested;
    nlohmann::json doc;
    bool operator==(const Everything&) const = default;
};
BOOST_DESCRIBE_STRUCT(Everything, (),
                      (flag, i8, i16, i32, i64, u8, u16, u32, u64, f32, f64, text, maybe, points,
                       counts, domain, nested, doc))

Everything sample() {
    Everything e;
    e.flag = true;
    e.i8 = -128;
    e.i16 = -32768;
    e.i32 = -2147483647 - 1;
    e.i64 = std::numeric_limits<std::int64_t>::min();
    e.u8 = 255;
    e.u16 = 65535;
    e.u32 = 4294967295u;
    e.u64 = std::numeric_limits<std::uint64_t>::max();
    e.f32 = 0.1f;
    e.f64 = 0.3;
    e.text = "line\n\"quoted\" \\ tab\t \x01 é";
    e.maybe = "here";
    e.points = {{1, 2}, {-3, 4}};
    e.counts = {{"b", 2}, {"a", 1}};
    e.domain = Domain::ShotList;
    e.nested = {7, 8};
    e.doc = nlohmann::json::parse(
        R"({"type":"doc","content":[{"type":"paragraph"}],"attrs":{"z":1,"a":2.5}})");
    return e;
}

constexpr const char* SAMPLE_TEXT =
    R"({"flag":true,"i8":-128,"i16":-32768,"i32":-2147483648,"i64":-9223372036854775808,)"
    R"("u8":255,"u16":65535,"u32":4294967295,"u64":18446744073709551615,"f32":0.1,"f64":0.3,)"
    R"("text":"line\n\"quoted\" \\ tab\t \u0001 é","maybe":"here",)"
    R"("points":[{"x":1,"y":2},{"x":-3,"y":4}],"counts":{"a":1,"b":2},"domain":"shots",)"
    R"("nested":{"x":7,"y":8},)"
    R"("doc":{"attrs":{"a":2.5,"z":1},"content":[{"type":"paragraph"}],"type":"doc"}})";

// A long text written twice on a worker thread, as a large document's answer
// is: grown by copies, it would leave its smaller rooms at the free end of
// that thread's heap, where they stay.
TEST(JsonCodec, ALongTextWrittenOnAWorkerIsNotKeptResident) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    const std::string text(std::size_t{16} << 20, 'r');
    const long long kept = testing::resident_growth([&] {
        std::thread([&] {
            for (int answer = 0; answer < 2; ++answer) {
                EXPECT_EQ(json::to_text(text).size(), text.size() + 2);
            }
        }).join();
        give_back_freed_memory();
    });
    EXPECT_LT(kept, static_cast<long long>(text.size() / 8)) << kept / 1024 << " KiB";
}

TEST(JsonCodec, EveryKindWritesInDeclarationOrder) {
    EXPECT_EQ(json::to_text(sample()), SAMPLE_TEXT);
}

TEST(JsonCodec, EveryKindRoundTripsThroughTextAndValue) {
    auto from_text = json::from_text<Everything>(SAMPLE_TEXT);
    ASSERT_TRUE(from_text) << from_text.error().display();
    EXPECT_EQ(*from_text, sample());

    nlohmann::json value = json::to_value(sample());
    EXPECT_EQ(json::write_compact(value), json::write_compact(nlohmann::json::parse(SAMPLE_TEXT)));
    auto from_value = json::from_value<Everything>(value);
    ASSERT_TRUE(from_value) << from_value.error().display();
    EXPECT_EQ(*from_value, sample());
}

TEST(JsonCodec, ReadsRecordFromArrayInDeclarationOrder) {
    auto point = json::from_text<Point>("[5, -6]");
    ASSERT_TRUE(point);
    EXPECT_EQ(*point, (Point{5, -6}));
    auto from_value = json::from_value<Point>(nlohmann::json::array({1, 2}));
    ASSERT_TRUE(from_value);
    EXPECT_EQ(*from_value, (Point{1, 2}));
}

TEST(JsonCodec, IgnoresUnknownKeysOfEveryShape) {
    auto point =
        json::from_text<Point>(R"({"z":{"deep":[1,{"a":null}],"s":"\u00e9"},"x":1,"y":2,"w":[]})");
    ASSERT_TRUE(point) << point.error().display();
    EXPECT_EQ(*point, (Point{1, 2}));
    // A value passed over is never converted, so one out of range is no fault.
    auto past_range = json::from_text<Point>(R"({"big":[1e400,-1e400],"x":1,"y":2})");
    ASSERT_TRUE(past_range) << past_range.error().display();
    EXPECT_EQ(*past_range, (Point{1, 2}));
}

// ---- presence rules ----------------------------------------------------------

struct Presence {
    std::string required;
    std::optional<std::string> nullable;
    std::string optional_text;
    bool optional_flag = true;  // Optional resets it to its empty value
    std::vector<int> optional_list;
    std::int32_t with_default = 42;
    std::optional<std::int32_t> skipped;
};
BOOST_DESCRIBE_STRUCT(Presence, (),
                      (required, nullable, optional_text, optional_flag, optional_list,
                       with_default, skipped))
constexpr auto json_record(std::type_identity<Presence>) {
    return json::record({}, json::field("optional_text", json::Flag::Optional),
                        json::field("optional_flag", json::Flag::Optional),
                        json::field("optional_list", json::Flag::Optional),
                        json::field("with_default", json::Flag::Default),
                        json::field("skipped", json::Flag::Optional | json::Flag::SkipIfAbsent));
}

TEST(JsonCodec, MissingMembersTakeTheirRule) {
    auto read = json::from_text<Presence>(R"({"required":"r"})");
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->required, "r");
    EXPECT_EQ(read->nullable, std::nullopt);
    EXPECT_EQ(read->optional_text, "");
    EXPECT_FALSE(read->optional_flag);
    EXPECT_TRUE(read->optional_list.empty());
    EXPECT_EQ(read->with_default, 42);
    EXPECT_EQ(read->skipped, std::nullopt);

    auto missing = json::from_text<Presence>(R"({"nullable":null})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "missing field `required` at line 1 column 17");
}

TEST(JsonCodec, NullableWrittenAsNullUnlessSkipped) {
    Presence p;
    p.required = "r";
    EXPECT_EQ(json::to_text(p),
              R"({"required":"r","nullable":null,"optional_text":"","optional_flag":true,)"
              R"("optional_list":[],"with_default":42})");
    p.skipped = 3;
    EXPECT_EQ(json::to_text(p).substr(json::to_text(p).size() - 12), R"("skipped":3})");
}

TEST(JsonCodec, ShortArrayFillsOptionalAndDefaultMembers) {
    auto read = json::from_text<Presence>(R"(["r",null])");
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->with_default, 42);
    EXPECT_EQ(json::from_text<Presence>(R"(["r"])").error().display(),
              "invalid length 1, expected struct Presence with 7 elements at line 1 column 5");
}

// A camelCase record that leaves out absent optional members, with a renamed member.
struct McpDataChanged {
    std::string project_id;
    std::string type_;
    std::optional<std::string> parent_id;
    std::optional<std::string> file_path;
};
BOOST_DESCRIBE_STRUCT(McpDataChanged, (), (project_id, type_, parent_id, file_path))
constexpr auto json_record(std::type_identity<McpDataChanged>) {
    return json::record({.casing = json::Casing::Camel, .skip_absent = true},
                        json::field("type_", "type"),
                        json::field("file_path", json::Flag::Optional));
}

TEST(JsonCodec, CamelCaseKeysAndRecordWideSkip) {
    McpDataChanged m{"p1", "files", std::nullopt, std::nullopt};
    EXPECT_EQ(json::to_text(m), R"({"projectId":"p1","type":"files","parentId":null})");
    m.file_path = "a/b.md";
    EXPECT_EQ(json::to_text(m),
              R"({"projectId":"p1","type":"files","parentId":null,"filePath":"a/b.md"})");
    auto read = json::from_text<McpDataChanged>(R"({"projectId":"p2","type":"shots"})");
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->project_id, "p2");
    EXPECT_EQ(read->type_, "shots");
    EXPECT_EQ(json::from_text<McpDataChanged>(R"({"project_id":"p"})").error().message,
              "missing field `projectId`");

    std::vector<std::string> keys;
    json::for_each_field<McpDataChanged>([&](auto field) { keys.emplace_back(field.key); });
    EXPECT_EQ(keys, (std::vector<std::string>{"projectId", "type", "parentId", "filePath"}));
}

// ---- enumerations and unions -------------------------------------------------

enum class Rule { ReauthRequired, SignedIn };
BOOST_DESCRIBE_ENUM(Rule, ReauthRequired, SignedIn)

struct EnumCase {
    json::Rename rule;
    const char* name;
};

class EnumRename : public ::testing::TestWithParam<EnumCase> {};

TEST_P(EnumRename, DerivesWireName) {
    EXPECT_EQ(json::rename_variant("ReauthRequired", GetParam().rule), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Rules, EnumRename,
                         ::testing::Values(EnumCase{json::Rename::AsDeclared, "ReauthRequired"},
                                           EnumCase{json::Rename::Lower, "reauthrequired"},
                                           EnumCase{json::Rename::Snake, "reauth_required"},
                                           EnumCase{json::Rename::Kebab, "reauth-required"},
                                           EnumCase{json::Rename::Camel, "reauthRequired"},
                                           EnumCase{json::Rename::ScreamingSnake,
                                                    "REAUTH_REQUIRED"}));

TEST(JsonCodec, EnumsAreBareStrings) {
    EXPECT_EQ(
        json::to_text(std::vector<Domain>{Domain::Project, Domain::FileTree, Domain::ShotList}),
        R"(["project","file_tree","shots"])");
    EXPECT_EQ(json::to_text(Rule::ReauthRequired), R"("ReauthRequired")");
    EXPECT_EQ(*json::from_text<Domain>(R"("file_tree")"), Domain::FileTree);
    EXPECT_EQ(*json::from_text<Domain>(R"({"shots":null})"), Domain::ShotList);
    EXPECT_EQ(json::from_text<Domain>(R"("shot_list")").error().display(),
              "unknown variant `shot_list`, expected one of `project`, `file_tree`, `shots` at "
              "line 1 column 11");
    EXPECT_EQ(json::from_value<Domain>(nlohmann::json(5)).error().display(),
              "invalid type: integer `5`, expected string or map");
}

struct Downloading {
    std::uint8_t pct = 0;
    std::optional<std::string> file;
    bool operator==(const Downloading&) const = default;
};
BOOST_DESCRIBE_STRUCT(Downloading, (), (pct, file))
struct Done {
    bool operator==(const Done&) const = default;
};
BOOST_DESCRIBE_STRUCT(Done, (), ())

struct DownloadStatus : std::variant<Downloading, Done> {
    using variant::variant;
};
constexpr auto json_union(std::type_identity<DownloadStatus>) {
    return json::internal_tag("status", json::Rename::Snake);
}

struct AuthEvent : std::variant<Downloading, Done> {
    using variant::variant;
};
constexpr auto json_union(std::type_identity<AuthEvent>) {
    return json::adjacent_tag("kind", "data");
}

TEST(JsonCodec, InternallyTaggedUnion) {
    EXPECT_EQ(json::to_text(DownloadStatus{Downloading{42, std::nullopt}}),
              R"({"status":"downloading","pct":42,"file":null})");
    EXPECT_EQ(json::to_text(DownloadStatus{Done{}}), R"({"status":"done"})");

    auto read = json::from_text<DownloadStatus>(R"({"pct":7,"status":"downloading","x":1})");
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(std::get<Downloading>(*read), (Downloading{7, std::nullopt}));
    auto done = json::from_text<DownloadStatus>(R"({"status":"done","extra":true})");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->index(), 1u);

    EXPECT_EQ(
        json::from_text<DownloadStatus>(R"({"status":"done","status":"done"})").error().display(),
        "duplicate field `status` at line 1 column 25");
    EXPECT_EQ(json::from_text<DownloadStatus>(R"({"status":"downloading"})").error().display(),
              "missing field `pct`");
    EXPECT_EQ(json::from_text<DownloadStatus>("[]").error().display(),
              "invalid type: sequence, expected internally tagged enum DownloadStatus at line 1 "
              "column 0");
}

TEST(JsonCodec, AdjacentlyTaggedUnion) {
    EXPECT_EQ(json::to_text(AuthEvent{Downloading{1, "m.gguf"}}),
              R"({"kind":"Downloading","data":{"pct":1,"file":"m.gguf"}})");
    EXPECT_EQ(json::to_text(AuthEvent{Done{}}), R"({"kind":"Done"})");

    for (const char* text : {R"({"kind":"Downloading","data":{"pct":9}})",
                             R"({"data":{"pct":9},"kind":"Downloading"})"}) {
        auto read = json::from_text<AuthEvent>(text);
        ASSERT_TRUE(read) << text << ": " << read.error().display();
        EXPECT_EQ(std::get<Downloading>(*read).pct, 9);
    }
    ASSERT_TRUE(json::from_text<AuthEvent>(R"({"kind":"Done","data":null})"));
    EXPECT_EQ(json::from_text<AuthEvent>(R"({"kind":"Downloading"})").error().display(),
              "missing field `data` at line 1 column 22");
    EXPECT_EQ(json::from_text<AuthEvent>(R"({"kind":"Downloading","data":{"pct":"x"}})")
                  .error()
                  .display(),
              "invalid type: string \"x\", expected u8 at line 1 column 39");
    EXPECT_EQ(json::from_text<AuthEvent>(R"({"data":{}})").error().display(),
              "missing field `kind` at line 1 column 11");
}

// ---- numbers -----------------------------------------------------------------

struct FloatCase {
    double value;
    bool single;
    const char* text;
};

class FloatText : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FloatText, ShortestRoundTripForm) {
    const FloatCase& c = GetParam();
    std::string text =
        c.single ? json::to_text(static_cast<float>(c.value)) : json::to_text(c.value);
    EXPECT_EQ(text, c.text);
    if (std::isfinite(c.value)) {
        if (c.single) {
            EXPECT_EQ(*json::from_text<float>(text), static_cast<float>(c.value));
        } else {
            EXPECT_EQ(*json::from_text<double>(text), c.value);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, FloatText,
    ::testing::Values(FloatCase{0.1, true, "0.1"}, FloatCase{0.1, false, "0.1"},
                      FloatCase{1.0, false, "1.0"}, FloatCase{-0.0, false, "-0.0"},
                      FloatCase{1e15, false, "1000000000000000.0"}, FloatCase{1e16, false, "1e16"},
                      FloatCase{1e20, false, "1e20"}, FloatCase{1.5e-7, false, "1.5e-7"},
                      FloatCase{0.0001234, false, "0.0001234"},
                      FloatCase{0.00001, false, "0.00001"}, FloatCase{0.000001, false, "1e-6"},
                      FloatCase{123456.789, false, "123456.789"},
                      FloatCase{1.7976931348623157e308, false, "1.7976931348623157e308"},
                      FloatCase{16777216.0, true, "16777216.0"}, FloatCase{1e13, true, "1e13"},
                      FloatCase{0.000001, true, "0.000001"},
                      FloatCase{3.4028235e38, true, "3.4028235e38"},
                      FloatCase{std::numeric_limits<double>::infinity(), false, "null"},
                      FloatCase{std::nan(""), true, "null"}));

TEST(JsonCodec, IntegersAndFloatsKeepTheirForm) {
    EXPECT_EQ(json::to_text(std::vector<double>{1, 2.5}), "[1.0,2.5]");
    EXPECT_EQ(json::to_text(std::vector<std::int64_t>{1, -2}), "[1,-2]");
    EXPECT_EQ(*json::from_text<double>("3"), 3.0);
    EXPECT_EQ(json::write_compact(*json::parse("[1,1.0,-1,18446744073709551615]")),
              "[1,1.0,-1,18446744073709551615]");
    EXPECT_EQ(json::write_compact(json::to_value(0.1f)), "0.1");
}

struct RangeCase {
    const char* text;
    std::function<std::string(std::string_view)> read;
    const char* error;
};

template <class T>
std::string read_error(std::string_view text) {
    auto r = json::from_text<T>(text);
    return r ? "ok" : r.error().message;
}

class IntegerRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(IntegerRange, RefusesValuesOutsideTheType) {
    EXPECT_EQ(GetParam().read(GetParam().text), GetParam().error) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Widths, IntegerRange,
    ::testing::Values(
        RangeCase{"127", read_error<std::int8_t>, "ok"},
        RangeCase{"128", read_error<std::int8_t>, "invalid value: integer `128`, expected i8"},
        RangeCase{"-129", read_error<std::int8_t>, "invalid value: integer `-129`, expected i8"},
        RangeCase{"32768", read_error<std::int16_t>,
                  "invalid value: integer `32768`, expected i16"},
        RangeCase{"-2147483649", read_error<std::int32_t>,
                  "invalid value: integer `-2147483649`, expected i32"},
        RangeCase{"9223372036854775808", read_error<std::int64_t>,
                  "invalid value: integer `9223372036854775808`, expected i64"},
        RangeCase{"-9223372036854775809", read_error<std::int64_t>,
                  "invalid type: floating point `-9.223372036854776e18`, expected i64"},
        RangeCase{"256", read_error<std::uint8_t>, "invalid value: integer `256`, expected u8"},
        RangeCase{"65536", read_error<std::uint16_t>,
                  "invalid value: integer `65536`, expected u16"},
        RangeCase{"4294967296", read_error<std::uint32_t>,
                  "invalid value: integer `4294967296`, expected u32"},
        RangeCase{"18446744073709551615", read_error<std::uint64_t>, "ok"},
        RangeCase{"18446744073709551616", read_error<std::uint64_t>,
                  "invalid type: floating point `1.8446744073709552e19`, expected u64"},
        RangeCase{"-1", read_error<std::uint64_t>, "invalid value: integer `-1`, expected u64"},
        RangeCase{"1e2", read_error<std::uint8_t>,
                  "invalid type: floating point `100.0`, expected u8"},
        RangeCase{"\"1\"", read_error<float>, "invalid type: string \"1\", expected f32"}));

// ---- text --------------------------------------------------------------------

TEST(JsonCodec, InvalidUtf8IsNeverWritten) {
    // A lone continuation byte, a truncated three-byte sequence, an overlong
    // form and a surrogate each become one U+FFFD.
    std::string bad =
        "a\x80"
        "b\xE2\x82"
        "c\xC0\xAF"
        "d\xED\xA0\x80"
        "e";
    EXPECT_EQ(json::to_text(bad), "\"a\uFFFDb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFDe\"");
    nlohmann::json value = json::to_value(bad);
    EXPECT_EQ(value.get<std::string>(), "a\uFFFDb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD\uFFFDe");
    EXPECT_EQ(json::write_compact(nlohmann::json{{"k\xff", "v"}}), "{\"k\uFFFD\":\"v\"}");
}

TEST(JsonCodec, EscapesOnlyQuotesBackslashesAndControls) {
    EXPECT_EQ(json::to_text(std::string("\"\\/\b\f\n\r\t\x1f\x7f é €")), R"("\"\\/\b\f\n\r\t\u001f)"
                                                                         "\x7f é €\"");
    EXPECT_EQ(*json::from_text<std::string>(R"("\u00e9\ud83d\ude00\/")"), "é😀/");
}

TEST(JsonCodec, PrettyFormIsByteExact) {
    McpDataChanged m{"p", "t", "x", std::nullopt};
    EXPECT_EQ(json::to_pretty_text(m),
              "{\n  \"projectId\": \"p\",\n  \"type\": \"t\",\n  \"parentId\": \"x\"\n}");
    nlohmann::json nested = nlohmann::json::parse(R"({"b":[1,{"c":[]},{}],"a":{}})");
    EXPECT_EQ(
        json::write_pretty(nested),
        "{\n  \"a\": {},\n  \"b\": [\n    1,\n    {\n      \"c\": []\n    },\n    {}\n  ]\n}");
    EXPECT_EQ(json::write_compact(nested), R"({"a":{},"b":[1,{"c":[]},{}]})");
}

TEST(JsonCodec, GenericValuesRefuseDuplicatesAtAnyDepth) {
    EXPECT_EQ(json::parse(R"([{"a":{"b":1, "b" :2}}])").error().display(),
              "duplicate field `b` at line 1 column 18");
    using Counts = std::map<std::string, int>;
    EXPECT_EQ(json::from_text<Counts>(R"({"k":1,"k":2})").error().display(),
              "duplicate field `k` at line 1 column 10");
    EXPECT_EQ(json::from_text<Everything>(R"({"doc":{"a":1,"a":2}})").error().display(),
              "duplicate field `a` at line 1 column 17");
}

}  // namespace tolvane::json_codec_test
