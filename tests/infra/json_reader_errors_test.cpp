// Reader error texts and the positions where they are reported.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "infra/app_error.hpp"
#include "infra/json/codec.hpp"
#include "infra/json/lone_surrogates.hpp"
#include "support/peak_memory.hpp"

namespace tolvane::json_reader_errors_test {

namespace json = tolvane::json;

// The struct's name appears in messages such as "expected struct Inner", so renaming it changes
// the expected texts.
struct Inner {
    std::uint32_t x = 0;
};
BOOST_DESCRIBE_STRUCT(Inner, (), (x))

struct Small {
    std::uint8_t x = 0;
};
BOOST_DESCRIBE_STRUCT(Small, (), (x))

struct Signed {
    // The 32-bit limit is 2147483647, so the 3000000000 of the table is a valid JSON integer that
    // is still too large for this member.
    std::int32_t x = 0;
};
BOOST_DESCRIBE_STRUCT(Signed, (), (x))

struct Text {
    std::string x;
};
BOOST_DESCRIBE_STRUCT(Text, (), (x))

struct Real {
    double x = 0;
};
BOOST_DESCRIBE_STRUCT(Real, (), (x))

struct Pair {
    // Two members let the array form of a record be tested from both sides: [1] is one short and
    // [1,"b",3] is one over.
    std::int32_t a = 0;
    std::string b;
};
BOOST_DESCRIBE_STRUCT(Pair, (), (a, b))

enum class Quality { Draft, FinalCut };
BOOST_DESCRIBE_ENUM(Quality, Draft, FinalCut)
constexpr auto json_enum(std::type_identity<Quality>) {
    // Snake turns FinalCut into `final_cut`, the spelling the unknown variant message lists.
    return json::enumeration(json::Rename::Snake);
}

struct Choice {
    Quality q = Quality::Draft;
};
BOOST_DESCRIBE_STRUCT(Choice, (), (q))

struct Downloading {
    // The members of this alternative are read once the tag is known. An error in `pct` is
    // therefore found when the object has already been passed.
    std::uint8_t pct = 0;
};
BOOST_DESCRIBE_STRUCT(Downloading, (), (pct))
struct Done {};
BOOST_DESCRIBE_STRUCT(Done, (), ())
struct Status : std::variant<Downloading, Done> {
    using variant::variant;
};
constexpr auto json_union(std::type_identity<Status>) {
    return json::internal_tag("status", json::Rename::Snake);
}

// This puts a Status one level down, so that a container is there to place an error raised inside
// it. Compare the two tagged_member cases.
struct Holder {
    Status s;
};
BOOST_DESCRIBE_STRUCT(Holder, (), (s))

template <class T>
std::string error_of(std::string_view text) {
    auto result = json::from_text<T>(text);
    // A text that is read without error gives a fixed string. The comparison then fails with a
    // clear difference, and error() is not called on a success.
    return result ? std::string("(no error)") : result.error().display();
}

struct ErrorCase {
    const char* name;
    // This holds either error_of for some type or the `generic` lambda, so typed and untyped
    // reading share one table.
    std::function<std::string(std::string_view)> read;
    std::string input;
    std::string expected;
};

class ReaderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ReaderErrors, MessageAndPosition) {
    const ErrorCase& c = GetParam();
    EXPECT_EQ(c.read(c.input), c.expected) << c.input;
}

// Reads into a generic value with no record type behind it, so what it reports comes from the JSON
// text alone, such as a repeated key or too deep nesting.
const auto generic = [](std::string_view text) {
    auto result = json::parse(text);
    return result ? std::string("(no error)") : result.error().display();
};

