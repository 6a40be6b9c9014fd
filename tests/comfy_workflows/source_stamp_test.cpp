// Whether a copy on the instance is the library's current workflow: the
// stamp rule, and the envelope a stored graph may come in.

#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "comfy_workflows/sha256_hex.hpp"
#include "comfy_workflows/source_stamp.hpp"

namespace tolvane::imagegen::comfy {
namespace {

// Checks how copy_state rates a workflow copy against the library text. Each row stamps a digest
// into a minimal copy, and the test passes it on together with a source that is either this text
// or an error. Current requires the stamp to equal the SHA-256 of this exact text; the other rows
// all end as Stale.
constexpr std::string_view SOURCE = R"({"1":{"class_type":"KSampler","inputs":{}}})";

// Takes JSON instead of a string so that a row can plant a stamp of the wrong type, such as a
// number. The copy holds nothing but the stamp, so Current cannot depend on its nodes.
std::string stamped(const nlohmann::json& stamp) {
    return nlohmann::json{{"extra", {{"tolvane", {{"sourceSha256", stamp}}}}}}.dump(2);
}

struct StampCase {
    std::string what;
    std::string copy;
    bool library_readable;
    ComfyRemoteWorkflowState expected;
};

void PrintTo(const StampCase& c, std::ostream* out) {
    *out << c.what;
}

class CopyState : public ::testing::TestWithParam<StampCase> {};

TEST_P(CopyState, ComparesTheStampWithTheStoredText) {
    const StampCase& c = GetParam();
    // An unreadable library entry arrives as an error value. Even a copy with the right digest is
    // then Stale, because there is nothing left to compare it with.
    const TextResult<std::string> source =
        c.library_readable ? TextResult<std::string>(std::string(SOURCE))
                           : std::unexpected(
                                 "The selected ComfyUI workflow (x) is no longer in "
                                 "the library — pick another in Settings.");
    EXPECT_EQ(copy_state(c.copy, source), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CopyState,
    ::testing::Values(
        StampCase{"stamped with the digest", stamped(sha256_hex(SOURCE)), true,
                  ComfyRemoteWorkflowState::Current},
        StampCase{"stamped with an older digest", stamped(sha256_hex("{}")), true,
                  ComfyRemoteWorkflowState::Stale},
        StampCase{"the digest in upper case is another stamp", stamped([] {
                      std::string upper = sha256_hex(SOURCE);
                      // Hex digits are ASCII, so the character passed to toupper is never
                      // negative.
                      for (char& c : upper) c = static_cast<char>(std::toupper(c));
                      return upper;
                  }()),
                  true, ComfyRemoteWorkflowState::Stale},
        StampCase{"a numeric stamp", stamped(12345), true, ComfyRemoteWorkflowState::Stale},
        StampCase{"no stamp", R"({"extra":{"tolvane":{}}})", true, ComfyRemoteWorkflowState::Stale},
        StampCase{"not JSON", "<html>oops</html>", true, ComfyRemoteWorkflowState::Stale},
        StampCase{"the library entry is gone", stamped(sha256_hex(SOURCE)), false,
                  ComfyRemoteWorkflowState::Stale}));

}  // namespace
}  // namespace tolvane::imagegen::comfy
