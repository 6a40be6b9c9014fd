#pragma once
// The voice of one reference recording as the speech encoder returns it, each
// output with its own shape: the conditioning embeddings the token loop puts
// in front of the text ([1, n, hidden]), the reference's speech tokens, and
// the speaker embeddings and features the decoder takes.

#include "local_tts_codec/nd_array.hpp"

namespace tolvane::local_tts_codec {

struct SpeakerConditioning {
    FloatArray cond_emb;
    Int64Array prompt_token;
    FloatArray speaker_embeddings;
    FloatArray speaker_features;
};

}  // namespace tolvane::local_tts_codec
