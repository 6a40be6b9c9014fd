#!/usr/bin/python3
"""Writes the four tiny graphs of the codec engine into a folder, with the
input and output names and shapes the engine feeds and reads (hidden size 4):

    speech_encoder.onnx       audio_values f32[1, n] -> cond_emb f32[1, 2, 4] (all -1),
                              prompt_token i64[1, 3] = [7, 8, 9],
                              speaker_embeddings f32[1, 4] (each the mean of the audio),
                              speaker_features f32[1, 2, 3] (zeros)
    embed_tokens.onnx         input_ids i64[1, n] -> inputs_embeds f32[1, n, 4] (the id, 4 times)
    language_model.onnx       inputs_embeds, attention_mask, position_ids and
                              past_key_values.{i}.key/.value f32[1, 16, past, 64] for each layer
                              -> logits f32[1, n, 6563], present.{i}.key/.value
    conditional_decoder.onnx  speech_tokens i64[1, L], speaker_embeddings, speaker_features
                              -> wav f32[1, L]: the tokens as floats, plus the sum of the
                              speaker embeddings

The language model scripts its tokens from the last input position's id t:
t below 100 (a text token) gives 100, any other t gives t + 1, and from
100 + STOP_AFTER - 1 on it gives the stop token 6562, so a run stops after
exactly STOP_AFTER tokens (1: at once); --never-stop never gives 6562;
--repeat always puts 100 first, 101 close behind, and never stops. The
graph refuses a cache whose length disagrees with the attention mask, and
position ids that do not continue the cache shift the script.

    make_codec_models.py DIR [--layers N] [--stop-after K | --never-stop | --repeat]
                         [--fp16] [--fail-node NAME | --refuse-node NAME] [--float-prompt]
                         [--drop-output NAME]

--float-prompt makes the encoder's prompt_token a float output, which the
engine refuses. --fp16 writes language_model_fp16.onnx instead, with float16 cache tensors and
its weights in language_model_fp16.onnx_data. --fail-node makes that language
model fail at every run in a node of that name, which the runtime reports as a
generic failure; --refuse-node makes it fail in a Gather node of that name
whose index lies outside its data, which the runtime reports as an invalid
argument; --drop-output leaves one of its cache outputs (e.g. present.0.value)
out of the graph's outputs.
"""

import argparse
import os

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

HIDDEN = 4
VOCAB = 6563
STOP = 6562
HEADS = 16
HEAD_SIZE = 64
OPSET = [helper.make_opsetid("", 17)]


def const(name, array):
    return numpy_helper.from_array(np.asarray(array), name)


def save(graph, path, external=None):
    model = helper.make_model(graph, producer_name="tolvane-tests", opset_imports=OPSET)
    onnx.checker.check_model(model)
    if external:
        onnx.save_model(model, path, save_as_external_data=True, all_tensors_to_one_file=True,
                        location=external, size_threshold=1024)
    else:
        onnx.save(model, path)


def speech_encoder(path, float_prompt):
    prompt_type = TensorProto.FLOAT if float_prompt else TensorProto.INT64
    prompt = np.array([[7, 8, 9]], dtype=np.float32 if float_prompt else np.int64)
    nodes = [
        helper.make_node("Shape", ["audio_values"], ["audio_shape"]),
        helper.make_node("ReduceMean", ["audio_values"], ["mean"], keepdims=0),
        helper.make_node("Expand", ["mean", "emb_shape"], ["speaker_embeddings"]),
        helper.make_node("Identity", ["cond"], ["cond_emb"]),
        helper.make_node("Identity", ["prompt"], ["prompt_token"]),
        helper.make_node("Identity", ["features"], ["speaker_features"]),
    ]
    graph = helper.make_graph(
        nodes, "speech_encoder",
        [helper.make_tensor_value_info("audio_values", TensorProto.FLOAT, [1, "n"])],
        [helper.make_tensor_value_info("cond_emb", TensorProto.FLOAT, [1, 2, HIDDEN]),
         helper.make_tensor_value_info("prompt_token", prompt_type, [1, 3]),
         helper.make_tensor_value_info("speaker_embeddings", TensorProto.FLOAT, [1, 4]),
         helper.make_tensor_value_info("speaker_features", TensorProto.FLOAT, [1, 2, 3])],
        [const("emb_shape", np.array([1, 4], dtype=np.int64)),
         const("cond", -np.ones((1, 2, HIDDEN), dtype=np.float32)),
         const("prompt", prompt),
         const("features", np.zeros((1, 2, 3), dtype=np.float32))])
    save(graph, path)