// Columns count the bytes read so far, from 1. In {"x":"a"} the closing quote of "a" is byte 8,
// hence column 8. A wrong container is reported before its bracket is taken: {} for a sequence
// gives column 0. Multi-byte characters count by their bytes, which puts the error after the long
// ASCII run at 27, and a line feed starts the count again. In the nested tagged case, column 40 is
// the outer closing brace. The last two cases pin the depth limit: 127 open brackets only run out
// of input, and the 128th is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ReaderErrors,
    ::testing::Values(
        ErrorCase{"string_for_u32", error_of<Inner>, R"({"x":"a"})",
                  "invalid type: string \"a\", expected u32 at line 1 column 8"},
        ErrorCase{"missing_field", error_of<Inner>, "{}", "missing field `x` at line 1 column 2"},
        ErrorCase{"missing_field_before_space", error_of<Inner>, "{ }",
                  "missing field `x` at line 1 column 3"},
        ErrorCase{"empty_input", error_of<Inner>, "",
                  "EOF while parsing a value at line 1 column 0"},
        ErrorCase{"duplicate_field", error_of<Inner>, R"({"x":1,"x":2})",
                  "duplicate field `x` at line 1 column 10"},
        ErrorCase{"u8_too_large", error_of<Small>, R"({"x":300})",
                  "invalid value: integer `300`, expected u8 at line 1 column 8"},
        ErrorCase{"negative_u32", error_of<Inner>, R"({"x":-1})",
                  "invalid value: integer `-1`, expected u32 at line 1 column 7"},
        ErrorCase{"float_for_i32", error_of<Signed>, R"({"x":1.5})",
                  "invalid type: floating point `1.5`, expected i32 at line 1 column 8"},
        ErrorCase{"i32_too_large", error_of<Signed>, R"({"x":3000000000})",
                  "invalid value: integer `3000000000`, expected i32 at line 1 column 15"},
        ErrorCase{"boolean_for_u32", error_of<Inner>, R"({"x":true})",
                  "invalid type: boolean `true`, expected u32 at line 1 column 9"},
        ErrorCase{"null_for_string", error_of<Text>, R"({"x":null})",
                  "invalid type: null, expected a string at line 1 column 9"},
        ErrorCase{"integer_for_string", error_of<Text>, R"({"x":5})",
                  "invalid type: integer `5`, expected a string at line 1 column 6"},
        ErrorCase{"sequence_for_u32", error_of<Inner>, R"({"x":[1]})",
                  "invalid type: sequence, expected u32 at line 1 column 5"},
        ErrorCase{"string_for_struct", error_of<Inner>, R"("abc")",
                  "invalid type: string \"abc\", expected struct Inner at line 1 column 5"},
        ErrorCase{"map_for_sequence", error_of<std::vector<int>>, R"({})",
                  "invalid type: map, expected a sequence at line 1 column 0"},
        ErrorCase{"array_too_short", error_of<Pair>, "[1]",
                  "invalid length 1, expected struct Pair with 2 elements at line 1 column 3"},
        ErrorCase{"array_too_long", error_of<Pair>, R"([1,"b",3])",
                  "trailing characters at line 1 column 8"},
        ErrorCase{"array_trailing_comma", error_of<Pair>, R"([1,"b",])",
                  "trailing comma at line 1 column 8"},
        ErrorCase{"text_after_value", error_of<Inner>, R"({"x":1} x)",
                  "trailing characters at line 1 column 9"},
        ErrorCase{"object_trailing_comma", error_of<Inner>, R"({"x":1,})",
                  "trailing comma at line 1 column 8"},
        ErrorCase{"missing_colon", error_of<Inner>, R"({"x" 1})",
                  "expected `:` at line 1 column 6"},
        ErrorCase{"missing_comma", error_of<Inner>, R"({"x":1 "y":2})",
                  "expected `,` or `}` at line 1 column 8"},
        ErrorCase{"missing_list_comma", error_of<std::vector<int>>, "[1 2]",
                  "expected `,` or `]` at line 1 column 4"},
        ErrorCase{"key_not_string", error_of<Inner>, "{1:2}",
                  "key must be a string at line 1 column 2"},
        ErrorCase{"eof_in_value", error_of<Inner>, R"({"x":)",
                  "EOF while parsing a value at line 1 column 5"},
        ErrorCase{"eof_in_object", error_of<Inner>, R"({"x":1)",
                  "EOF while parsing an object at line 1 column 6"},
        ErrorCase{"eof_in_string", error_of<std::string>, R"("ab)",
                  "EOF while parsing a string at line 1 column 3"},
        ErrorCase{"eof_in_list", error_of<std::vector<int>>, "[1,2",
                  "EOF while parsing a list at line 1 column 4"},
        ErrorCase{"no_value", error_of<Inner>, "x", "expected value at line 1 column 1"},
        ErrorCase{"leading_zero", error_of<Inner>, R"({"x":01})",
                  "invalid number at line 1 column 7"},
        ErrorCase{"lone_minus", error_of<std::int32_t>, "-",
                  "EOF while parsing a value at line 1 column 1"},
        ErrorCase{"number_out_of_range", error_of<Real>, R"({"x":1e999})",
                  "number out of range at line 1 column 10"},
        ErrorCase{"invalid_escape", error_of<Text>, R"({"x":"\q"})",
                  "invalid escape at line 1 column 8"},
        ErrorCase{"lone_trailing_surrogate", error_of<std::string>, R"("\uDC00")",
                  "lone leading surrogate in hex escape at line 1 column 7"},
        ErrorCase{"surrogate_without_pair", error_of<std::string>, R"("\uD800x")",
                  "unexpected end of hex escape at line 1 column 8"},
        ErrorCase{"surrogate_with_non_surrogate", error_of<std::string>, R"("\uD800\u0041")",
                  "lone leading surrogate in hex escape at line 1 column 13"},
        ErrorCase{"control_character", error_of<std::string>, "\"a\x01\"",
                  "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
                  "column 3"},
        ErrorCase{"invalid_utf8", error_of<std::string>, "\"\xff\"",
                  "invalid unicode code point at line 1 column 3"},
        // Past a run of ASCII longer than the eight bytes tested at a time.
        ErrorCase{"invalid_utf8_after_ascii", error_of<std::string>,
                  "\"abcdefghijkl\xc3\xa9mnopqrstu\xe2\x82\"",
                  "invalid unicode code point at line 1 column 27"},
        ErrorCase{"truncated_literal", error_of<bool>, "tru",
                  "EOF while parsing a value at line 1 column 3"},
        ErrorCase{"wrong_literal", error_of<bool>, "trux", "expected ident at line 1 column 4"},
        ErrorCase{"second_line", error_of<Inner>, "{\n  \"x\": \"a\"\n}",
                  "invalid type: string \"a\", expected u32 at line 2 column 10"},
        ErrorCase{"unknown_variant", error_of<Choice>, R"({"q":"zz"})",
                  "unknown variant `zz`, expected `draft` or `final_cut` at line 1 column 9"},
        ErrorCase{"number_for_enum", error_of<Quality>, "5", "expected value at line 1 column 1"},
        ErrorCase{"missing_tag", error_of<Status>, R"({"pct":1})",
                  "missing field `status` at line 1 column 9"},
        ErrorCase{"unknown_tag", error_of<Status>, R"({"status":"gone"})",
                  "unknown variant `gone`, expected `downloading` or `done` at line 1 column 16"},
        // The variant's members are read after the object, so the enclosing
        // container places the error; at the top there is no position.
        ErrorCase{"tagged_member_top_level", error_of<Status>,
                  R"({"status":"downloading","pct":"a"})",
                  "invalid type: string \"a\", expected u8"},
        ErrorCase{"tagged_member_nested", error_of<Holder>,
                  R"({"s":{"status":"downloading","pct":"a"}})",
                  "invalid type: string \"a\", expected u8 at line 1 column 40"},
        ErrorCase{"generic_duplicate", generic, R"({"a":1,"a":2})",
                  "duplicate field `a` at line 1 column 10"},
        ErrorCase{"recursion_limit", generic, std::string(128, '['),
                  "recursion limit exceeded at line 1 column 128"},
        ErrorCase{"depth_below_limit", generic, std::string(127, '['),
                  "EOF while parsing a list at line 1 column 127"}),
    [](const auto& test) { return std::string(test.param.name); });

