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


# effect_chunk: requests, one byte each, then their arguments (EffectChunkFuzzer.cpp).
(SET_BANK, SET_PROGRAM_CHUNK, GET_CHUNK, SET_PROGRAM, SET_PARAMETER, GET_PARAMETER, SET_PROGRAM_NAME,
 READ_TEXTS, PARAMETER_FROM_TEXT, VENDOR, SAMPLE_RATE, BLOCK_SIZE, ARRANGEMENT, RESUME, SUSPEND,
 PROCESS) = range(16)
EFFECT_RATES = {48000: 0, 44100: 1, 96000: 2, 88200: 3}
SELECTORS = {"MonS": 0, "DTSm": 1, "DTSl": 2, "DTSi": 3, "BiRa": 4, "OrTi": 5, "Whee": 6}
FRAMES = {1024: 0, 4096: 1, 0: 2}


def program(values, name):
    """Seven big-endian floats (preview, LFE, pad, attenuation, coding mode, data rate, byte
    mode), then the 64-byte name."""
    return b"".join(struct.pack(">f", v) for v in values) + name.encode().ljust(64, b"\0")


def bank(first):
    return first + b"".join(program([0] * 7, "Init %d" % p) for p in range(2, 11))


def chunk(request, data):
    return bytes([request]) + struct.pack("<H", len(data)) + data


def set_up(rate, outputs=0):
    return bytes([SAMPLE_RATE, EFFECT_RATES[rate], BLOCK_SIZE, 0, ARRANGEMENT, 0, outputs, RESUME])


def process(frames):
    return bytes([PROCESS, FRAMES[frames]]) + struct.pack("<H", 1500) + bytes([0, 1, 0])


def vendor(selector, opt=0.0):
    return bytes([VENDOR, 0, SELECTORS[selector]]) + struct.pack("<f", opt)


def text(request, index, value):
    return bytes([request, index]) + value.encode() + b"\0"


def effect_chunk_seeds():
    surround = program([0, 1, 1, 0, 8, 2, 1], "Master 5.1")
    write("effect_chunk", "export-51-48k",
          chunk(SET_BANK, bank(surround)) + set_up(48000) + process(1024) * 4 + process(0) +
          bytes([SUSPEND, GET_CHUNK, 0]))
    stereo = program([1, 0, 0, 1, 2, 1, 0], "Stereo preview")
    write("effect_chunk", "preview-program-44k",
          chunk(SET_PROGRAM_CHUNK, stereo) + set_up(44100, outputs=1) + process(4096) + vendor("MonS") +
          process(0) + bytes([SUSPEND, GET_CHUNK, 1]))
    high = program([0, 0, 1, 0, 2, 0, 1], "96k stereo")
    write("effect_chunk", "stereo-96k", chunk(SET_BANK, bank(high)) + set_up(96000) + process(4096) * 2 + process(0))
    write("effect_chunk", "short-and-long-chunks",
          chunk(SET_BANK, bank(surround)[:10]) + chunk(SET_BANK, bytes(range(256)) * 8) + bytes([GET_CHUNK, 0]) +
          bytes([SET_PROGRAM, 3, SET_PROGRAM, 0xFF, SET_PROGRAM, 12, READ_TEXTS, 0]) +
          text(SET_PROGRAM_NAME, 0, "n" * 80) + bytes([GET_CHUNK, 1]) + chunk(SET_PROGRAM_CHUNK, stereo[:30]))
    write("effect_chunk", "texts-and-selectors",
          text(PARAMETER_FROM_TEXT, 4, "2,5") + text(PARAMETER_FROM_TEXT, 5, "12") + vendor("DTSi") +
          vendor("BiRa") + vendor("DTSm") + vendor("DTSl") + bytes([SET_PARAMETER, 0]) + struct.pack("<f", 1.0) +
          bytes([READ_TEXTS, 4, GET_PARAMETER, 6]))


