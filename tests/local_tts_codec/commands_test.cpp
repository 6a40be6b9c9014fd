// The codec commands through their wrappers: the arguments decoded by their
// camelCase keys, the token bound's default, and the answers as JSON.

#include "local_tts_codec/commands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "codec_fixture.hpp"
#include "support/command_call.hpp"
#include "support/temp_dir.hpp"

namespace tolvane::local_tts_codec {
namespace {

using testing::CodecFixture;
using tolvane::testing::call_command;
using tolvane::testing::command_named;
using tolvane::testing::write_file;

// Uses shared_ptr's aliasing constructor with an empty owner: the result points at value but has
// no control block, so no copy ever deletes it. The caller must keep value alive longer than every
// copy.
template <class T>
std::shared_ptr<T> borrowed(T& value) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), &value);
}

class CodecCommands : public ::testing::Test {
protected:
    void SetUp() override {
        m_managed.manage(borrowed(m_fixture.state));
        m_managed.manage(borrowed(m_fixture.services));
    }
    tolvane::testing::CommandReply call(std::string_view name, std::string arguments) {
        return call_command(command_named(command_table(), name), std::move(arguments), m_managed);
    }

    // Declared before m_managed so that it is destroyed after it; the pointers handed over in
    // SetUp own nothing and must not outlive the state and services they point to.
    CodecFixture m_fixture;
    ManagedState m_managed;
};

// The same command is asked before and after the models are stored, so an answer fixed at set-up
// would fail one of the two checks.
TEST_F(CodecCommands, CheckAnswersThePresenceTest) {
    EXPECT_EQ(call("codec_check_models", "{}").text, "false");
    m_fixture.store_models();
    auto reply = call("codec_check_models", "{}");
    EXPECT_TRUE(reply.ok);
    EXPECT_EQ(reply.text, "true");
}

TEST_F(CodecCommands, GenerateDecodesItsArgumentsAndBoundsTheTokens) {
    m_fixture.store_models();
    write_file(m_fixture.voice("anna.wav"), "RIFF");
    // The inside of the JSON object without its braces. Each case appends its own rest, which
    // begins with a comma or is empty. The paths go in unescaped, so they must hold no quote or
    // backslash.
    const std::string common = fmt::format(R"("text":"Hi.","refAudioPath":"{}","outputPath":"{}")",
                                           m_fixture.voice("anna.wav").string(),
                                           m_fixture.project_audio("o.wav").string());
    const struct {
        std::string max_tokens;  // the rest of the object
        // No value means the call must be refused while its arguments are decoded, as for -1,
        // which an unsigned count cannot hold.
        std::optional<std::size_t> engine_sees;
    } cases[] = {
        {"", 1024},
        {R"(,"maxTokens":null)", 1024},
        {R"(,"maxTokens":5)", 5},
        {R"(,"maxTokens":-1)", std::nullopt},
    };
    for (const auto& c : cases) {
        // The journal is shared by all cases; without this an entry of an earlier case could pass
        // for this one's.
        m_fixture.journal.clear();
        auto reply = call("codec_generate", "{" + common + c.max_tokens + "}");
        ASSERT_EQ(reply.count, 1);
        EXPECT_EQ(reply.ok, c.engine_sees.has_value()) << c.max_tokens << " " << reply.text;
        const auto entries = m_fixture.journal.entries();
        const bool generated = std::ranges::any_of(entries, [&](const std::string& entry) {
            // The space after the number ends it, so an expected 5 does not also match max=50.
            return c.engine_sees &&
                   entry.starts_with(fmt::format("generate max={} ", *c.engine_sees));
        });
        EXPECT_EQ(generated, c.engine_sees.has_value()) << c.max_tokens;
        if (c.engine_sees) {
            // The answer is JSON text, so the path comes back inside quotes.
            EXPECT_EQ(reply.text, "\"" + m_fixture.project_audio("o.wav").string() + "\"");
        } else {
            EXPECT_TRUE(entries.empty()) << "refused before the body runs";
        }
    }
}

TEST_F(CodecCommands, DeleteAnswersNull) {
    auto reply = call("codec_delete_models", "{}");
    EXPECT_TRUE(reply.ok) << reply.text;
    EXPECT_EQ(reply.text, "null");
}

}  // namespace
}  // namespace tolvane::local_tts_codec
