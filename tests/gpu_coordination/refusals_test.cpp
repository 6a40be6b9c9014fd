// What the user reads of a refusal: the three render sentences with their
// figures (GB with one decimal, unknown figures left out, a measured 0
// shown), the chat sentence, the routing of the inbox record and the wire
// form of the detail.

#include "gpu_coordination/refusals.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "infra/json/codec.hpp"

namespace tolvane::gpu_coordination {
namespace {

// Builds refusals from a host and one of the detail variants, then compares the complete output
// text: the user's sentence, the JSON form and the log description. The sentence table covers the
// render variants and the optional VRAM figures. The routing test then checks that the same
// sentence travels inside the inbox record, next to the ids that say which run was refused.
// Because whole strings are compared, any change of wording, field order or null handling shows up
// here.
const std::string HOST = "gpu-box:8188";

// A detail and the full sentence expected for it; the text in what only labels the case in test
// output.
struct SentenceCase {
    std::string what;
    RenderRefusalDetail detail;
    std::string sentence;
};

void PrintTo(const SentenceCase& c, std::ostream* out) {
    *out << c.what;
}

class RenderRefusalSentence : public ::testing::TestWithParam<SentenceCase> {};

TEST_P(RenderRefusalSentence, FillsTheTemplate) {
    EXPECT_EQ(render_refusal_message({HOST, GetParam().detail}), GetParam().sentence);
}

// Figures arrive in MB and are divided by 1024: 3072 gives 3.0 and 16384 gives 16.0. In the last
// case 1280 / 1024 is exactly 1.25, a tie that goes to the even digit and prints 1.2, while 1331 /
// 1024 is about 1.2998 and prints 1.3. The parenthesis lists only figures that are known and
// disappears when there are none; an unknown free figure is put in words instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderRefusalSentence,
    ::testing::Values(
        SentenceCase{"waiting on chat", WaitingOnChat{.waited_s = 121},
                     "A chat reply is still streaming on gpu-box:8188. The render wasn't sent "
                     "after waiting 121s — try again once the reply finishes."},
        SentenceCase{"keep warm", KeepWarm{.remaining_s = 214},
                     "The chat model on gpu-box:8188 was loaded moments ago, so the render "
                     "wasn't sent rather than sleeping it straight back down. Try again in 214s, "
                     "or free the GPU manually from Settings."},
        SentenceCase{"every figure, evicted",
                     InsufficientVram{.free_mb = 3072,
                                      .reclaimable_mb = 2048,
                                      .chat_claims_mb = 8192,
                                      .needed_mb = 16384,
                                      .evicted = true},
                     "Not enough free VRAM on gpu-box:8188 — 3.0 GB free (2.0 GB reclaimable "
                     "inside ComfyUI, 8.0 GB held by the chat endpoint), 16.0 GB needed. The "
                     "chat model was asked to unload first, and the card is still short."},
        SentenceCase{"nothing known", InsufficientVram{.needed_mb = 16384},
                     "Not enough free VRAM on gpu-box:8188 — free VRAM unknown, 16.0 GB needed."},
        SentenceCase{"a measured 0 is shown",
                     InsufficientVram{.free_mb = 3072, .chat_claims_mb = 0, .needed_mb = 16384},
                     "Not enough free VRAM on gpu-box:8188 — 3.0 GB free (0.0 GB held by the "
                     "chat endpoint), 16.0 GB needed."},
        SentenceCase{"a tie rounds to even, the rest to nearest",
                     InsufficientVram{.free_mb = 1280, .reclaimable_mb = 1331, .needed_mb = 1331},
                     "Not enough free VRAM on gpu-box:8188 — 1.2 GB free (1.3 GB reclaimable "
                     "inside ComfyUI), 1.3 GB needed."}));

TEST(RenderRefusalInfo, CarriesTheRenderRunsRoutingAndTheSentence) {
    // A Shot target fills shotId and leaves assetVersionId null. The null members are still
    // written, so a reader of the JSON finds every key in either case.
    const RenderRefusal shot{HOST, WaitingOnChat{.waited_s = 3}};
    const RenderRefusalInfo info =
        render_refusal_info(shot, {RenderTarget::Shot, "shot-7", "gen-9"});
    // The sentence is spliced in unescaped, which works because this one holds no quote or
    // backslash.
    EXPECT_EQ(json::to_text(info),
              R"({"poolHost":"gpu-box:8188","detail":{"reason":"waiting_on_chat","waitedS":3},)"
              R"("message":")" +
                  render_refusal_message(shot) +
                  R"(","retryable":true,"shotId":"shot-7","assetVersionId":null,)"
                  R"("generationId":"gen-9","kind":null})");

    // With an AssetVersion target the id goes to the other member and shot_id stays empty.
    const RenderRefusalInfo asset = render_refusal_info(
        {HOST, InsufficientVram{.needed_mb = 1}}, {RenderTarget::AssetVersion, "av-2", "gen-3"});
    EXPECT_EQ(asset.shot_id, std::nullopt);
    EXPECT_EQ(asset.asset_version_id, "av-2");
    EXPECT_EQ(asset.generation_id, "gen-3");
    // Waiting on chat and keep warm are retryable because time alone can clear them; too little
    // VRAM is not.
    EXPECT_FALSE(asset.retryable);
    EXPECT_FALSE(
        render_refusal_info({HOST, KeepWarm{.remaining_s = 1}}, {RenderTarget::Shot, "s", "g"})
            .retryable);
}

TEST(RenderRefusal, DescribesEachFieldForTheLog) {
    // Unlike the user's sentence, the log form keeps raw MB and names unknown figures as null, so
    // nothing is rounded or left out.
    EXPECT_EQ(describe({HOST, InsufficientVram{.free_mb = 3072, .needed_mb = 16384}}),
              R"(InsufficientVram { host: "gpu-box:8188", free_mb: 3072, reclaimable_mb: null, )"
              R"(chat_claims_mb: null, needed_mb: 16384, evicted: false })");
    EXPECT_EQ(describe({HOST, KeepWarm{.remaining_s = 5}}),
              R"(KeepWarm { host: "gpu-box:8188", remaining_s: 5 })");
}

TEST(ChatRefusalInfo, SaysWhyTheSendWasRefused) {
    // The reason is a fixed code for programs and the message is for the user; both go out with
    // the provider and the host.
    EXPECT_EQ(json::to_text(chat_refusal_info("prov-1", HOST)),
              R"({"providerId":"prov-1","poolHost":"gpu-box:8188","reason":"gpu_busy_rendering",)"
              R"("message":"An image is rendering on gpu-box:8188 and the chat model isn't )"
              R"(loaded there. Sending now would load it on top of the render and could run the )"
              R"(card out of memory. Wait for the render to finish, or pick a different model."})");
}

}  // namespace
}  // namespace tolvane::gpu_coordination
