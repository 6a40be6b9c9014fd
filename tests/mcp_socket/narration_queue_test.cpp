// Which paragraphs a narration run takes, with which text, and how a failed
// paragraph's text is classified for the agent.

#include "mcp_socket/narration_queue.hpp"

#include <gtest/gtest.h>

#include "documents/paragraph_hash.hpp"
#include "mcp_socket/narration_file.hpp"

namespace tolvane::mcp_socket {
namespace {

// Sets just the members these tests depend on and leaves the others at their defaults. Without an
// `override_text` the row has none, which differs from having an empty one.
audio::ParagraphAudio row(std::string id, std::string status,
                          std::optional<std::string> override_text = std::nullopt) {
    audio::ParagraphAudio out;
    out.paragraph_id = std::move(id);
    out.status = std::move(status);
    out.override_text = std::move(override_text);
    return out;
}

// An absent `requested` means the whole file, while an empty list asks for nothing; the last case
// keeps the two apart.
struct QueueCase {
    std::string what;
    std::optional<std::vector<std::string>> requested;
    Renarrate renarrate;
    NarrationQueue expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's description
// when a case fails.
void PrintTo(const QueueCase& c, std::ostream* out) {
    *out << c.what;
}

class PickQueue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(PickQueue, CountsAndQueues) {
    const std::vector<audio::ParagraphAudio> rows = {row("a", "rendered"), row("b", "rendering"),
                                                     row("c", "pending"),  row("d", "stale"),
                                                     row("e", "error"),    row("f", "rendered")};
    // "f" was being rendered before the call, although its row now reads rendered.
    const std::unordered_set<std::string> in_progress = {"b", "f"};
    const QueueCase& c = GetParam();
    // Membership in `in_progress` outweighs the row's status. So "f" counts as in progress
    // although it reads rendered, and only "a" counts as skipped for being rendered.
    const NarrationQueue queue = pick_narration_queue(rows, in_progress, c.requested, c.renarrate);
    EXPECT_EQ(queue.paragraph_ids, c.expected.paragraph_ids);
    EXPECT_EQ(queue.total, c.expected.total);
    EXPECT_EQ(queue.skipped_rendered, c.expected.skipped_rendered);
    EXPECT_EQ(queue.skipped_in_progress, c.expected.skipped_in_progress);
}

// Without forcing, the queue and the two skip counts add up to the total: for the whole file, 3
// queued + 1 rendered + 2 in progress = 6. Forcing queues all six rows, even those in progress,
// and skips none. A repeated request counts once, so "a", "d", "d" totals 2, with "a" skipped and
// "d" queued.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickQueue,
    ::testing::Values(
        QueueCase{"whole file", std::nullopt, Renarrate::No, {{"c", "d", "e"}, 6, 1, 2}},
        QueueCase{
            "forced", std::nullopt, Renarrate::Yes, {{"a", "b", "c", "d", "e", "f"}, 6, 0, 0}},
        QueueCase{"requested, twice",
                  std::vector<std::string>{"a", "d", "d"},
                  Renarrate::No,
                  {{"d"}, 2, 1, 0}},
        QueueCase{"empty request", std::vector<std::string>{}, Renarrate::No, {{}, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<QueueCase>& param) { return std::to_string(param.index); });

// "Rendering" with a capital is not taken for a paragraph in progress; the comparison is by exact
// text.
TEST(RenderingParagraphIds, OnlyTheExactStatusCounts) {
    const std::vector<audio::ParagraphAudio> rows = {row("a", "rendered"), row("b", "pending"),
                                                     row("c", "Rendering"), row("d", "rendering")};
    EXPECT_EQ(rendering_paragraph_ids(rows), (std::unordered_set<std::string>{"d"}));
}

TEST(BuildNarrationJobs, SpeaksTheOverrideButHashesTheParagraph) {
    const std::vector<project::tiptap::SidecarParagraph> paragraphs = {
        {"a", "First."}, {"b", "Second."}, {"c", "Third."}};
    const std::vector<audio::ParagraphAudio> rows = {row("a", "pending"),
                                                     row("c", "stale", "Spoken third.")};
    // Queued in reverse on purpose: the jobs come back as "a" then "c", in the order of the
    // document's paragraphs, and "b", which is not queued, gets no job.
    const std::vector<std::string> queue = {"c", "a"};
    const auto items = build_narration_jobs(paragraphs, rows, queue);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].paragraph_id, "a");
    EXPECT_EQ(items[0].text, "First.");
    EXPECT_EQ(items[1].text, "Spoken third.");
    // The hash is taken from the document's "Third.", not from the spoken override. Staleness is
    // judged against the document's paragraph hashes, so a hash of the override would make a fresh
    // rendering look stale.
    EXPECT_EQ(items[1].text_hash, project::tiptap::paragraph_text_hash("Third."));
}

// What the agent is told of a failed paragraph, by its cause alone: a text
// that reads like another cause does not change it.
TEST(ClassifyParagraphError, TellsTheAgentByTheCause) {
    using audio::NarrationCause;
    // `opening` is compared as a prefix, so a message may go on after it; the code has to match in
    // full.
    const struct {
        NarrationCause cause;
        std::string code;
        std::string opening;
    } cases[] = {
        {NarrationCause::EngineUnavailable, "engine_unavailable",
         "Tolvane Studio's text-to-speech engine is not loaded"},
        {NarrationCause::VoiceUnusable, "invalid_input", "That speaker has no usable voice"},
        {NarrationCause::SpeakerGone, "speaker_not_found", "The speaker was removed"},
        {NarrationCause::Other, "studio_error",
         "Tolvane Studio could not complete the request. Try again, and restart Tolvane Studio "
         "if the problem persists."},
    };
    for (const auto& c : cases) {
        const ClassifiedFailure failure = classify_paragraph_error(c.cause);
        EXPECT_EQ(failure.error_code, c.code);
        EXPECT_TRUE(failure.message.starts_with(c.opening)) << failure.message;
    }
}

}  // namespace
}  // namespace tolvane::mcp_socket
