#!/usr/bin/python3
"""Writes an ONNX graph with inputs of three element types, for tests of the
runtime wrapper:

    ids: int64[1, N]   half: float16[2]   x: float[2]
    ids_as_float = Cast(ids) : float[1, N]
    doubled_half = half + half : float16[2]
    scaled = x * 3 : float[2]

    make_mixed_inputs_onnx.py OUTPUT.onnx
"""

import argparse

import numpy
import onnx
from onnx import TensorProto, helper, numpy_helper


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    args = parser.parse_args()

    three = numpy_helper.from_array(numpy.array([3.0], dtype=numpy.float32), "three")
    graph = helper.make_graph(
        [
            helper.make_node("Cast", ["ids"], ["ids_as_float"], to=TensorProto.FLOAT),
            helper.make_node("Add", ["half", "half"], ["doubled_half"]),
            helper.make_node("Mul", ["x", "three"], ["scaled"]),
        ],
        "mixed_inputs",
        [
            helper.make_tensor_value_info("ids", TensorProto.INT64, [1, "N"]),
            helper.make_tensor_value_info("half", TensorProto.FLOAT16, [2]),
            helper.make_tensor_value_info("x", TensorProto.FLOAT, [2]),
        ],
        [
            helper.make_tensor_value_info("ids_as_float", TensorProto.FLOAT, [1, "N"]),
            helper.make_tensor_value_info("doubled_half", TensorProto.FLOAT16, [2]),
            helper.make_tensor_value_info("scaled", TensorProto.FLOAT, [2]),
        ],
        initializer=[three],
    )
    model = helper.make_model(
        graph, producer_name="tolvane-tests", opset_imports=[helper.make_opsetid("", 13)]
    )
    onnx.checker.check_model(model)
    onnx.save(model, args.output)


if __name__ == "__main__":
    main()
