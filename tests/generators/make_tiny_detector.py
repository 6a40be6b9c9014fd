#!/usr/bin/python3
"""Writes a tiny person detector for tests of the figure count: a graph with the
detectors' interface (input "images" float[1, 3, H, W]; outputs "boxes",
"scores", "labels") whose outputs are the boxes the test chooses.

    make_tiny_detector.py OUTPUT.onnx SPEC_JSON

SPEC_JSON keys, all optional:
  boxes        rows of box values (normally 4 each: x1, y1, x2, y2)
  scores       floats
  labels       ints (1 is a person)
  omit         output names to leave out of the graph
  labels_type  "float" to write the labels as float32 instead of int64
  size_box     a score: appends the box [0, 0, W, H] of the input's own size,
               labelled a person, so a test sees the shape the graph was given
  work         a channel count: a 7 x 7 convolution over the whole input with that
               many output channels whose mean (times zero) is added to the scores,
               so inference costs about what the image size asks (for benchmarks)
"""

import argparse
import json

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper


def constant(name, array):
    return helper.make_node("Constant", [], [name], value=numpy_helper.from_array(array, name))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    parser.add_argument("chosen")
    args = parser.parse_args()
    chosen = json.loads(args.chosen)

    rows = chosen.get("boxes", [])
    width = len(rows[0]) if rows else 4
    boxes = np.array(rows, dtype=np.float32).reshape(len(rows), width)
    scores = np.array(chosen.get("scores", []), dtype=np.float32)
    label_type = np.float32 if chosen.get("labels_type") == "float" else np.int64
    labels = np.array(chosen.get("labels", []), dtype=label_type)

    nodes = [constant("boxes_given", boxes), constant("scores_given", scores),
             constant("labels_given", labels)]
    if "size_box" in chosen:
        nodes += [
            helper.make_node("Shape", ["images"], ["input_shape"]),
            constant("wh_index", np.array([3, 2], dtype=np.int64)),
            helper.make_node("Gather", ["input_shape", "wh_index"], ["wh"]),
            helper.make_node("Cast", ["wh"], ["wh_float"], to=TensorProto.FLOAT),
            constant("origin", np.zeros(2, dtype=np.float32)),
            helper.make_node("Concat", ["origin", "wh_float"], ["size_flat"], axis=0),
            constant("row_shape", np.array([1, 4], dtype=np.int64)),
            helper.make_node("Reshape", ["size_flat", "row_shape"], ["size_row"]),
            helper.make_node("Concat", ["boxes_given", "size_row"], ["boxes"], axis=0),
            constant("size_score", np.array([chosen["size_box"]], dtype=np.float32)),
            helper.make_node("Concat", ["scores_given", "size_score"], ["scores"], axis=0),
            constant("size_label", np.array([1], dtype=label_type)),
            helper.make_node("Concat", ["labels_given", "size_label"], ["labels"], axis=0),
        ]
    elif "work" in chosen:
        weights = np.full((chosen["work"], 3, 7, 7), 0.01, dtype=np.float32)
        nodes += [
            constant("conv_weights", weights),
            helper.make_node("Conv", ["images", "conv_weights"], ["features"], pads=[3, 3, 3, 3]),
            helper.make_node("ReduceMean", ["features"], ["feature_mean"], keepdims=0),
            constant("zero", np.array(0, dtype=np.float32)),
            helper.make_node("Mul", ["feature_mean", "zero"], ["nothing"]),
            helper.make_node("Add", ["scores_given", "nothing"], ["scores"]),
            helper.make_node("Identity", ["boxes_given"], ["boxes"]),
            helper.make_node("Identity", ["labels_given"], ["labels"]),
        ]
    else:
        nodes += [helper.make_node("Identity", [name + "_given"], [name])
                  for name in ("boxes", "scores", "labels")]

    label_proto = TensorProto.FLOAT if label_type is np.float32 else TensorProto.INT64
    outputs = [
        helper.make_tensor_value_info("boxes", TensorProto.FLOAT, ["N", "C"]),
        helper.make_tensor_value_info("scores", TensorProto.FLOAT, ["S"]),
        helper.make_tensor_value_info("labels", label_proto, ["L"]),
    ]
    omit = set(chosen.get("omit", []))
    outputs = [output for output in outputs if output.name not in omit]
    graph = helper.make_graph(
        nodes, "tiny_detector",
        [helper.make_tensor_value_info("images", TensorProto.FLOAT, [1, 3, "H", "W"])],
        outputs)
    model = helper.make_model(
        graph, producer_name="tolvane-tests", opset_imports=[helper.make_opsetid("", 13)])
    onnx.checker.check_model(model)
    onnx.save(model, args.output)


if __name__ == "__main__":
    main()