def embed_tokens(path):
    nodes = [
        helper.make_node("Cast", ["input_ids"], ["ids_f"], to=TensorProto.FLOAT),
        helper.make_node("Unsqueeze", ["ids_f", "axis2"], ["ids_3d"]),
        helper.make_node("Mul", ["ids_3d", "ones"], ["inputs_embeds"]),
    ]
    graph = helper.make_graph(
        nodes, "embed_tokens",
        [helper.make_tensor_value_info("input_ids", TensorProto.INT64, [1, "n"])],
        [helper.make_tensor_value_info("inputs_embeds", TensorProto.FLOAT, [1, "n", HIDDEN])],
        [const("axis2", np.array([2], dtype=np.int64)),
         const("ones", np.ones((HIDDEN,), dtype=np.float32))])
    save(graph, path)


def language_model(path, layers, stop_at, fp16, fail_node, external, repeat=False, drop=None,
                   refuse_node=None):
    cache_type = TensorProto.FLOAT16 if fp16 else TensorProto.FLOAT
    inits = [
        const("i64_0", np.array([0], dtype=np.int64)),
        const("i64_1", np.array([1], dtype=np.int64)),
        const("i64_m1", np.array([-1], dtype=np.int64)),
        const("i64_big", np.array([1 << 30], dtype=np.int64)),
        const("axes_1", np.array([1], dtype=np.int64)),
        const("axes_2", np.array([2], dtype=np.int64)),
        const("f_100", np.array(100, dtype=np.float32)),
        const("f_1", np.array(1, dtype=np.float32)),
        const("f_0", np.array(0, dtype=np.float32)),
        const("f_stop_at", np.array(stop_at, dtype=np.float32)),
        const("f_stop", np.array(STOP, dtype=np.float32)),
        const("vocab_range", np.arange(VOCAB, dtype=np.float32).reshape(1, 1, VOCAB)),
    ]
    nodes = [
        # t: the first hidden value at the last position.
        helper.make_node("Slice", ["inputs_embeds", "i64_m1", "i64_big", "axes_1"], ["last"]),
        helper.make_node("Slice", ["last", "i64_0", "i64_1", "axes_2"], ["t"]),
        helper.make_node("Less", ["t", "f_100"], ["is_text"]),
        helper.make_node("Add", ["t", "f_1"], ["t_next"]),
        helper.make_node("Where", ["is_text", "f_100", "t_next"], ["scripted"]),
        helper.make_node("GreaterOrEqual", ["scripted", "f_stop_at"], ["stops"]),
        helper.make_node("Where", ["stops", "f_stop", "scripted"], ["chosen"]),
        # Position ids must run from the cache length on; any difference shifts the token.
        helper.make_node("Shape", ["inputs_embeds"], ["embeds_shape"]),
        helper.make_node("Slice", ["embeds_shape", "i64_1", "axes_2_end", "i64_0"], ["n"]),
        helper.make_node("Shape", ["attention_mask"], ["mask_shape"]),
        helper.make_node("Slice", ["mask_shape", "i64_1", "axes_2_end", "i64_0"], ["total"]),
        helper.make_node("Sub", ["total", "n"], ["past_len"]),
        helper.make_node("Squeeze", ["past_len"], ["past_scalar"]),
        helper.make_node("Squeeze", ["total"], ["total_scalar"]),
        helper.make_node("Range", ["past_scalar", "total_scalar", "i64_1_scalar"], ["expected_pos"]),
        helper.make_node("Sub", ["position_ids", "expected_pos"], ["pos_diff"]),
        helper.make_node("Abs", ["pos_diff"], ["pos_abs"]),
        helper.make_node("ReduceSum", ["pos_abs"], ["pos_err"], keepdims=0),
        helper.make_node("Cast", ["pos_err"], ["pos_err_f"], to=TensorProto.FLOAT),
        helper.make_node("Add", ["chosen", "pos_err_f"], ["token"]),
        helper.make_node("Sub", ["vocab_range", "token"], ["dist"]),
        helper.make_node("Abs", ["dist"], ["abs_dist"]),
        helper.make_node("Neg", ["abs_dist"], ["row"]),
        # Every position gets the row; the loop reads the last.
        helper.make_node("Slice", ["inputs_embeds", "i64_0", "i64_1", "axes_2"], ["first_hidden"]),
        helper.make_node("Mul", ["first_hidden", "f_0"], ["zeros_n"]),
    ]
    if repeat:
        # 100 leads 101 by a margin that one repetition penalty reverses.
        repeat_row = np.full((1, 1, VOCAB), -1.0, dtype=np.float32)
        repeat_row[0, 0, 100] = 1.0
        repeat_row[0, 0, 101] = 0.9
        inits.append(const("repeat_row", repeat_row))
        nodes += [
            helper.make_node("ReduceSum", ["row"], ["row_sum"], keepdims=0),
            helper.make_node("Mul", ["row_sum", "f_0"], ["row_zero"]),
            helper.make_node("Add", ["repeat_row", "row_zero"], ["used_row"]),
        ]
    else:
        nodes.append(helper.make_node("Identity", ["row"], ["used_row"]))
    nodes.append(helper.make_node("Add", ["zeros_n", "used_row"], ["logits_raw"]))
    inits.append(const("axes_2_end", np.array([2], dtype=np.int64)))
    inits.append(const("i64_1_scalar", np.array(1, dtype=np.int64)))
    inputs = [
        helper.make_tensor_value_info("inputs_embeds", TensorProto.FLOAT, [1, "n", HIDDEN]),
        helper.make_tensor_value_info("attention_mask", TensorProto.INT64, [1, "total"]),
        helper.make_tensor_value_info("position_ids", TensorProto.INT64, [1, "n"]),
    ]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "n", VOCAB])]
    # The new positions' cache entries: each holds its position's token id.
    nodes += [
        helper.make_node("Slice", ["inputs_embeds", "i64_0", "i64_1", "axes_2"], ["ids_n1"]),
        helper.make_node("Unsqueeze", ["ids_n1", "i64_1"], ["ids_1n1"]),
        helper.make_node("Concat", ["i64_1", "kv_heads", "n", "kv_size"], ["new_kv_shape"], axis=0),
        helper.make_node("Expand", ["ids_1n1", "new_kv_shape"], ["new_kv_f"]),
        helper.make_node("Cast", ["new_kv_f"], ["new_kv"], to=cache_type),
        helper.make_node("Cast", ["attention_mask"], ["mask_f"], to=TensorProto.FLOAT),
    ]
    inits += [const("kv_heads", np.array([HEADS], dtype=np.int64)),
              const("kv_size", np.array([HEAD_SIZE], dtype=np.int64))]
    checks = []
    if layers:
        inits.append(const("axes_13", np.array([1, 3], dtype=np.int64)))
    for i in range(layers):
        for part in ("key", "value"):
            past = f"past_key_values.{i}.{part}"
            present = f"present.{i}.{part}"
            inputs.append(helper.make_tensor_value_info(past, cache_type,
                                                        [1, HEADS, "past", HEAD_SIZE]))
            if present != drop:
                outputs.append(helper.make_tensor_value_info(present, cache_type,
                                                             [1, HEADS, "total", HEAD_SIZE]))
            nodes.append(helper.make_node("Concat", [past, "new_kv"], [present], axis=2))
            # A cache whose length is not the mask's fails to broadcast here.
            nodes += [
                helper.make_node("Cast", [present], [f"{present}_f"], to=TensorProto.FLOAT),
                helper.make_node("ReduceSum", [f"{present}_f", "axes_13"], [f"{present}_sum"],
                                 keepdims=0),
                helper.make_node("Mul", [f"{present}_sum", "f_0"], [f"{present}_zero"]),
                helper.make_node("Add", ["mask_f", f"{present}_zero"], [f"{present}_check"]),
                helper.make_node("ReduceSum", [f"{present}_check"], [f"{present}_check_sum"],
                                 keepdims=0),
                helper.make_node("Mul", [f"{present}_check_sum", "f_0"], [f"{present}_nil"]),
            ]
            checks.append(f"{present}_nil")
    tail = "logits_raw"
    for index, check in enumerate(checks):
        nodes.append(helper.make_node("Add", [tail, check], [f"logits_{index}"]))
        tail = f"logits_{index}"
    if fail_node:
        # One more element than the mask holds: refused at every run.
        nodes += [
            helper.make_node("Add", ["mask_shape", "i64_1"], ["bad_shape"]),
            helper.make_node("Reshape", ["attention_mask", "bad_shape"], ["bad"], name=fail_node),
            helper.make_node("Cast", ["bad"], ["bad_f"], to=TensorProto.FLOAT),
            helper.make_node("ReduceSum", ["bad_f"], ["bad_sum"], keepdims=0),
            helper.make_node("Mul", ["bad_sum", "f_0"], ["bad_zero"]),
            helper.make_node("Add", [tail, "bad_zero"], ["logits_failing"]),
        ]
        tail = "logits_failing"
    if refuse_node:
        # Index 1 << 30 of the mask: out of its bounds at every run.
        nodes += [
            helper.make_node("Gather", ["attention_mask", "i64_big"], ["refused"], axis=1,
                             name=refuse_node),
            helper.make_node("Cast", ["refused"], ["refused_f"], to=TensorProto.FLOAT),
            helper.make_node("ReduceSum", ["refused_f"], ["refused_sum"], keepdims=0),
            helper.make_node("Mul", ["refused_sum", "f_0"], ["refused_zero"]),
            helper.make_node("Add", [tail, "refused_zero"], ["logits_refused"]),
        ]
        tail = "logits_refused"
    nodes.append(helper.make_node("Identity", [tail], ["logits"]))
    graph = helper.make_graph(nodes, "language_model", inputs, outputs, inits)
    save(graph, path, external)


