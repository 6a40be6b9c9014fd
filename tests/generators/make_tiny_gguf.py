#!/usr/bin/python3
"""Writes a tiny llama-architecture GGUF model with random weights, for tests
that need a real model file and do not care what it says.

    make_tiny_gguf.py OUTPUT.gguf [--seed N] [--chain [--walk]] [--embedding N] [--layers N]
                      [--head-width N] [--zero-output]

Two layers of 64 dimensions and a vocabulary of 261 tokens: <unk>, <s>, </s>,
the 256 byte tokens of SentencePiece byte fallback, and two word pieces, so any
text tokenises. Needs numpy and the gguf package of the llama.cpp source on
PYTHONPATH.

--chain writes a model whose next token depends only on the current one, so a
test knows exactly what it will say: the words "a", "b", "c" and "z" are one
token each (" a b" is two tokens), "a" is followed by "b", "b" by "c", "c" by
the end token </s>, and every other token by "z", which repeats itself for
ever. "t" opens a reasoning section: it is followed by "<think>", then "y",
"</think>" and "a" (so "t" says "<think> y</think> a b c"). The ChatML markers
and the reasoning tags are special tokens.

--walk (with --chain) makes every byte token followed by the next byte's
token, wrapping after 0xFF, so a prompt ending in a byte walks through 256
tokens without repeating itself; it needs an embedding of 270 or more. Attention
and feed-forward weights are zero, so each layer passes its input on and the
output row of the current token's embedding direction picks the next token by
a wide margin.

--head-width N gives every attention head N dimensions instead of the
embedding's share, so a wide embedding can keep attention cheap over long
inputs. --zero-output zeroes the output norm's weights, so the model's final
hidden state (what an embedding reads) is all zeros.
"""

import argparse

import numpy as np

import gguf

HEADS = 4
KV_HEADS = 2
FEED_FORWARD = 128
CONTEXT = 256


def vocabulary():
    tokens = [b"<unk>", b"<s>", b"</s>"]
    types = [gguf.TokenType.UNKNOWN, gguf.TokenType.CONTROL, gguf.TokenType.CONTROL]
    for byte in range(256):
        tokens.append(f"<0x{byte:02X}>".encode())
        types.append(gguf.TokenType.BYTE)
    for piece in ("\u2581", "\u2581the"):
        tokens.append(piece.encode())
        types.append(gguf.TokenType.NORMAL)
    scores = [0.0] * len(tokens)
    scores[-2:] = [-1.0, -2.0]
    return tokens, scores, types


CHAIN_WORDS = ("a", "b", "c", "z", "t", "y")
CHAIN_SPECIALS = ("<|im_start|>", "<|im_end|>", "<think>", "</think>")
# What follows each token; every other token is followed by "z".
CHAIN_NEXT = {
    "\u2581a": "\u2581b",
    "\u2581b": "\u2581c",
    "\u2581c": "</s>",
    "\u2581z": "\u2581z",
    "\u2581t": "<think>",
    "<think>": "\u2581y",
    "\u2581y": "</think>",
    "</think>": "\u2581a",
}
CHAIN_MARGIN = 30.0


def chain_vocabulary():
    tokens, scores, types = vocabulary()
    tokens, scores, types = tokens[:-1], scores[:-1], types[:-1]  # no "\u2581the"
    for word in CHAIN_WORDS:
        tokens.append(f"\u2581{word}".encode())
        scores.append(-1.5)
        types.append(gguf.TokenType.NORMAL)
    for special in CHAIN_SPECIALS:
        tokens.append(special.encode())
        scores.append(0.0)
        types.append(gguf.TokenType.CONTROL)
    return tokens, scores, types


