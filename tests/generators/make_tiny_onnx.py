#!/usr/bin/python3
"""Writes a tiny ONNX graph for tests of the runtime:

    Y = MatMul(A, B) + C    A: float[2, 3]  B: float[3, 2]  C: float[2]  Y: float[2, 2]

with every operand an input, so a test states the whole computation.

    make_tiny_onnx.py OUTPUT.onnx
"""

import argparse

import onnx
from onnx import TensorProto, helper


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output")
    args = parser.parse_args()

    graph = helper.make_graph(
        [
            helper.make_node("MatMul", ["A", "B"], ["AB"]),
            helper.make_node("Add", ["AB", "C"], ["Y"]),
        ],
        "tiny_matmul_add",
        [
            helper.make_tensor_value_info("A", TensorProto.FLOAT, [2, 3]),
            helper.make_tensor_value_info("B", TensorProto.FLOAT, [3, 2]),
            helper.make_tensor_value_info("C", TensorProto.FLOAT, [2]),
        ],
        [helper.make_tensor_value_info("Y", TensorProto.FLOAT, [2, 2])],
    )
    model = helper.make_model(
        graph, producer_name="tolvane-tests", opset_imports=[helper.make_opsetid("", 13)]
    )
    onnx.checker.check_model(model)
    onnx.save(model, args.output)


if __name__ == "__main__":
    main()