# effect_calls: calls, one byte each, then their arguments as indexes into the target's tables
# (EffectCallsFuzzer.cpp).
(DISPATCH, CALL_SET_CHUNK, CALL_ARRANGEMENT, PROCESS_IO, PROCESS_PLAIN, CALL_SET_PARAMETER, CALL_GET_PARAMETER,
 CALL_VENDOR, CALL_SAMPLE_RATE, CALL_BLOCK_SIZE, CALL_RESUME, CALL_SUSPEND, REOPEN, OTHER_INSTANCE) = range(14)
CALL_OPCODES = {0: 0, 7: 6, 19: 18, 35: 33, 43: 39}
CALL_INDEXES = {0: 0, 1: 1, 3: 2, 4: 3, 6: 4, 7: 5, -1: 6, 9: 7, 100: 8, "rwKD": 9}
CALL_FLOATS = {0.0: 0, 1.0: 1, 0.5: 2, 9.0: 3, -1.0: 4, "nan": 5, "inf": 6, "-inf": 7, 1e30: 8, -1e30: 9,
               48000.0: 10, 2.9: 11}
CALL_SELECTORS = {"MonS": 0, "DTSm": 1, "DTSl": 2, "DTSi": 3, "BiRa": 4, "OrTi": 5, "Whee": 6, "DTSf": 7}
CALL_RATES = {48000: 0, 44100: 1, 96000: 2, 88200: 3, 32000: 4, 0: 5, -48000: 6, "nan": 7}
CALL_BLOCKS = {1024: 0, 4096: 1, 0: 2, 65536: 6}
CALL_CHANNELS = {6: 0, 1: 1, 7: 2, 0: 3, 2: 4, 5: 5, 8: 6, 64: 7, -1: 8}
CALL_FRAMES = {4096: 0, 1024: 1, 0: 2, 4097: 5, 65536: 7, -1: 8}
CALL_BYTES = {16384: 0, 32768: 1, 557056: 2, 16383: 3}


def call_parameter(index, value):
    return bytes([CALL_SET_PARAMETER, CALL_INDEXES[index], CALL_FLOATS[value]])


def call_arrangement(inputs, outputs):
    return bytes([CALL_ARRANGEMENT, CALL_CHANNELS[inputs], CALL_CHANNELS[outputs], 0])


def call_rate(rate):
    return bytes([CALL_SAMPLE_RATE, CALL_RATES[rate]])


def call_process(frames=4096, room=16384, null_outputs=0):
    """Inputs at a low level, outputs of the declared count (null ones marked by bits from 0xC0)."""
    return bytes([PROCESS_IO, CALL_FRAMES[frames], CALL_BYTES[room], 0, CALL_FLOATS[1.0], null_outputs,
                  CALL_FLOATS[0.0], 0])


def call_vendor(selector):
    return bytes([CALL_VENDOR, 0, CALL_SELECTORS[selector], 0, 0])


