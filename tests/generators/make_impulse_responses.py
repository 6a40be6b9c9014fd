#!/usr/bin/python3
"""Writes the reverb presets' room impulse responses, small 44.1 kHz mono 16-bit WAV files.

    make_impulse_responses.py OUTPUT_FOLDER

Each response is the direct sound, a few early reflections and a tail of decaying noise whose
level falls by 60 dB over the room's reverberation time. The noise comes from a seeded generator,
so the same files come out on every run. Only the Python standard library is used.
"""

import argparse
import math
import os
import random
import struct
import wave

RATE = 44100

# name: (length in seconds, reverberation time in seconds, early reflections in ms, seed)
ROOMS = {
    "small-room.wav": (0.30, 0.35, (3.1, 5.7, 8.9), 11),
    "medium-room.wav": (0.60, 0.70, (7.3, 12.1, 17.6, 23.0), 12),
    "large-room.wav": (1.00, 1.30, (13.0, 21.5, 29.8, 41.2), 13),
    "plate.wav": (0.80, 1.00, (), 14),
    "cathedral.wav": (1.80, 2.60, (31.0, 52.0, 77.0, 104.0), 15),
}


def response(length, rt60, reflections, seed):
    rng = random.Random(seed)
    count = int(length * RATE)
    decay = math.log(1000.0) / rt60  # 60 dB of amplitude over rt60
    samples = [0.0] * count
    samples[0] = 1.0
    for index, at_ms in enumerate(reflections):
        at = int(at_ms * RATE / 1000.0)
        samples[at] += 0.6 * (0.8 ** index) * (1 if index % 2 == 0 else -1)
    onset = int((reflections[0] if reflections else 1.0) * RATE / 1000.0)
    for i in range(onset, count):
        t = i / RATE
        samples[i] += 0.3 * rng.uniform(-1.0, 1.0) * math.exp(-decay * t)
    # A short fade at the end so the cut never clicks.
    fade = min(count, int(0.02 * RATE))
    for k in range(fade):
        samples[count - 1 - k] *= k / fade
    peak = max(abs(s) for s in samples)
    return [s / peak * 0.9 for s in samples]


def write_wav(path, samples):
    frames = b"".join(struct.pack("<h", int(round(s * 32767))) for s in samples)
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(frames)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("output")
    args = parser.parse_args()
    os.makedirs(args.output, exist_ok=True)
    for name, (length, rt60, reflections, seed) in ROOMS.items():
        write_wav(os.path.join(args.output, name), response(length, rt60, reflections, seed))


if __name__ == "__main__":
    main()