def chain_tensors(tokens, embedding, walk):
    """Token embeddings along one axis per chained token (axis 0 for every
    other token) and an output matrix that maps each axis to the token's
    successor."""
    index = {token.decode(): i for i, token in enumerate(tokens)}
    successors = dict(CHAIN_NEXT)
    if walk:
        for byte in range(256):
            successors[f"<0x{byte:02X}>"] = f"<0x{(byte + 1) % 256:02X}>"
    embed = np.zeros((len(tokens), embedding), dtype=np.float32)
    embed[:, 0] = 1.0
    output = np.zeros((len(tokens), embedding), dtype=np.float32)
    output[index["\u2581z"], 0] = CHAIN_MARGIN
    for axis, (token, follower) in enumerate(successors.items(), start=1):
        row = index[token]
        embed[row, 0] = 0.0
        embed[row, axis] = 1.0
        output[index[follower], axis] = CHAIN_MARGIN
    return embed, output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--chain", action="store_true")
    parser.add_argument("--walk", action="store_true")
    parser.add_argument("--embedding", type=int, default=64)
    parser.add_argument("--layers", type=int, default=2)
    parser.add_argument("--head-width", type=int)
    parser.add_argument("--zero-output", action="store_true")
    args = parser.parse_args()
    embedding = args.embedding
    layers = args.layers

    tokens, scores, types = chain_vocabulary() if args.chain else vocabulary()
    rng = np.random.default_rng(args.seed)

    def weights(*shape):
        if args.chain:
            return np.zeros(shape, dtype=np.float32)
        return (rng.standard_normal(shape) * 0.02).astype(np.float32)

    writer = gguf.GGUFWriter(args.output, "llama")
    writer.add_name("tiny-random-llama")
    writer.add_context_length(CONTEXT)
    writer.add_embedding_length(embedding)
    writer.add_block_count(layers)
    writer.add_feed_forward_length(FEED_FORWARD)
    writer.add_head_count(HEADS)
    writer.add_head_count_kv(KV_HEADS)
    head_width = args.head_width or embedding // HEADS
    if args.head_width:
        writer.add_key_length(head_width)
        writer.add_value_length(head_width)
    writer.add_rope_dimension_count(head_width)
    writer.add_layer_norm_rms_eps(1e-5)
    writer.add_vocab_size(len(tokens))
    writer.add_file_type(gguf.LlamaFileType.ALL_F32)
    writer.add_tokenizer_model("llama")
    writer.add_token_list(tokens)
    writer.add_token_scores(scores)
    writer.add_token_types(types)
    writer.add_bos_token_id(1)
    writer.add_eos_token_id(2)
    writer.add_unk_token_id(0)
    writer.add_add_bos_token(True)

    q_width = head_width * HEADS if args.head_width else embedding
    kv_width = head_width * KV_HEADS
    # numpy shapes are (rows, columns) = (outputs, inputs); the writer reverses them.
    if args.chain:
        embed, output = chain_tensors(tokens, embedding, args.walk)
    else:
        embed = weights(len(tokens), embedding)
    writer.add_tensor("token_embd.weight", embed)
    for layer in range(layers):
        block = f"blk.{layer}"
        writer.add_tensor(f"{block}.attn_norm.weight", np.ones(embedding, dtype=np.float32))
        writer.add_tensor(f"{block}.attn_q.weight", weights(q_width, embedding))
        writer.add_tensor(f"{block}.attn_k.weight", weights(kv_width, embedding))
        writer.add_tensor(f"{block}.attn_v.weight", weights(kv_width, embedding))
        writer.add_tensor(f"{block}.attn_output.weight", weights(embedding, q_width))
        writer.add_tensor(f"{block}.ffn_norm.weight", np.ones(embedding, dtype=np.float32))
        writer.add_tensor(f"{block}.ffn_gate.weight", weights(FEED_FORWARD, embedding))
        writer.add_tensor(f"{block}.ffn_up.weight", weights(FEED_FORWARD, embedding))
        writer.add_tensor(f"{block}.ffn_down.weight", weights(embedding, FEED_FORWARD))
    output_norm = np.zeros if args.zero_output else np.ones
    writer.add_tensor("output_norm.weight", output_norm(embedding, dtype=np.float32))
    writer.add_tensor("output.weight", output if args.chain else weights(len(tokens), embedding))

    writer.write_header_to_file()
    writer.write_kv_data_to_file()
    writer.write_tensors_to_file()
    writer.close()


if __name__ == "__main__":
    main()
