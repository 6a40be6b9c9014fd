// The wrapper around a declared body: decoding by the declared keys,
// injection of managed state by type, the declared error road, the encoder,
// and exactly one answer whatever the body does.

#include "command/wrapper.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "command/routed.hpp"
#include "infra/json/spent_text.hpp"
#include "support/command_call.hpp"
#include "support/peak_memory.hpp"

namespace tolvane::command {
namespace {

using tolvane::testing::call_command;
using tolvane::testing::CapturingChannel;
using tolvane::testing::CommandReply;

struct Measure {
    double value = 0;
    float ratio = 0;
    std::string label;
};
BOOST_DESCRIBE_STRUCT(Measure, (), (value, ratio, label))

Measure odd_measure() {
    return {std::numeric_limits<double>::infinity(), std::nanf(""), "bad \xff byte"};
}
TextResult<int> throwing_body() {
    throw std::runtime_error("secret detail");
}

TEST(Wrapper, EncoderWritesValidJsonForNonFiniteFloatsAndBadUtf8) {
    CommandReply reply = call_command(routed<&odd_measure>(0, "odd", Mode::Sync, "", {}), "{}");
    ASSERT_TRUE(reply.ok);
    nlohmann::json parsed = nlohmann::json::parse(reply.text);  // throws on invalid UTF-8
    EXPECT_TRUE(parsed["value"].is_null());
    EXPECT_TRUE(parsed["ratio"].is_null());
    EXPECT_EQ(parsed["label"], "bad \xEF\xBF\xBD byte");
}

TEST(Wrapper, ThrowingBodyAnswersOnceWithoutItsText) {
    CommandReply reply = call_command(routed<&throwing_body>(0, "boom", Mode::Sync, "", {}), "{}");
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.text, "command `boom` failed unexpectedly");
}

TEST(Wrapper, ResponderThatNeverAnsweredRejectsOnce) {
    CommandReply reply;
    { Responder responder(std::make_unique<CapturingChannel>(reply)); }
    EXPECT_EQ(reply.count, 1);
    EXPECT_FALSE(reply.ok);
    CommandReply twice;
    Responder responder(std::make_unique<CapturingChannel>(twice));
    responder.resolve("1");
    responder.reject("again");
    EXPECT_EQ(twice.count, 1);
    EXPECT_TRUE(twice.ok);
}

// Bodies that fail as their argument says; the same AppError takes either road.
Result<int> fail_with_app_error(bool fail) {
    if (fail) return std::unexpected(AppError::not_found("Project 'p' not found"));
    return 7;
}
TextResult<int> fail_with_text(bool fail) {
    if (fail) return std::unexpected(std::string("Invalid name 'x/y'"));
    return 7;
}
Result<void> fail_or_nothing(bool fail) {
    if (fail) return std::unexpected(AppError::invalid_input("a pair split must be positive"));
    return {};
}

// A failure that a refusal caused, as an AppError and as a kinded text.
constexpr std::string_view REFUSAL_RECORD = R"({"poolHost":"gpu-box","retryable":true})";
Result<int> fail_refused(bool fail) {
    if (fail) {
        return std::unexpected(
            AppError::internal("the render did not finish: GPU busy")
                .caused_by(Rejection::refused("GPU busy", std::string(REFUSAL_RECORD))));
    }
    return 7;
}
KindedResult<int> fail_kinded(bool fail) {
    if (fail) return std::unexpected(Rejection::refused("GPU busy", std::string(REFUSAL_RECORD)));
    return 7;
}

// A failure a full disk caused.
Result<int> fail_full_disk(bool fail) {
    if (fail) return std::unexpected(IoError::from_os(ENOSPC));
    return 7;
}

constexpr Command DISPLAY_TEXT =
    routed<&fail_with_app_error>(0, "display", Mode::Sync, "", {"fail"}, ErrorRoad::DisplayText);
constexpr Command USER_SENTENCE =
    routed<&fail_with_app_error>(0, "sentence", Mode::Sync, "", {"fail"}, ErrorRoad::UserSentence);
constexpr Command OWN_TEXT = routed<&fail_with_text>(0, "text", Mode::Sync, "", {"fail"});
constexpr Command INVALID_INPUT =
    routed<&fail_or_nothing>(0, "input", Mode::Sync, "", {"fail"}, ErrorRoad::UserSentence);
constexpr Command REFUSED_DISPLAY =
    routed<&fail_refused>(0, "refused", Mode::Sync, "", {"fail"}, ErrorRoad::DisplayText);
constexpr Command REFUSED_SENTENCE =
    routed<&fail_refused>(0, "refused", Mode::Sync, "", {"fail"}, ErrorRoad::UserSentence);
constexpr Command KINDED = routed<&fail_kinded>(0, "kinded", Mode::Sync, "", {"fail"});
constexpr Command FULL_DISK_DISPLAY =
    routed<&fail_full_disk>(0, "full", Mode::Sync, "", {"fail"}, ErrorRoad::DisplayText);
constexpr Command FULL_DISK_SENTENCE =
    routed<&fail_full_disk>(0, "full", Mode::Sync, "", {"fail"}, ErrorRoad::UserSentence);

struct RoadCase {
    const Command* declared;
    std::string_view arguments;
    bool ok;
    std::string_view text;
    std::optional<ErrorKind> kind;  // an AppError's kind travels on either road; own text has none
    std::optional<std::string_view> record =
        std::nullopt;  // a refusal's or a full disk's, on every road
};

TEST(Wrapper, EachBodyAnswersByItsDeclaredRoad) {
    const RoadCase cases[] = {
        {&DISPLAY_TEXT, R"({"fail":true})", false, "Not found: Project 'p' not found",
         ErrorKind::NotFound},
        {&USER_SENTENCE, R"({"fail":true})", false, "The requested item could not be found.",
         ErrorKind::NotFound},
        {&OWN_TEXT, R"({"fail":true})", false, "Invalid name 'x/y'", std::nullopt},
        {&INVALID_INPUT, R"({"fail":true})", false, "a pair split must be positive",
         ErrorKind::InvalidInput},
        {&REFUSED_DISPLAY, R"({"fail":true})", false,
         "Internal error: the render did not finish: GPU busy", ErrorKind::Refused, REFUSAL_RECORD},
        {&REFUSED_SENTENCE, R"({"fail":true})", false,
         "An unexpected error occurred. Please try again.", ErrorKind::Refused, REFUSAL_RECORD},
        {&KINDED, R"({"fail":true})", false, "GPU busy", ErrorKind::Refused, REFUSAL_RECORD},
        {&FULL_DISK_DISPLAY, R"({"fail":true})", false,
         "I/O error: No space left on device (os error 28)", ErrorKind::Io,
         Rejection::FULL_DISK_RECORD},
        {&FULL_DISK_SENTENCE, R"({"fail":true})", false,
         "A file operation failed. Please try again.", ErrorKind::Io, Rejection::FULL_DISK_RECORD},
        {&KINDED, R"({"fail":false})", true, "7", std::nullopt},
        {&DISPLAY_TEXT, R"({"fail":false})", true, "7", std::nullopt},
        {&USER_SENTENCE, R"({"fail":false})", true, "7", std::nullopt},
        {&OWN_TEXT, R"({"fail":false})", true, "7", std::nullopt},
        {&INVALID_INPUT, R"({"fail":false})", true, "null", std::nullopt},
    };
    for (const RoadCase& c : cases) {
        CommandReply reply = call_command(*c.declared, std::string(c.arguments));
        EXPECT_EQ(reply.ok, c.ok) << c.declared->name << " " << c.arguments;
        EXPECT_EQ(reply.text, c.text) << c.declared->name << " " << c.arguments;
        EXPECT_EQ(reply.kind, c.kind) << c.declared->name << " " << c.arguments;
        EXPECT_EQ(reply.record, c.record) << c.declared->name << " " << c.arguments;
        EXPECT_EQ(reply.count, 1);
    }
}

// The exact path reads the arguments as strictly as the streaming one: text
// after the object, a NUL included, makes them no JSON.
TEST(Wrapper, ArgumentsWithTextAfterTheObjectAreNoJson) {
    using namespace std::string_literals;
    for (const std::string& arguments :
         {R"({"fail":false})"s + '\0', R"({"fail":false})"s + "\0}"s, R"({"fail":false} x)"s}) {
        CommandReply reply = call_command(OWN_TEXT, arguments);
        EXPECT_FALSE(reply.ok) << arguments.size();
        EXPECT_EQ(reply.text,
                  "invalid argument `fail` of command `text`: the arguments are not JSON");
    }
}

// A long text and a count beside it, as a document's save sends its texts
// beside its names; the count is declared first.
std::string counted_text(std::int32_t count, std::string text) {
    return std::to_string(count) + ":" + text;
}
std::size_t text_length(std::string text) {
    return text.size();
}
constexpr Command COUNTED_TEXT =
    routed<&counted_text>(0, "counted", Mode::Sync, "", {"count", "text"});
constexpr Command TEXT_LENGTH = routed<&text_length>(0, "length", Mode::Sync, "", {"text"});

// A text of at least `bytes` as a JSON string literal, with the escapes a
// writer uses and accented and astral characters on every page, and the text
// it decodes to.
struct LongText {
    std::string literal = "\"";
    std::string decoded;
};
LongText repeated_text(std::size_t bytes, std::string_view literal, std::string_view decoded) {
    LongText text;
    while (text.literal.size() < bytes) {
        text.literal += literal;
        text.decoded += decoded;
    }
    text.literal += '"';
    return text;
}
LongText long_text(std::size_t bytes) {
    return repeated_text(bytes, R"(Mara said \"go\"\n\tthen \u00e9é \ud83c\udf27 rain\\ )",
                         "Mara said \"go\"\n\tthen éé \U0001F327 rain\\ ");
}
// A text without one escape, mostly of characters of two, three and four
// bytes, which lie across the steps a decode takes.
LongText plain_text(std::size_t bytes) {
    constexpr std::string_view CHARACTERS = "é☔\U0001F327 ";
    return repeated_text(bytes, CHARACTERS, CHARACTERS);
}

// `text` with a byte that is no UTF-8 early in its first page.
LongText with_bad_byte(LongText text) {
    text.literal[text.literal.find(' ', 100)] = '\xff';
    return text;
}

// Arguments far longer than what a decode spends at a time: whatever the pass
// spent of them, a refusal found after it and a value read again are as they
// are for short ones.
TEST(Wrapper, LongTextArgumentsAnswerAsShortOnesDo) {
    const LongText escaped = long_text(6 * json::SpentText::STEP_BYTES);
    const LongText plain = plain_text(6 * json::SpentText::STEP_BYTES);
    struct Case {
        std::string_view name;
        const LongText& text;
        std::string arguments;  // `TEXT` stands for the long text
        bool ok;
        std::string answer;  // for a long text: the count, a colon and the text follow
    };
    const auto with_text = [](std::string arguments, const LongText& text) {
        return arguments.replace(arguments.find("TEXT"), 4, text.literal);
    };
    const std::string NOT_JSON =
        "invalid argument `count` of command `counted`: the arguments are not JSON";
    const LongText bad_escaped = with_bad_byte(escaped);
    const LongText bad_plain = with_bad_byte(plain);
    const LongText bad_short{"\"sixteen \xff bytes\"", ""};
    // An escape that begins before the end of a step and ends after it.
    const std::size_t STEP = json::SpentText::STEP_BYTES;
    const LongText across{
        "\"" + std::string(STEP - 2, 'a') + R"(\u00e9)" + std::string(STEP, 'b') + "\"",
        std::string(STEP - 2, 'a') + "é" + std::string(STEP, 'b')};
    const Case cases[] = {
        {"read whole", escaped, R"({"text":TEXT,"count":3})", true, "3"},
        {"read whole without escapes", plain, R"({"text":TEXT,"count":3})", true, "3"},
        {"an escape across a step", across, R"({"text":TEXT,"count":3})", true, "3"},
        {"a bad count after it", escaped, R"({"text":TEXT,"count":"three"})", false,
         "invalid argument `count` of command `counted`: invalid type: string, expected i32"},
        {"no JSON after it", escaped, R"({"text":TEXT,"count":3,"more":[1,})", false, NOT_JSON},
        {"given twice", escaped, R"({"count":3,"text":TEXT,"text":"again"})", false,
         "invalid argument `text` of command `counted`: duplicate field `text` at line 1 column " +
             std::to_string(25 + escaped.literal.size())},
        // Refused as a text of 16 bytes with the same bad byte is.
        {"a bad byte in a short text", bad_short, R"({"text":TEXT,"count":3})", false, NOT_JSON},
        {"a bad byte in it", bad_escaped, R"({"text":TEXT,"count":3})", false, NOT_JSON},
        {"a bad byte in it, no escapes", bad_plain, R"({"text":TEXT,"count":3})", false, NOT_JSON},
    };
    for (const Case& c : cases) {
        const CommandReply reply = call_command(COUNTED_TEXT, with_text(c.arguments, c.text));
        EXPECT_EQ(reply.ok, c.ok) << c.name;
        if (c.ok) {
            EXPECT_TRUE(nlohmann::json::parse(reply.text) == c.answer + ":" + c.text.decoded)
                << c.name;
        } else {
            EXPECT_EQ(reply.text, c.answer) << c.name;
        }
    }
}

// A long text argument is spent as it is decoded, whether or not it holds
// escapes: the arguments and the decoded text are not held in full side by side.
TEST(Wrapper, ALongTextArgumentIsNotHeldBesideItsValue) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    for (const auto& [name, made] :
         {std::pair{"with escapes", &long_text}, std::pair{"without escapes", &plain_text}}) {
        const LongText text = made(32 << 20);
        const std::string arguments = R"({"text":)" + text.literal + "}";
        CommandReply reply;
        const long long growth =
            testing::peak_resident_growth([&, arguments = arguments]() mutable {
                reply = call_command(TEXT_LENGTH, std::move(arguments));
            });
        ASSERT_TRUE(reply.ok) << name << ": " << reply.text;
        EXPECT_EQ(reply.text, std::to_string(text.decoded.size())) << name;
        EXPECT_LT(growth, static_cast<long long>(arguments.size() / 3))
            << name << ": " << growth / 1024 << " KiB";
    }
}