struct SurrogateCase {
    const char* name;
    std::string input;
    // These are the UTF-8 bytes after unescaping, not JSON text.
    std::string expected;  // the string read
};

class LoneSurrogatesReplaced : public ::testing::TestWithParam<SurrogateCase> {};

// A half of a surrogate pair reads as U+FFFD and what follows it is read as usual;
// a whole pair is still one character.
TEST_P(LoneSurrogatesReplaced, ReadAsTheReplacementCharacter) {
    const SurrogateCase& c = GetParam();
    auto read = json::parse_replacing_lone_surrogates(c.input);
    // Stops here on an error, because the next line dereferences the result.
    ASSERT_TRUE(read) << read.error().display();
    EXPECT_EQ(read->get<std::string>(), c.expected);
}

// Some expected strings are split in two because a hex escape in C++ takes in every hex digit that
// follows: b or A straight after \xBD would become part of it, while x would not. In the case with
// two leading halves, the first becomes U+FFFD and the second still pairs with the trailing half
// to give U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Table, LoneSurrogatesReplaced,
    ::testing::Values(SurrogateCase{"leading_alone", R"("\uD800")", "\xEF\xBF\xBD"},
                      SurrogateCase{"trailing_alone", R"("a\udc00b")",
                                    "a\xEF\xBF\xBD"
                                    "b"},
                      SurrogateCase{"leading_then_text", R"("\ud800x")", "\xEF\xBF\xBDx"},
                      SurrogateCase{"leading_then_other_escape", R"("\uD800\u0041")",
                                    "\xEF\xBF\xBD"
                                    "A"},
                      SurrogateCase{"leading_then_line_feed_escape", R"("\uD800\n")",
                                    "\xEF\xBF\xBD\n"},
                      SurrogateCase{"two_leading_then_trailing", R"("\ud800\ud83d\ude00")",
                                    "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
                      SurrogateCase{"pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ReaderErrors, ReplacingLoneSurrogatesLeavesOtherErrorsAsTheyAre) {
    // Column 13 is the last Z of the input as it was given: one quote and two escapes of six bytes
    // each. Replacing the first escape must not shift the positions that follow.
    EXPECT_EQ(json::parse_replacing_lone_surrogates(R"("\ud800\uZZZZ")").error().display(),
              "invalid escape at line 1 column 13");
    // The replaced half must not hide that the string is never closed. The input ends after 7
    // bytes, hence column 7.
    EXPECT_EQ(json::parse_replacing_lone_surrogates(R"("\ud800)").error().display(),
              "EOF while parsing a string at line 1 column 7");
}

// The check of an answer's text: JSON as any reader takes it, a repeated key
// included, and a long string's text not copied.
TEST(ReaderErrors, IsJsonTakesWhatAnyJsonReaderTakes) {
    using namespace std::string_literals;
    // With 300 levels this is well past the depth at which json::parse gives up, so the check
    // can't be built on that reader's limit.
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    // The repeated key is accepted here although json::parse refuses it. A surrogate without its
    // partner, a raw tab in a string and a byte that is not UTF-8 are still refused. The last text
    // needs the s suffix: as a plain literal it would end at the zero byte and become valid JSON.
    const std::pair<std::string, bool> cases[] = {
        {R"({"a":[1,-2.5e3,true,null,"\u00e9\ud83c\udf27\n"]})", true},
        {R"({"a":1,"a":2})", true},
        {deep, true},
        {" \"x\" \n", true},
        {"", false},
        {R"({"a":1,})", false},
        {R"({"a":1} x)", false},
        {"\"\xff\"", false},
        {R"("\ud800")", false},
        {"\"a\tb\"", false},
        {"{\"a\":1}\0"s, false},
    };
    // The loop variable has the same name as the namespace alias. This compiles because a name
    // before :: is looked up among namespaces and types, so json::is_json still means the
    // namespace.
    for (const auto& [text, json] : cases) EXPECT_EQ(json::is_json(text), json) << text;
}

TEST(ReaderErrors, IsJsonHoldsNoCopyOfALongString) {
#if defined(__SANITIZE_ADDRESS__)
    // Memory held in quarantine stays resident after it is freed, so the growth measured would say
    // little about copies made by the check.
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    // The text is built before the measured call, so its own 32 MiB are not part of what the call
    // adds.
    const std::string answer = R"({"content":")" + std::string(32 << 20, 'x') + R"("})";
    bool json = false;
    const long long growth = testing::peak_resident_growth([&] { json = json::is_json(answer); });
    // Without this, a check that refused the text early would also use little memory, and the
    // limit below would prove nothing.
    EXPECT_TRUE(json);
    // An eighth of the text is about 4 MiB. That leaves room for small buffers and noise, while
    // one copy of the string would add about 32 MiB and fail clearly.
    EXPECT_LT(growth, static_cast<long long>(answer.size() / 8)) << growth / 1024 << " KiB";
}

TEST(ReaderErrors, ValueReadingHasNoPosition) {
    // The text is parsed first and the record is read from the finished value. No line or column
    // is left by then, so the message ends where the same error from text would go on with "at
    // line".
    auto result = json::from_value<Inner>(nlohmann::json::parse(R"({"x":"a"})"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().display(), "invalid type: string \"a\", expected u32");
    EXPECT_FALSE(result.error().has_position());

    auto missing = json::from_value<Inner>(nlohmann::json::object());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "missing field `x`");

    // The same array read from text gives "trailing characters", because the reader meets the
    // third element while going along. A finished value knows its length, so the message can state
    // 3.
    auto too_long = json::from_value<Pair>(nlohmann::json::parse(R"([1,"b",3])"));
    ASSERT_FALSE(too_long);
    EXPECT_EQ(too_long.error().display(), "invalid length 3, expected fewer elements in array");
}

TEST(ReaderErrors, ConvertToSerializationError) {
    // The reader's error converts to an AppError on assignment, which is how callers using
    // AppError receive it.
    AppError error = json::from_text<Inner>("{}").error();
    EXPECT_EQ(error.kind(), AppErrorKind::SerializationError);
    // The conversion puts a prefix before the message and keeps the position in the text.
    EXPECT_EQ(error.display(), "Serialization error: missing field `x` at line 1 column 2");
}

TEST(ReaderErrors, UnknownVariantListsEveryName) {
    std::array<std::string_view, 3> three{"a", "b", "c"};
    // The wording depends on how many names there are: three or more are listed after "one of",
    // one stands alone, and none has its own sentence. The form for two, joined by "or", is
    // covered by the unknown_variant case of the table.
    EXPECT_EQ(json::unknown_variant("v", three),
              "unknown variant `v`, expected one of `a`, `b`, `c`");
    // This passes a view of the first element of the same array, so no second list is needed.
    EXPECT_EQ(json::unknown_variant("v", std::span(three).first(1)),
              "unknown variant `v`, expected `a`");
    EXPECT_EQ(json::unknown_variant("v", {}), "unknown variant `v`, there are no variants");
}

}  // namespace tolvane::json_reader_errors_test