def effect_calls_seeds():
    surround = call_parameter(1, 1.0) + call_parameter(4, 9.0)
    write("effect_calls", "preview-into-the-records-one-output",
          call_parameter(0, 1.0) + surround + call_rate(48000) + bytes([CALL_RESUME]) + call_process() +
          call_vendor("MonS") + call_process(0))
    write("effect_calls", "fewer-inputs-declared-while-resumed",
          call_parameter(0, 1.0) + surround + call_arrangement(6, 7) + call_rate(48000) + bytes([CALL_RESUME]) +
          call_arrangement(1, 5) + call_process() * 2 + call_process(room=16383))
    write("effect_calls", "refused-rate-and-a-second-stream",
          call_rate(32000) + bytes([CALL_RESUME]) + call_vendor("DTSf") + call_process() + call_rate(48000) +
          bytes([CALL_RESUME, OTHER_INSTANCE]) + call_rate(48000) + bytes([CALL_RESUME]) + call_vendor("DTSf") +
          call_process() + bytes([OTHER_INSTANCE]) + call_process() + bytes([REOPEN]) + call_process())
    write("effect_calls", "no-arrangement-six-inputs",
          surround + call_rate(48000) + bytes([CALL_RESUME]) + call_process(1024) * 4 + call_process(0) +
          bytes([CALL_SUSPEND]))
    write("effect_calls", "the-same-rate-again",
          call_arrangement(6, 1) + call_rate(48000) + bytes([CALL_RESUME]) + call_process(1024) * 2 +
          call_rate(48000) + call_process(1024) * 2 + bytes([CALL_BLOCK_SIZE, CALL_BLOCKS[4096]]) +
          call_rate(48000) + call_process(4096) + call_rate(44100) + call_process(4096))
    write("effect_calls", "far-values-and-null-outputs",
          call_parameter(1, -1e30) + call_parameter(4, 9.0) + call_parameter(7, "nan") + call_parameter(100, "inf") +
          call_vendor("DTSm") + call_vendor("DTSl") +
          bytes([DISPATCH, CALL_OPCODES[7], CALL_INDEXES[4], 0, 0, 1, DISPATCH, CALL_OPCODES[43], 0, 0, 0, 0]) +
          call_arrangement(64, 7) + call_rate(48000) + bytes([CALL_RESUME]) + call_process(null_outputs=0xC6) +
          call_process(4097) + call_process(65536) +
          bytes([PROCESS_PLAIN, CALL_FRAMES[65536], 0, 0, 0, 0, 0, CALL_BLOCK_SIZE, CALL_BLOCKS[0]]))


# sound_file: small sound files of the forms the export command reads.
def samples(frames, channels, rate):
    return [[math.sin(2 * math.pi * (300 + 200 * c) * i / rate) * 0.5 for c in range(channels)]
            for i in range(frames)]


def pcm(frames, bits):
    out = b""
    for frame in frames:
        for v in frame:
            q = int(v * (2 ** (bits - 1) - 1))
            out += q.to_bytes(bits // 8, "little", signed=True)
    return out


def wav(rate, channels, bits, frames=64, mask=None, floating=False, data_frames=None):
    sound = samples(frames, channels, rate)
    data = b"".join(struct.pack("<%df" % channels, *f) for f in sound) if floating else pcm(sound, bits)
    block = channels * bits // 8
    if mask is None:
        fmt = struct.pack("<HHIIHH", 3 if floating else 1, channels, rate, rate * block, block, bits)
    else:
        sub = bytes.fromhex("0100000000001000800000aa00389b71")  # PCM subformat
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, channels, rate, rate * block, block, bits, 22, bits, mask) + sub
    size = len(data) if data_frames is None else data_frames * block
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", size) + data
    return b"RIFF" + struct.pack("<I", len(body)) + body


def extended(value):
    """An 80-bit IEEE extended number, as AIFF stores its sample rate."""
    exponent = int(math.floor(math.log2(value)))
    mantissa = int(value * 2 ** (63 - exponent))
    return struct.pack(">HQ", 16383 + exponent, mantissa)


def aiff(rate, channels, frames=64):
    data = b""
    for frame in samples(frames, channels, rate):
        for v in frame:
            data += struct.pack(">h", int(v * 32767))
    comm = struct.pack(">hIh", channels, frames, 16) + extended(rate)
    ssnd = struct.pack(">II", 0, 0) + data
    body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    return b"FORM" + struct.pack(">I", len(body)) + body


def flac(wave_bytes):
    """FLAC by ffmpeg from a WAV (only when seeds are made), without its padding block."""
    import subprocess
    stream = subprocess.run(["ffmpeg", "-v", "error", "-f", "wav", "-i", "-", "-c:a", "flac", "-f", "flac", "-"],
                            input=wave_bytes, capture_output=True, check=True).stdout
    at, blocks = 4, []
    while True:
        head = stream[at]
        length = int.from_bytes(stream[at + 1:at + 4], "big")
        if head & 0x7F != 1:
            blocks.append(bytearray(stream[at:at + 4 + length]))
        at += 4 + length
        if head & 0x80:
            break
    for block in blocks:
        block[0] &= 0x7F
    blocks[-1][0] |= 0x80
    return b"fLaC" + b"".join(blocks) + stream[at:]


