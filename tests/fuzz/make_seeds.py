#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into seeds/TARGET/ (small files, committed).

Run again after a target's input layout changes: python3 tests/fuzz/make_seeds.py
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def tone_pattern(steps=64, amplitude=0.5):
    """The 16-bit steps a fuzz target repeats to fill a block: one period of a sine."""
    return b"".join(struct.pack("<h", int(amplitude * 32767 * math.sin(2 * math.pi * k / steps)))
                    for k in range(steps))


# encoder_config: the pattern byte, one selector per caller field (index into the target's
# tables, in the order of EncoderConfigFuzzer.cpp), the block count, then each block's steps.
CONFIG_FIELDS = ["mode", "dialnorm", "monitor", "rate", "bitrate", "lfe", "amode", "order",
                 "bsmode", "rear", "pcmr", "xch", "es", "phase", "inputs"]
RATES = {48000: 0, 44100: 1, 96000: 2, 88200: 3}
BITRATES = {754500: 0, 1234800: 1, 1509750: 2}
AMODES = {9: 0, 2: 1}


def config_seed(rate, bitrate, amode, lfe, monitor=0, order=0, bsmode=0, rear=0, blocks=1):
    fields = dict.fromkeys(CONFIG_FIELDS, 0)
    fields.update(rate=RATES[rate], bitrate=BITRATES[bitrate], amode=AMODES[amode],
                  lfe=1 if lfe else 0, monitor=monitor, order=order, bsmode=bsmode, rear=rear)
    head = bytes([0xA5]) + bytes(fields[f] for f in CONFIG_FIELDS) + bytes([blocks - 1])
    return head + tone_pattern() * blocks


def encoder_config_seeds():
    write("encoder_config", "dvd-51-full-rate", config_seed(48000, 1509750, 9, True, rear=1))
    write("encoder_config", "cd-stereo-monitor", config_seed(44100, 1234800, 2, False, monitor=1, order=1))
    write("encoder_config", "dvd96-51-low-rate-two-blocks", config_seed(96000, 754500, 9, True, blocks=2))
    write("encoder_config", "cd88-stereo-unpadded", config_seed(88200, 1509750, 2, False, bsmode=1))


if __name__ == "__main__":
    encoder_config_seeds()