// A managed state between two interface arguments: the keys are the declared
// names of the decoded parameters only.
struct Tally {
    int total = 0;
};
int add_to_tally(int amount, Tally& tally, std::string_view label) {
    tally.total += amount;
    return tally.total + static_cast<int>(label.size());
}
constexpr Command ADD_TO_TALLY = routed<&add_to_tally>(0, "add_to_tally", Mode::Sync, "",
                                                       {"amount", managed("tally"), "label_text"});

TEST(Wrapper, ManagedStateIsInjectedByTypeAndNamedWhenMissing) {
    ManagedState state;
    auto tally = std::make_shared<Tally>();
    state.manage(tally);
    CommandReply added = call_command(ADD_TO_TALLY, R"({"labelText":"ab","amount":3})", state);
    EXPECT_TRUE(added.ok) << added.text;
    EXPECT_EQ(added.text, "5");
    EXPECT_EQ(tally->total, 3);
    // The managed parameter's name is no key: sent as one, it is ignored.
    CommandReply extra =
        call_command(ADD_TO_TALLY, R"({"amount":1,"tally":{"total":99},"labelText":""})", state);
    EXPECT_EQ(extra.text, "4");

    CommandReply missing = call_command(ADD_TO_TALLY, R"({"amount":3,"labelText":"ab"})");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.text, "state `tally` of command `add_to_tally` is not managed");
    // Decoding goes in parameter order, so a bad first argument is named before the state.
    CommandReply first = call_command(ADD_TO_TALLY, R"({"amount":"x","labelText":"ab"})");
    EXPECT_EQ(first.text,
              "invalid argument `amount` of command `add_to_tally`: invalid type: string, "
              "expected i32");
}

}  // namespace
}  // namespace tolvane::command
