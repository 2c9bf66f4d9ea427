"""Shared types of the asset generator: one Entry per file in the pack."""
from dataclasses import dataclass
from typing import Callable


@dataclass(frozen=True)
class Entry:
    name: str            # exact file name, blanks and parentheses included
    kind: str            # "image" | "sound" | "particle"
    make: Callable[[str], None]   # writes the file at the given path; must be picklable
                                  # (a module-level function + functools.partial args)


KINDS = ("image", "sound", "particle")


def png_size(path):
    """(width, height) from the IHDR chunk; raises ValueError if the file is no PNG."""
    with open(path, "rb") as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("%s: not a PNG" % path)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


# MPEG audio layer III tables, indexed by version id bits (3 = MPEG-1, 2 = MPEG-2, 0 = MPEG-2.5).
_BITRATES = {
    3: (0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0),
    2: (0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0),
}
_BITRATES[0] = _BITRATES[2]
_RATES = {3: (44100, 48000, 32000), 2: (22050, 24000, 16000), 0: (11025, 12000, 8000)}


def _frame_header(data, pos):
    """(frame length, samples, sample rate, side-info size) of a layer III header, or None."""
    if pos + 4 > len(data) or data[pos] != 0xFF or (data[pos + 1] & 0xE0) != 0xE0:
        return None
    version = (data[pos + 1] >> 3) & 3
    layer = (data[pos + 1] >> 1) & 3
    rate_idx = (data[pos + 2] >> 2) & 3
    br_idx = data[pos + 2] >> 4
    if version == 1 or layer != 1 or rate_idx == 3 or br_idx in (0, 15):
        return None
    rate = _RATES[version][rate_idx]
    bitrate = _BITRATES[version][br_idx] * 1000
    padding = (data[pos + 2] >> 1) & 1
    mono = (data[pos + 3] >> 6) == 3
    if version == 3:
        samples, length = 1152, 144 * bitrate // rate + padding
        side = 17 if mono else 32
    else:
        samples, length = 576, 72 * bitrate // rate + padding
        side = 9 if mono else 17
    return length, samples, rate, side


def mp3_info(path):
    """Walks every MPEG audio frame of an MP3 and returns frames, sample rate and duration.

    The lame "Info"/"Xing" frame is not audio; its encoder delay and padding are taken off,
    as gapless decoders do, so the duration is that of the sound that was encoded.
    Raises ValueError at the first broken frame.
    """
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    if data[:3] == b"ID3" and len(data) >= 10:
        size = 0
        for b in data[6:10]:
            size = (size << 7) | (b & 0x7F)
        pos = 10 + size
    frames = samples = 0
    rate = None
    trim = 0
    first = True
    while pos < len(data):
        if data[pos:pos + 3] == b"TAG" and len(data) - pos == 128:
            break
        hdr = _frame_header(data, pos)
        if hdr is None:
            raise ValueError("%s: no MPEG frame sync at byte %d" % (path, pos))
        length, n, r, side = hdr
        if rate is not None and r != rate:
            raise ValueError("%s: sample rate changes at byte %d" % (path, pos))
        rate = r
        if pos + length > len(data):
            raise ValueError("%s: frame at byte %d is cut short" % (path, pos))
        tag = data[pos + 4 + side:pos + 8 + side]
        if first and tag in (b"Xing", b"Info"):
            lame = data.find(b"LAME", pos, pos + length)
            if lame < 0:
                lame = data.find(b"Lavc", pos, pos + length)
            if lame >= 0 and lame + 24 <= pos + length:
                d = data[lame + 21:lame + 24]
                trim = ((d[0] << 4) | (d[1] >> 4)) + (((d[1] & 0x0F) << 8) | d[2])
        else:
            frames += 1
            samples += n
        first = False
        pos += length
    if frames == 0:
        raise ValueError("%s: no audio frames" % path)
    samples = max(0, samples - trim)
    return {"frames": frames, "rate": rate, "duration": samples / float(rate)}