def sound_file_seeds():
    surround = 0x3F  # FL FR FC LFE BL BR
    write("sound_file", "stereo-48k-16.wav", wav(48000, 2, 16))
    write("sound_file", "surround-48k-24-extensible.wav", wav(48000, 6, 24, mask=surround))
    write("sound_file", "mono-96k-float.wav", wav(96000, 1, 32, floating=True))
    write("sound_file", "stereo-44k-truncated.wav", wav(44100, 2, 16, data_frames=48000))
    write("sound_file", "stereo-44k.aiff", aiff(44100, 2))
    write("sound_file", "surround-48k.flac", flac(wav(48000, 6, 16, frames=256, mask=surround)))
    write("sound_file", "stereo-88k.flac", flac(wav(88200, 2, 16, frames=256)))


# export_settings: per key (preset, rate, Monitor, AddWaveHeader, AddCptExtension, Use441SampleRate,
# AudioSampleSize) a kind and its value (ExportSettingsFuzzer.cpp).
ABSENT, INTEGER, FLOAT, TEXT, NULL_OBJECT, OBJECT = range(6)
MEMORY_STREAM, SCRIPTED_STREAM, OTHER_OBJECT = range(3)
INTEGERS = {0: 0, 1: 1, 2: 2, -1: 3, 44100: 4, 48000: 5}
FLOATS = {44100.0: 0, 48000.0: 1, 96000.0: 2, 0.0: 3, "nan": 6}


def integer(v):
    return bytes([INTEGER, INTEGERS[v]])


def floating(v):
    return bytes([FLOAT, FLOATS[v]])


def stream(data, kind=MEMORY_STREAM, script=b""):
    return bytes([OBJECT, kind]) + struct.pack("<H", len(data)) + data + script


SAMPLE_SIZE_32 = bytes([INTEGER, 0xF0]) + struct.pack("<i", 32)  # a value outside the table


def settings(*values):
    """The keys' entries in order; keys left out at the end are absent."""
    return b"".join(values)


def export_settings_seeds():
    surround = bank(program([0, 1, 1, 0, 8, 2, 1], "Master 5.1"))
    stereo = bank(program([1, 0, 0, 1, 2, 1, 0], "Stereo"))
    write("export_settings", "stored-48k-cpt-monitor",
          settings(stream(surround), floating(48000.0), integer(1), integer(0), integer(1), integer(0),
                   SAMPLE_SIZE_32))
    write("export_settings", "stored-44k-header",
          settings(stream(stereo), floating(44100.0), integer(0), integer(1), integer(0), integer(1),
                   SAMPLE_SIZE_32))
    write("export_settings", "values-of-other-types",
          settings(bytes([TEXT]) + b"preset\0", integer(48000), floating("nan"), bytes([TEXT]) + b"yes\0",
                   bytes([NULL_OBJECT]), integer(2), bytes([ABSENT])))
    # The stream claims 2^40 bytes; then one that says it read a byte more than it has.
    write("export_settings", "stream-claims-too-much",
          settings(stream(surround[:92], SCRIPTED_STREAM, bytes([4, 0, 0, 0])), floating(96000.0),
                   bytes([ABSENT]) * 4))
    write("export_settings", "stream-miscounts",
          settings(stream(surround, SCRIPTED_STREAM, bytes([0, 0, 0, 1])), bytes([ABSENT]) * 5))
    write("export_settings", "preset-no-stream", settings(stream(b"", OTHER_OBJECT), floating(0.0)))
    write("export_settings", "preset-longer-than-the-bank", settings(stream(surround + bytes(range(256)) * 8)))


if __name__ == "__main__":
    encoder_config_seeds()
    effect_chunk_seeds()
    effect_calls_seeds()
    sound_file_seeds()
    export_settings_seeds()
