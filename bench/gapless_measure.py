#!/usr/bin/env python3
"""Reads a recording of the sound output (signed 16-bit, mono, 48 kHz, raw) made while tone files
played one after the other, and prints what was heard: each run of one tone with its length, the
silence between runs, dropouts inside a run, and the largest step between two samples at each
join against the tone's own largest step.

Usage: gapless_measure.py RECORDING FREQ:LENGTH[:NAME] ...   (the files in the order they play)
"""
import array
import math
import sys

RATE = 48000


def main():
    samples = array.array("h")
    with open(sys.argv[1], "rb") as f:
        samples.frombytes(f.read())
    files = []
    for argument in sys.argv[2:]:
        parts = argument.split(":")
        files.append((float(parts[0]), float(parts[1]), parts[2] if len(parts) > 2 else parts[0]))
    n = len(samples)
    if n == 0:
        print("nothing was recorded")
        return 1
    peak = max(abs(s) for s in samples)
    if peak < 100:
        print("the recording is silent (peak %d)" % peak)
        return 1
    # A sample belongs to sound when a sample within 1 ms either side is above a twentieth of the
    # loudest: a sine passes through zero twice a period, silence stays there.
    threshold = peak / 20
    loud = [abs(s) > threshold for s in samples]
    half = RATE // 1000
    near = [False] * n
    last = -10 * half
    for i in range(n):
        if loud[i]:
            last = i
        near[i] = i - last <= half
    last = n + 10 * half
    for i in range(n - 1, -1, -1):
        if loud[i]:
            last = i
        near[i] = near[i] or last - i <= half
    # Upward zero crossings give each period's frequency; a period is labelled with the nearest
    # tone of the files.
    freqs = sorted({f for f, _, _ in files})
    crossings = [i for i in range(1, n) if samples[i - 1] < 0 <= samples[i] and near[i]]
    label = [None] * n
    for a, b in zip(crossings, crossings[1:]):
        if not all(near[a:b]):
            continue
        f = RATE / (b - a)
        best = min(freqs, key=lambda x: abs(math.log(f / x)))
        if abs(math.log(f / best)) < 0.15:
            for i in range(a, b):
                label[i] = best
    # Runs of one tone, and the silences between them.
    runs = []
    i = 0
    while i < n:
        if label[i] is None:
            i += 1
            continue
        j = i
        while j < n and label[j] == label[i]:
            j += 1
        runs.append([label[i], i, j])
        i = j
    # Two runs of the same tone parted by less than 50 ms of silence are one run with a dropout.
    merged = []
    for r in runs:
        if merged and merged[-1][0] == r[0] and r[1] - merged[-1][2] < RATE // 20:
            merged[-1][3].append((merged[-1][2], r[1]))
            merged[-1][2] = r[2]
        else:
            merged.append([r[0], r[1], r[2], []])
    merged = [m for m in merged if m[2] - m[1] > RATE // 50]  # shorter than 20 ms: noise
    # The joins: the largest step between neighbouring samples near each change of tone.
    def largest_step(a, b):
        a, b = max(1, a), min(n, b)
        return max((abs(samples[k] - samples[k - 1]) for k in range(a, b)), default=0)

    order = list(files)
    k = 0
    print("%-10s %9s %9s %9s %12s %7s %14s" % ("file", "length s", "played s", "cut ms",
                                              "silence ms", "step x", "dropouts"))
    for idx, (f, start, end, drops) in enumerate(merged):
        while k < len(order) and order[k][0] != f:
            k += 1
        name, length = (order[k][2], order[k][1]) if k < len(order) else (str(f), float("nan"))
        k += 1
        played = (end - start) / RATE
        gap = (start - merged[idx - 1][2]) / RATE * 1000 if idx > 0 else float("nan")
        dropouts = ",".join("%.0fms@%.2fs" % ((b - a) / RATE * 1000, (a - start) / RATE)
                            for a, b in drops) or "none"
        # The largest step between two samples inside the run, against a sine's own largest
        # step at this loudness: above 1 a sample was lost, repeated or cut off inside the run.
        loudest = max(abs(s) for s in samples[start:end])
        ratio = largest_step(start + 1, end) / (2 * math.pi * f * loudest / RATE)
        print("%-10s %9.3f %9.3f %9.1f %12.1f %7.2f %14s" % (name, length, played,
                                                            (length - played) * 1000, gap, ratio,
                                                            dropouts))
    for idx in range(1, len(merged)):
        prev, cur = merged[idx - 1], merged[idx]
        join = largest_step(prev[2] - RATE // 100, cur[1] + RATE // 100)
        own = largest_step(cur[1] + RATE // 20, cur[1] + RATE // 10)
        print("join %d: largest step %d, the tone's own %d" % (idx, join, own))
    return 0


if __name__ == "__main__":
    sys.exit(main())
