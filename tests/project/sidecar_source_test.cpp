// The record of the text a sidecar was saved with.

#include "project/sidecar_source.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "infra/json/codec.hpp"
#include "support/peak_memory.hpp"

namespace tolvane::project::tiptap {
namespace {

// The SHA-256 of no bytes at all.
constexpr std::string_view EMPTY_DIGEST =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// Has the length and form of a real digest but differs from EMPTY_DIGEST, so the case that
// replaces an earlier record fails if the old value is left in place.
constexpr std::string_view OTHER_DIGEST =
    "0000000000000000000000000000000000000000000000000000000000000000";

// json_content is what goes into a save and stored what must come out. recorded is false for
// content that is not an object, which has no place for the member and passes through unchanged.
struct RecordCase {
    const char* name;
    std::string json_content;
    std::string stored;  // "{D}" stands for the digest of the empty text
    bool recorded;
};

// Fills in the first "{D}" and returns a text without one as it is, such as "[1,2]".
std::string with_digest(std::string text) {
    const std::size_t at = text.find("{D}");
    if (at != std::string::npos) text.replace(at, 3, EMPTY_DIGEST);
    return text;
}

class SidecarSource : public ::testing::TestWithParam<RecordCase> {};

TEST_P(SidecarSource, TheRecordIsTheLastMemberOfTheObject) {
    const RecordCase& c = GetParam();
    // The second argument is the text whose digest gets recorded, not the digest itself.
    const std::string stored = with_recorded_digest(c.json_content, "");
    EXPECT_EQ(stored, with_digest(c.stored));
    EXPECT_TRUE(json::parse(stored)) << "stored sidecars stay JSON, without repeated keys";
    EXPECT_EQ(recorded_digest(stored),
              c.recorded ? std::optional<std::string_view>(EMPTY_DIGEST) : std::nullopt);
    // Taking the record out and adding it again must give the same bytes, so saving again with the
    // same text does not change the sidecar.
    EXPECT_EQ(with_recorded_digest(without_recorded_digest(stored), ""), stored);
}

// A member of that name at the top level is removed together with its comma and written anew at
// the end, wherever it stood and even with a space before its colon. The same name inside a nested
// object or as a value is content and stays. White space around the object and before its closing
// brace is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, SidecarSource,
    ::testing::Values(
        RecordCase{"EditorJson", R"({"type":"doc","content":[]})",
                   R"({"type":"doc","content":[],"markdownSha256":"{D}"})", true},
        RecordCase{"EmptyObject", "{}", R"({"markdownSha256":"{D}"})", true},
        RecordCase{"WhiteSpaceAround", " {\"a\":1 }\n", R"({"a":1,"markdownSha256":"{D}"})", true},
        RecordCase{"EarlierRecordReplaced",
                   R"({"a":1,"markdownSha256":")" + std::string(OTHER_DIGEST) + R"("})",
                   R"({"a":1,"markdownSha256":"{D}"})", true},
        RecordCase{"KeyElsewhereMovedToTheEnd", R"({"markdownSha256":"x","b":[1]})",
                   R"({"b":[1],"markdownSha256":"{D}"})", true},
        RecordCase{"NestedKeyLeftAlone", R"({"a":{"markdownSha256":"x"}})",
                   R"({"a":{"markdownSha256":"x"},"markdownSha256":"{D}"})", true},
        RecordCase{"KeyAfterWhiteSpaceMovedToTheEnd", R"({"markdownSha256" :"x","b":1})",
                   R"({"b":1,"markdownSha256":"{D}"})", true},
        RecordCase{"TheNameAsAValueLeftAlone", R"({"text":"markdownSha256"})",
                   R"({"text":"markdownSha256","markdownSha256":"{D}"})", true},
        RecordCase{"NoObject", "[1,2]", "[1,2]", false}),
    [](const auto& p) { return std::string(p.param.name); });

// The four refused texts hold the record in a nested object, with 63 digits, with capital letters,
// and with a space before its key. Such a text answers nothing, as if no digest had been recorded.
// White space after the closing brace is allowed, as the last check shows.
TEST(SidecarSourceRecord, OnlyARecordInItsOwnFormCounts) {
    const std::string digest(EMPTY_DIGEST);
    for (const std::string& text :
         {R"({"a":{"markdownSha256":")" + digest + R"("}})",
          R"({"a":"x","markdownSha256":")" + digest.substr(1) + R"("})",
          R"({"a":"x","markdownSha256":")" + std::string(64, 'A') + R"("})",
          R"({"a":"x", "markdownSha256":")" + digest + R"("})"}) {
        EXPECT_EQ(recorded_digest(text), std::nullopt) << text;
    }
    EXPECT_EQ(recorded_digest(R"({"a":"x","markdownSha256":")" + digest + "\"}\n"), digest);
}

// A cell whose text is the record's name must not make a save hold the
// sidecar as a value, some ten times its text.
TEST(SidecarSourceRecord, TheRecordsNameAsATextCostsNoParse) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's allocator keeps freed memory in quarantine";
#endif
    constexpr std::size_t SIDECAR_BYTES = 16 * 1024 * 1024;
    // The quoted name appears in every cell as a value, so a plain search for it hits throughout
    // the document although there is no record to remove.
    constexpr std::string_view CELL = R"({"type":"text","text":"markdownSha256"},)";
    std::string sidecar = R"({"type":"doc","content":[)";
    // A cell is 40 bytes, so the loop overshoots by at most 39 and the 64 spare bytes also cover
    // the closing brackets. The text is never moved to a larger buffer.
    sidecar.reserve(SIDECAR_BYTES + 64);
    while (sidecar.size() < SIDECAR_BYTES) sidecar += CELL;
    // Removes the comma after the last cell, which would make the list invalid JSON.
    sidecar.pop_back();
    sidecar += "]}";
    std::string stored;
    const long long growth =
        testing::peak_resident_growth([&] { stored = with_recorded_digest(sidecar, ""); });
    EXPECT_EQ(recorded_digest(stored), EMPTY_DIGEST);
    // The result is another 16 MiB and is created inside the measured call, so the limit cannot be
    // a fraction of the size as it is for a mere check. 48 MiB leaves room for that result and a
    // working copy, but not for a parsed document of some ten times the text.
    EXPECT_LT(growth, static_cast<long long>(3 * SIDECAR_BYTES)) << growth / 1024 << " KiB";
}

}  // namespace
}  // namespace tolvane::project::tiptap
