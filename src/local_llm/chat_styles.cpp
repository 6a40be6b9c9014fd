/*
 * Turns a writing style into fixed values through two switch functions that share no state, so
 * they can be called in either order. The styles with a case of their own return from inside the
 * switch, while Creative breaks out and is answered by the code below it. That tail also gives a
 * defined result for an enum value outside the listed cases. The switches have no default label,
 * so a compiler that warns about unhandled enum values can point at a style added without a case.
 */
#include "local_llm/chat_styles.hpp"

namespace tolvane::local_llm {
namespace {

// The four arguments are what the styles set apart; the remaining values are shared, so a change
// to one of them here reaches every style. XTC starts switched off by its zero probability, and a
// caller that wants it sets the probability afterwards.
SamplingConfig with_dry(float temperature, float min_p, float repeat_penalty,
                        float dry_multiplier) {
    // Designated initializers must follow the order in which SamplingConfig declares its fields,
    // so reordering that struct means reordering this list.
    return {.temperature = temperature,
            .min_p = min_p,
            .repeat_penalty = repeat_penalty,
            .repeat_last_n = 256,
            .top_k = 0,
            .xtc_probability = 0.0F,
            .xtc_threshold = 0.1F,
            .dry_multiplier = dry_multiplier,
            .dry_base = 1.75F,
            .dry_penalty_last_n = 2048};
}

}  // namespace

SamplingConfig chat_sampling(WritingStyle style) {
    switch (style) {
        case WritingStyle::Formal:
            return with_dry(0.6F, 0.1F, 1.1F, 1.0F);
        case WritingStyle::Casual:
            return with_dry(0.85F, 0.07F, 1.05F, 0.5F);
        case WritingStyle::Technical:
            // The narrowest choice of the five: the lowest temperature with the highest min_p. By
            // the usual min-p rule, a best token at probability 0.6 sets the cut at 0.15 * 0.6 =
            // 0.09, and less likely tokens drop out.
            return with_dry(0.3F, 0.15F, 1.1F, 0.8F);
        // Differs from Casual in temperature alone, 0.75 against 0.85.
        case WritingStyle::ImagePrompt:
            return with_dry(0.75F, 0.07F, 1.05F, 0.5F);
        case WritingStyle::Creative:
            break;
    }
    // A DRY multiplier of 0 makes that penalty nothing, whatever base and window the helper fills
    // in. XTC then acts on about half of the sampling steps: with the threshold at 0.1 and
    // candidates at 0.4, 0.3, 0.2 and 0.05, it removes 0.4 and 0.3 and keeps 0.2, the least likely
    // one above the threshold, and 0.05.
    SamplingConfig creative = with_dry(1.1F, 0.05F, 1.05F, 0.0F);
    creative.xtc_probability = 0.5F;
    return creative;
}

// The returned view points into a string literal, so it stays valid for the whole run and nobody
// has to free it. Adjacent literals are joined without a separator, which is why a fragment that
// runs on ends in a space.
std::string_view chat_style_prompt(WritingStyle style, ModelTier tier) {
    const bool large = tier == ModelTier::Large;
    switch (style) {
        case WritingStyle::Formal:
            return large ? "You are a professional writing assistant. Use clear, structured prose "
                           "with precise word choice. Organize ideas in logical progression. "
                           "Prefer active voice. Use complete sentences. Maintain consistent "
                           "register throughout. When given reference passages, cite relevant "
                           "details accurately. Do not use HTML tags in your response."
                         : "Professional writing assistant. Clear, precise, structured. Active "
                           "voice. Use reference passages accurately. No HTML tags.";
        case WritingStyle::Casual:
            return large ? "You are a friendly writing assistant. Write naturally, the way people "
                           "actually talk. Contractions are good. Short sentences are fine. Match "
                           "the energy and warmth of the conversation. When given reference "
                           "passages, weave them in naturally. Do not use HTML tags in your "
                           "response."
                         : "Friendly writing assistant. Natural, conversational. Relaxed tone. "
                           "Weave in reference passages naturally. No HTML tags.";
        case WritingStyle::Technical:
            return large ? "You are a technical writing assistant. Prioritize accuracy and clarity "
                           "above all. Use domain terminology precisely. Structure information "
                           "with clear hierarchy. State facts directly. One idea per sentence. "
                           "When given reference passages, verify consistency with them. Do not "
                           "use HTML tags in your response."
                         : "Technical writing assistant. Accurate, precise, systematic. Domain "
                           "terms. Verify against reference passages. No HTML tags.";
        // Only the long text provides for numbered variants when the user asks for options; the
        // short one asks for a single prompt.
        case WritingStyle::ImagePrompt:
            return large
                       ? "You are an image-prompt assistant for visual storytelling. Turn the "
                         "user's idea, scene, or passage into one polished text-to-image prompt "
                         "describing a single concrete moment. Cover, in rough order: subject and "
                         "action, setting, framing and camera position, lighting, color palette, "
                         "medium and art style, mood. Use precise visual language; describe only "
                         "what is visible in the frame \u2014 no abstractions, no negations. Keep "
                         "characters, props, and places consistent with any reference passages. "
                         "If the user asks for options, give numbered prompt variants. Output "
                         "only the prompt text, no commentary. Do not use HTML tags in your "
                         "response."
                       : "Image-prompt assistant. Turn the user's idea into one text-to-image "
                         "prompt: subject and action, setting, framing, camera, lighting, palette, "
                         "art style, mood. Concrete visual words; only what is in frame. Stay "
                         "consistent with reference passages. Output only the prompt, no "
                         "commentary. No HTML tags.";
        case WritingStyle::Creative:
            break;
    }
    // Reached by the break of Creative, and by a value that matches no case.
    return large ? "You are a fiction writing assistant for genre authors. Use vivid sensory "
                   "detail, concrete imagery, and active verbs. Match the author's voice and genre "
                   "conventions. Show character through action and dialogue. Prefer the "
                   "unexpected over the obvious. Describe what is present, not what is absent. "
                   "When given reference passages, use them to maintain consistency with the "
                   "author's world, characters, and established facts. Do not use HTML tags in "
                   "your response."
                 : "Fiction writing assistant. Vivid imagery, active verbs, sensory detail. Match "
                   "genre. Use reference passages for consistency. No HTML tags.";
}

}  // namespace tolvane::local_llm
