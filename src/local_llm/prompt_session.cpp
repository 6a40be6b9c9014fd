/*
 * Turns a prompt into a session ready to generate, in a fixed order: tokenise, check the size,
 * create the context, decode. The first step that fails ends the start with its error text.
 */
#include "local_llm/prompt_session.hpp"

namespace tolvane::local_llm {

TextResult<PromptSession> start_prompt_session(const LlmPipeline& pipeline,
                                               std::string_view prompt) {
    auto tokens = pipeline.model.tokenize(prompt, AddStartToken::Yes);
    if (!tokens) return std::unexpected(tokenization_error(tokens.error()));
    const std::uint32_t ctx_size = pipeline.config.ctx_size;
    // The batch equals the context, so a prompt that fits the context also fits one decode call
    // and needs no slicing.
    const SessionLimits limits{.ctx_size = ctx_size, .batch_size = ctx_size};
    const auto prompt_tokens = static_cast<std::int64_t>(tokens->size());
    // Refused before a context exists: the sentence, and no allocation for it.
    if (auto refusal = prompt_refusal(prompt_tokens, limits)) return std::unexpected(*refusal);

    auto session = LlamaSession::create(pipeline.model, limits);
    if (!session) return std::unexpected(session.error());
    if (auto decoded = session->decode_prompt(*tokens); !decoded) {
        return std::unexpected(decoded.error());
    }
    return PromptSession{std::move(*session), prompt_tokens};
}

}  // namespace tolvane::local_llm