def conditional_decoder(path):
    nodes = [
        helper.make_node("Cast", ["speech_tokens"], ["tokens_f"], to=TensorProto.FLOAT),
        helper.make_node("ReduceSum", ["speaker_embeddings"], ["emb_sum"], keepdims=0),
        helper.make_node("ReduceSum", ["speaker_features"], ["feat_sum"], keepdims=0),
        helper.make_node("Add", ["tokens_f", "emb_sum"], ["with_emb"]),
        helper.make_node("Add", ["with_emb", "feat_sum"], ["wav"]),
    ]
    graph = helper.make_graph(
        nodes, "conditional_decoder",
        [helper.make_tensor_value_info("speech_tokens", TensorProto.INT64, [1, "L"]),
         helper.make_tensor_value_info("speaker_embeddings", TensorProto.FLOAT, [1, 4]),
         helper.make_tensor_value_info("speaker_features", TensorProto.FLOAT, [1, 2, 3])],
        [helper.make_tensor_value_info("wav", TensorProto.FLOAT, [1, "L"])])
    save(graph, path)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir")
    parser.add_argument("--layers", type=int, default=2)
    stop = parser.add_mutually_exclusive_group()
    stop.add_argument("--stop-after", type=int, default=3)
    stop.add_argument("--never-stop", action="store_true")
    parser.add_argument("--fp16", action="store_true")
    stop.add_argument("--repeat", action="store_true")
    failure = parser.add_mutually_exclusive_group()
    failure.add_argument("--fail-node")
    failure.add_argument("--refuse-node")
    parser.add_argument("--float-prompt", action="store_true")
    parser.add_argument("--drop-output")
    args = parser.parse_args()

    os.makedirs(args.dir, exist_ok=True)
    stop_at = STOP + 1 if args.never_stop else 100 + args.stop_after - 1
    if args.fp16:
        language_model(os.path.join(args.dir, "language_model_fp16.onnx"), args.layers, stop_at,
                       True, args.fail_node, "language_model_fp16.onnx_data", drop=args.drop_output,
                       refuse_node=args.refuse_node)
        return
    speech_encoder(os.path.join(args.dir, "speech_encoder.onnx"), args.float_prompt)
    embed_tokens(os.path.join(args.dir, "embed_tokens.onnx"))
    language_model(os.path.join(args.dir, "language_model.onnx"), args.layers, stop_at, False,
                   args.fail_node, None, args.repeat, refuse_node=args.refuse_node)
    conditional_decoder(os.path.join(args.dir, "conditional_decoder.onnx"))


if __name__ == "__main__":
    main()
