#!/usr/bin/python3
"""Writes a tiny stand-in for the zarozav speech model: the model's inputs and a
first output that echoes them, so a test reads back what the engine passed.

    inputs:  input_ids (or tokens): int64[1, N]   style: float[1, 256]   speed: float[1]
    audio:     float[N + 257 + N * WORK]  the ids as floats, the style, the speed,
                                          then N * WORK zeros (see --work)
    durations: int64[1]                   round(speed * 100), a second output

An id outside 0..511 fails the run (the ids are looked up in a table of 512),
which lets a test make one chunk's run fail.

    make_tiny_zarozav.py OUTPUT.onnx [--ids-input tokens] [--int-audio] [--work W] [--speech]

  --ids-input NAME  the name of the id input (default input_ids)
  --int-audio       the first output holds int64 elements instead of floats
  --work W          appends N * W samples computed by an [N, W] x [W, W] product
                    (times zero), so a run costs and returns about what a real
                    model's does for N ids (for benchmarks)
  --speech          the audio is noise in place of the echo: SAMPLES_PER_ID samples
                    per id, about a normal speaking rate of 13 phonemes a second at
                    24 kHz, loud enough that a silence trim keeps it (the model
                    store's engine, which a new user hears)
"""

import argparse

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

ID_TABLE_SIZE = 512
SAMPLES_PER_ID = 1800
NOISE_LEVEL = 0.3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("--ids-input", default="input_ids")
    parser.add_argument("--int-audio", action="store_true")
    parser.add_argument("--work", type=int, default=0)
    parser.add_argument("--speech", action="store_true")
    args = parser.parse_args()

    initializers = [
        numpy_helper.from_array(np.arange(ID_TABLE_SIZE, dtype=np.float32), "id_table"),
        numpy_helper.from_array(np.array([-1], dtype=np.int64), "flat"),
        numpy_helper.from_array(np.array([100.0], dtype=np.float32), "hundred"),
    ]
    nodes = [
        helper.make_node("Gather", ["id_table", args.ids_input], ["ids_as_float"], axis=0),
        helper.make_node("Reshape", ["ids_as_float", "flat"], ["flat_ids"]),
        helper.make_node("Reshape", ["style", "flat"], ["flat_style"]),
    ]
    pieces = ["flat_ids", "flat_style", "speed"]
    if args.speech:
        # One stretch of noise per id: [1, S] tiled to [N, S], then flattened.
        noise = np.random.default_rng(0).uniform(-NOISE_LEVEL, NOISE_LEVEL, (1, SAMPLES_PER_ID))
        initializers += [
            numpy_helper.from_array(noise.astype(np.float32), "noise"),
            numpy_helper.from_array(np.array([1], dtype=np.int64), "one"),
            numpy_helper.from_array(np.array([2], dtype=np.int64), "two"),
        ]
        nodes += [
            helper.make_node("Shape", [args.ids_input], ["ids_shape"]),
            helper.make_node("Slice", ["ids_shape", "one", "two"], ["id_count"]),
            helper.make_node("Concat", ["id_count", "one"], ["repeats"], axis=0),
            helper.make_node("Tile", ["noise", "repeats"], ["noise_rows"]),
            helper.make_node("Reshape", ["noise_rows", "flat"], ["spoken"]),
        ]
        pieces = ["spoken"]
    if args.work > 0:
        initializers += [
            numpy_helper.from_array(np.array([-1, 1], dtype=np.int64), "column"),
            numpy_helper.from_array(np.array([1, args.work], dtype=np.int64), "widen"),
            numpy_helper.from_array(
                np.random.default_rng(0).standard_normal((args.work, args.work)).astype(np.float32),
                "weights",
            ),
            numpy_helper.from_array(np.array([0.0], dtype=np.float32), "zero"),
        ]
        nodes += [
            helper.make_node("Reshape", ["ids_as_float", "column"], ["id_column"]),
            helper.make_node("Tile", ["id_column", "widen"], ["id_rows"]),
            helper.make_node("MatMul", ["id_rows", "weights"], ["mixed"]),
            helper.make_node("Reshape", ["mixed", "flat"], ["flat_mixed"]),
            helper.make_node("Mul", ["flat_mixed", "zero"], ["silence"]),
        ]
        pieces.append("silence")
    audio_type = TensorProto.INT64 if args.int_audio else TensorProto.FLOAT
    nodes.append(helper.make_node("Concat", pieces, ["float_audio"], axis=0))
    if args.int_audio:
        nodes.append(helper.make_node("Cast", ["float_audio"], ["audio"], to=TensorProto.INT64))
    else:
        nodes.append(helper.make_node("Identity", ["float_audio"], ["audio"]))
    nodes += [
        helper.make_node("Mul", ["speed", "hundred"], ["speed_percent"]),
        helper.make_node("Round", ["speed_percent"], ["rounded"]),
        helper.make_node("Cast", ["rounded"], ["durations"], to=TensorProto.INT64),
    ]

    graph = helper.make_graph(
        nodes,
        "tiny_zarozav",
        [
            helper.make_tensor_value_info(args.ids_input, TensorProto.INT64, [1, "N"]),
            helper.make_tensor_value_info("style", TensorProto.FLOAT, [1, 256]),
            helper.make_tensor_value_info("speed", TensorProto.FLOAT, [1]),
        ],
        [
            helper.make_tensor_value_info("audio", audio_type, ["samples"]),
            helper.make_tensor_value_info("durations", TensorProto.INT64, [1]),
        ],
        initializer=initializers,
    )
    model = helper.make_model(
        graph, producer_name="tolvane-tests", opset_imports=[helper.make_opsetid("", 13)]
    )
    onnx.checker.check_model(model)
    onnx.save(model, args.output)


if __name__ == "__main__":
    main()
