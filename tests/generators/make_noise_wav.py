#!/usr/bin/python3
"""Writes WAV files of test noise: 16-bit mono at 24 kHz, at 0.3 of full scale,
each its own noise.

    make_noise_wav.py SECONDS OUTPUT.wav...
"""

import argparse
import wave

import numpy as np

RATE = 24000
LEVEL = 0.3


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("seconds", type=float)
    parser.add_argument("outputs", nargs="+")
    args = parser.parse_args()

    count = int(args.seconds * RATE)
    rng = np.random.default_rng(0)
    for output in args.outputs:
        noise = rng.uniform(-LEVEL, LEVEL, count)
        with wave.open(output, "wb") as out:
            out.setnchannels(1)
            out.setsampwidth(2)
            out.setframerate(RATE)
            out.writeframes((noise * 32767).astype("<i2").tobytes())


if __name__ == "__main__":
    main()
