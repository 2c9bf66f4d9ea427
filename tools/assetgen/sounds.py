"""Sound pack: the girl's voice lines (flite), every effect and the title tune (synthesised)."""
import array
import functools
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile
import wave

from assetlib import Entry
from voice_lines import VOICE_LINES

RATE = 22050                 # every file: mono 16-bit at this rate, then MP3
VOICE_LIMIT = 2.7            # seconds of audio per voice line; MP3 framing adds < 0.1 s
# Average bit rates (lame's ABR): the first frame is then as large as the LAME info tag needs,
# whatever the average, so decoders trim the encoder padding and loops stay gapless (a CBR
# frame at these rates is too small for the tag). At 32 kbps lame keeps what lies below
# 8.3 kHz: the whole voice but the top of its hiss, and the body of every effect; the title
# tune keeps up to 10.4 kHz for its bells, which lame still does at 36 kbps.
KBPS = 32
MUSIC_KBPS = 36
# Tool loops sit under the voice lines that start with them: about half the voices' level.
LOOP_RMS = 0.13
TOOLS = {"flite": "flite", "sox": "sox", "lame": "lame"}   # command -> Debian package
REQUIRED_TOOLS = tuple(TOOLS)           # checked by the driver before any work starts
EXTRA_SOURCES = ("voice_lines.py",)     # the spoken texts: a change there remakes the sounds

# flite's slt voice pitched into a child's range: a higher speaking pitch from flite itself,
# then sox shifts pitch and formants together by three semitones.
FLITE_VOICE = ["-voice", "slt", "--setf", "int_f0_target_mean=240",
               "--setf", "int_f0_target_stddev=35"]
VOICE_SOX = ["highpass", "90", "pitch", "300", "rate", "-v", str(RATE), "treble", "+3",
             "silence", "1", "0.01", "0.2%", "reverse", "silence", "1", "0.01", "0.2%", "reverse"]


# ---------------------------------------------------------------- tools and files

def _tool(command):
    path = shutil.which(command)
    if path is None:
        pkg = TOOLS[command]
        raise RuntimeError(f"'{command}' not found: install the Debian package {pkg} "
                           f"(apt-get install {pkg})")
    return path


def _run(args):
    result = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(args)} failed: {result.stderr.decode(errors='replace')}")


def _write_wav(path, samples, peak=None):
    """peak=None writes as is (clipped); otherwise scales the loudest sample to peak."""
    scale = 1.0
    if peak is not None:
        top = max((abs(v) for v in samples), default=0.0)
        scale = peak / top if top > 0 else 1.0
    data = array.array("h", (int(round(max(-1.0, min(1.0, v * scale)) * 32767)) for v in samples))
    if sys.byteorder != "little":
        data.byteswap()
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data.tobytes())


def _read_wav(path):
    with wave.open(path, "rb") as src:
        if src.getnchannels() != 1 or src.getsampwidth() != 2:
            raise RuntimeError(f"{path}: expected mono 16-bit audio")
        data = array.array("h", src.readframes(src.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return [v / 32768.0 for v in data]


def _sox(samples, effects, workdir):
    """Runs samples through a sox effect chain (no dither, fixed seeds: same bytes each run).
    The level is kept: what comes back is as loud as the chain makes the input."""
    src = os.path.join(workdir, "sox_in.wav")
    dst = os.path.join(workdir, "sox_out.wav")
    top = max((abs(v) for v in samples), default=0.0)
    scale = 0.3 / top if top > 0 else 1.0   # head-room for filters that boost
    _write_wav(src, [v * scale for v in samples])
    _run([_tool("sox"), "-D", "-R", "-V1", src, dst] + list(effects))
    return [v / scale for v in _read_wav(dst)]


def _sox_loop(period, effects, workdir):
    """Filters a loop so that it stays seamless: the middle of three copies is the steady
    state of a periodic input, so its end runs straight into its start."""
    n = len(period)
    return _sox(period * 3, effects, workdir)[n:2 * n]


def _encode(samples, path, kbps, peak, workdir, rms=None):
    """Levels the sound (loudest sample at peak, or the average level at rms when that is
    quieter) and writes the MP3."""
    top = max((abs(v) for v in samples), default=0.0)
    scale = peak / top if top > 0 else 1.0
    if rms is not None and samples:
        level = math.sqrt(sum(v * v for v in samples) / len(samples))
        if level > 0:
            scale = min(scale, rms / level)
    src = os.path.join(workdir, "final.wav")
    _write_wav(src, [v * scale for v in samples])
    # No replay-gain scan: the bytes depend only on the samples. The LAME info frame keeps
    # the encoder delay so decoders can trim the padding (gapless loops).
    _run([_tool("lame"), "--quiet", "--noreplaygain", "-m", "m", "--abr", str(kbps), src, path])


# ---------------------------------------------------------------- synthesis helpers

def _n(seconds):
    return int(round(seconds * RATE))


def _zeros(seconds):
    return [0.0] * _n(seconds)


def _noise(rng, n):
    return [rng.random() * 2.0 - 1.0 for _ in range(n)]


def _mix(buf, sig, start, gain=1.0, wrap=False):
    """Adds sig into buf from sample start; wrap=True folds the overhang to the front
    (used by loops, so a sound crossing the end continues at the start)."""
    size = len(buf)
    pos = start % size if wrap else start
    i = 0
    while i < len(sig):
        if pos >= size:
            if not wrap:
                return
            pos = 0
        count = min(len(sig) - i, size - pos)
        if pos < 0:                     # only without wrap: skip the part before the start
            skip = min(count, -pos)
            i += skip
            pos += skip
            continue
        buf[pos:pos + count] = [a + gain * b for a, b in zip(buf[pos:pos + count], sig[i:i + count])]
        i += count
        pos += count


def _glide(n, f0, f1):
    """Per-sample frequency sliding exponentially from f0 to f1."""
    if f1 is None or f1 == f0 or n < 2:
        return [f0] * n
    ratio = f1 / f0
    return [f0 * ratio ** (i / (n - 1)) for i in range(n)]


def _phases(freqs):
    """Running phase in cycles for a per-sample frequency list."""
    out = []
    p = 0.0
    step = 1.0 / RATE
    for f in freqs:
        out.append(p)
        p += f * step
    return out


def _env(n, attack, tau, release=0.004):
    """Short attack, exponential decay with time constant tau, a click-free end."""
    a = max(1, _n(attack))
    r = max(1, _n(release))
    k = 1.0 / max(1e-6, tau * RATE)
    out = []
    for i in range(n):
        v = math.exp(-max(0, i - a) * k)
        if i < a:
            v = i / a
        if i > n - r:
            v *= (n - i) / r
        out.append(v)
    return out


def _shape(n, points):
    """Piecewise-linear envelope through (time in seconds, level) points."""
    out = []
    j = 0
    for i in range(n):
        t = i / RATE
        while j < len(points) - 2 and t > points[j + 1][0]:
            j += 1
        (t0, v0), (t1, v1) = points[j], points[j + 1]
        if t <= t0:
            out.append(v0)
        elif t >= t1:
            out.append(v1)
        else:
            out.append(v0 + (v1 - v0) * (t - t0) / (t1 - t0))
    return out


def _tone(seconds, f0, f1=None, partials=((1.0, 1.0),), attack=0.003, tau=0.1, vibrato=0.0):
    """A pitched blip: harmonic or bell-like partials above a gliding fundamental."""
    n = _n(seconds)
    freqs = _glide(n, f0, f1)
    if vibrato:
        freqs = [f * (1.0 + vibrato * math.sin(2 * math.pi * 5.5 * i / RATE)) for i, f in enumerate(freqs)]
    ph = _phases(freqs)
    env = _env(n, attack, tau)
    top = max(freqs)
    out = [0.0] * n
    for ratio, amp in partials:
        if ratio * top > 0.45 * RATE:   # above Nyquist it would fold back as a wrong note
            continue
        # Higher partials die sooner, as in struck metal and glass.
        fade = 1.0 / max(1e-6, tau * RATE * (1.0 / ratio) ** 0.6) - 1.0 / max(1e-6, tau * RATE)
        tp = 2 * math.pi * ratio
        out = [o + amp * math.sin(tp * p) * math.exp(-i * fade) for i, (o, p) in enumerate(zip(out, ph))]
    return [o * e for o, e in zip(out, env)]


BELL = ((1.0, 1.0), (2.0, 0.45), (3.01, 0.22), (4.17, 0.12), (5.43, 0.06))
WARM = ((1.0, 1.0), (2.0, 0.3), (3.0, 0.12))
HOLLOW = ((1.0, 1.0), (3.0, 0.25), (5.0, 0.1))


def _bell(f, seconds=0.5, tau=0.15):
    return _tone(seconds, f, partials=BELL, attack=0.002, tau=tau)


def _burst(rng, seconds, attack, tau):
    n = _n(seconds)
    return [v * e for v, e in zip(_noise(rng, n), _env(n, attack, tau))]


def _saw(freqs):
    """Band-limited sawtooth (polyBLEP) for buzzing motors."""
    out = []
    p = 0.0
    for f in freqs:
        dt = f / RATE
        t = p
        v = 2.0 * t - 1.0
        if t < dt:
            x = t / dt
            v -= x + x - x * x - 1.0
        elif t > 1.0 - dt:
            x = (t - 1.0) / dt
            v -= x * x + x + x + 1.0
        out.append(v)
        p += dt
        if p >= 1.0:
            p -= 1.0
    return out


def _sparkles(rng, buf, count, start, span, low, high, gain, tau=0.1, wrap=False):
    """Scatters glassy tinkles over a time span (seconds)."""
    for _ in range(count):
        t = start + rng.random() * span
        f = low * (high / low) ** rng.random()
        _mix(buf, _bell(f, 0.35, tau), _n(t), gain * (0.5 + 0.5 * rng.random()), wrap)


def _note(name):
    """'C5', 'F#4' -> frequency in Hz (A4 = 440)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    semis = steps[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        semis += 1
        rest = rest[1:]
    elif rest.startswith("b"):
        semis -= 1
        rest = rest[1:]
    semis += (int(rest) - 4) * 12
    return 440.0 * 2 ** (semis / 12)


def _whole(f, seconds):
    """Rounds a frequency to whole cycles per loop so a tone in a loop joins without a step."""
    return max(1, round(f * seconds)) / seconds


# ---------------------------------------------------------------- one-shot effects

def _fx_other_button(rng, wd):
    s = _tone(0.14, 1100, 700, WARM, tau=0.035)
    _mix(s, _burst(rng, 0.01, 0.0005, 0.002), 0, 0.15)
    return s


def _fx_play_button(rng, wd):
    s = _zeros(0.6)
    _mix(s, _tone(0.12, 300, 900, WARM, tau=0.05), 0, 0.5)
    _mix(s, _bell(_note("C6"), 0.45, 0.14), _n(0.05))
    _mix(s, _bell(_note("G6"), 0.5, 0.18), _n(0.13))
    return _sox(s, ["reverb", "20", "50", "40"], wd)


def _fx_sfx_button_tap(rng, wd):
    return _tone(0.12, 600, 1400, WARM, tau=0.03)


def _fx_button_tap(rng, wd):
    s = _tone(0.1, 1500, 1300, ((1.0, 1.0), (2.76, 0.4)), attack=0.001, tau=0.014)
    _mix(s, _burst(rng, 0.012, 0.0005, 0.002), 0, 0.3)
    return _sox(s, ["highpass", "300"], wd)


def _fx_tap_button(rng, wd):
    s = _tone(0.12, 820, 760, HOLLOW, attack=0.001, tau=0.022)
    _mix(s, _burst(rng, 0.01, 0.0005, 0.002), 0, 0.2)
    return s


def _fx_sparkle_tap_up(rng, wd):
    s = _zeros(0.8)
    _mix(s, _tone(0.1, 700, 1300, WARM, tau=0.025), 0, 0.6)
    for i, name in enumerate(("C7", "E7", "G7", "C8")):
        _mix(s, _bell(_note(name), 0.4, 0.12), _n(0.03 + 0.05 * i), 0.7)
    return _sox(s, ["reverb", "35", "40", "50"], wd)


def _fx_sparkle_tap_down(rng, wd):
    s = _zeros(0.8)
    _mix(s, _tone(0.1, 900, 1200, WARM, tau=0.025), 0, 0.5)
    for i, name in enumerate(("G7", "E7", "D7", "A6")):
        _mix(s, _bell(_note(name), 0.4, 0.12), _n(0.03 + 0.055 * i), 0.7)
    _sparkles(rng, s, 5, 0.05, 0.25, 3500, 6000, 0.25, 0.05)
    return _sox(s, ["reverb", "35", "40", "50"], wd)


def _fx_face_clean_sparkle(rng, wd):
    s = _zeros(1.5)
    scale = ("C6", "D6", "E6", "G6", "A6", "C7", "D7", "E7", "G7", "A7", "C8")
    for i, name in enumerate(scale):
        _mix(s, _bell(_note(name), 0.5, 0.16), _n(0.06 * i), 0.55 + 0.03 * i)
    _sparkles(rng, s, 14, 0.1, 0.7, 3000, 7000, 0.25, 0.06)
    shimmer = _noise(rng, _n(0.9))
    shimmer = [v * e for v, e in zip(shimmer, _shape(len(shimmer), [(0, 0), (0.3, 0.06), (0.9, 0)]))]
    _mix(s, _sox(shimmer, ["highpass", "6000"], wd), 0, 0.3)
    return _sox(s, ["reverb", "45", "40", "60"], wd)


def _fx_cucumber_pick(rng, wd):
    s = _tone(0.18, 340, 820, WARM, tau=0.04)
    wet = _sox(_burst(rng, 0.05, 0.001, 0.012), ["bandpass", "1800", "1q"], wd)
    _mix(s, wet, 0, 0.25)
    return s


def _fx_cucumber_pick_out(rng, wd):
    s = _tone(0.22, 720, 280, WARM, tau=0.05)
    _mix(s, _tone(0.12, 140, 90, tau=0.04), 0, 0.6)
    return s


def _fx_face_brush_drag(rng, wd):
    # Restarted about every 0.2 s while the brush moves: one soft stroke that overlaps the next
    # into a steady swish instead of piling up.
    n = _n(0.45)
    stroke = _shape(n, [(0, 0), (0.1, 1), (0.25, 0.7), (0.45, 0)])
    hiss = _sox(_noise(rng, n), ["bandpass", "3200", "0.8q", "lowpass", "7000"], wd)
    return [h * e for h, e in zip(hiss, stroke)]


def _fx_pimple_remove(rng, wd):
    s = _tone(0.3, 220, 950, WARM, attack=0.002, tau=0.04)
    squish = _sox(_burst(rng, 0.12, 0.002, 0.03), ["lowpass", "1200", "bandpass", "500", "1.5q"], wd)
    _mix(s, squish, _n(0.02), 0.7)
    _mix(s, _tone(0.08, 1400, 1900, tau=0.015), _n(0.06), 0.25)
    return s


def _fx_eyebrow_plucking(rng, wd):
    s = _zeros(0.2)
    _mix(s, _sox(_burst(rng, 0.006, 0.0003, 0.0012), ["highpass", "2500"], wd), 0, 0.8)
    _mix(s, _tone(0.18, 1900, 1700, ((1.0, 1.0), (2.3, 0.3)), attack=0.001, tau=0.03), _n(0.004), 0.6)
    return s


def _fx_steam_machine(rng, wd):
    n = _n(1.6)
    body = _shape(n, [(0, 0), (0.12, 1.0), (0.5, 0.8), (1.2, 0.75), (1.6, 0)])
    hiss = _sox(_noise(rng, n), ["highpass", "1800", "lowpass", "8000", "equalizer", "4000", "1q", "4"], wd)
    rumble = _sox(_noise(rng, n), ["lowpass", "250", "lowpass", "250"], wd)
    s = [body[i] * (hiss[i] + 0.6 * rumble[i]) for i in range(n)]
    for t in (0.05, 0.18):
        _mix(s, _tone(0.1, 160, 260, WARM, tau=0.04), _n(t), 0.35)
    return s


def _fx_dark_circle_remover(rng, wd):
    n = _n(1.1)
    swell = _sox(_noise(rng, n), ["bandpass", "1500", "1q"], wd)
    env = _shape(n, [(0, 0), (0.25, 0.5), (0.6, 0.2), (1.1, 0)])
    s = [a * b for a, b in zip(swell, env)]
    for i, name in enumerate(("G6", "E6", "C6", "G5")):
        _mix(s, _bell(_note(name), 0.5, 0.2), _n(0.1 + 0.09 * i), 0.7)
    return _sox(s, ["reverb", "50", "50", "60"], wd)


# ---------------------------------------------------------------- looping effects
# Each builds one period; anything crossing the end wraps to the start, and filtering goes
# through _sox_loop, so the period repeats without a seam or a fade.

def _water_loop(rng, wd, seconds, drops, colour):
    n = _n(seconds)
    rush = ["highpass", "350", "lowpass", "7000", "equalizer", colour, "1q", "5"]
    s = [0.55 * v for v in _sox_loop(_noise(rng, n), rush, wd)]
    for _ in range(drops):
        f = 1400 * (4.0 ** rng.random())
        drop = _tone(0.03, f, f * 1.3, attack=0.0005, tau=0.006)
        _mix(s, drop, rng.randrange(n), 0.12 + 0.12 * rng.random(), True)
    return s


def _fx_spa_shower(rng, wd):
    return _water_loop(rng, wd, 3.0, 150, "2500")


def _fx_salon_shower(rng, wd):
    return _water_loop(rng, wd, 3.0, 210, "3500")


def _fx_shampoo_rub(rng, wd):
    seconds = 2.4
    n = _n(seconds)
    rub = _sox_loop(_noise(rng, n), ["lowpass", "1400", "highpass", "150"], wd)
    beat = 2 * math.pi * 6 / n          # six rubs a loop
    s = [0.35 * v * (0.55 + 0.45 * math.sin(beat * i)) for i, v in enumerate(rub)]
    for _ in range(110):
        f = 450 * (3.0 ** rng.random())
        dur = 0.015 + 0.025 * rng.random()
        bubble = _tone(dur, f, f * 1.7, attack=0.001, tau=dur / 2)
        _mix(s, bubble, rng.randrange(n), 0.2 + 0.25 * rng.random(), True)
    return s


def _fx_towel(rng, wd):
    seconds = 2.0
    n = _n(seconds)
    cloth = _sox_loop(_noise(rng, n), ["bandpass", "1600", "0.7q", "lowpass", "4500"], wd)
    strokes = 4
    return [v * abs(math.sin(math.pi * strokes * i / n)) ** 1.5 for i, v in enumerate(cloth)]


def _fx_comb(rng, wd):
    seconds = 1.6
    n = _n(seconds)
    s = [0.0] * n
    for stroke in (0.0, 0.8):
        t = stroke
        tick = _sox(_burst(rng, 0.012, 0.0003, 0.0025), ["bandpass", "3200", "3q"], wd)
        for k in range(16):
            arc = math.sin(math.pi * (k + 0.5) / 16)
            _mix(s, tick, _n(t), 0.4 + 0.6 * arc, True)
            _mix(s, _tone(0.02, 2300 + 40 * k, attack=0.0005, tau=0.004), _n(t), 0.25 * arc, True)
            t += 0.032 - 0.0008 * k
    return s


def _fx_blower(rng, wd):
    seconds = 3.0
    n = _n(seconds)
    air = _sox_loop(_noise(rng, n), ["lowpass", "3500", "highpass", "150", "equalizer", "900", "1q", "3"], wd)
    hum = _saw([_whole(150, seconds)] * n)
    pitch = _whole(1200, seconds)
    whine = [math.sin(2 * math.pi * pitch * i / RATE) for i in range(n)]
    motor = _sox_loop([h + 0.3 * w for h, w in zip(hum, whine)], ["lowpass", "1500"], wd)
    return [a + 0.35 * m for a, m in zip(air, motor)]


def _buzz(rng, wd, seconds, pitch, strokes, band, depth):
    n = _n(seconds)
    raw = _saw([_whole(pitch, seconds)] * n)
    grit = _noise(rng, n)
    tone = _sox_loop([r + 0.25 * g for r, g in zip(raw, grit)],
                     ["bandpass", str(band), "0.6q", "equalizer", str(pitch * 2), "1q", "6"], wd)
    w = 2 * math.pi * strokes / n
    return [v * (1.0 - depth + depth * 0.5 * (1 + math.sin(w * i))) for i, v in enumerate(tone)]


def _fx_hair_trimmer(rng, wd):
    return _buzz(rng, wd, 2.0, 120, 8, 1800, 0.25)


def _fx_razor(rng, wd):
    return _buzz(rng, wd, 2.0, 95, 2, 900, 0.4)


def _fx_hair_design_machine(rng, wd):
    seconds = 2.0
    n = _n(seconds)
    base = _whole(210, seconds)
    freqs = [base + 18 * math.sin(2 * math.pi * 2 * i / n) for i in range(n)]   # two swells a loop
    motor = _sox_loop([v + 0.15 * g for v, g in zip(_saw(freqs), _noise(rng, n))],
                      ["lowpass", "2200", "highpass", "120"], wd)
    s = [0.6 * v for v in motor]
    click = _sox(_burst(rng, 0.01, 0.0003, 0.002), ["bandpass", "2500", "2q"], wd)
    for k in range(16):                 # gear ticking, evenly spaced so it repeats exactly
        _mix(s, click, k * n // 16, 0.25, True)
    return s


def _fx_hair_straightener(rng, wd):
    seconds = 2.4
    n = _n(seconds)
    sizzle = _sox_loop(_noise(rng, n), ["highpass", "2200", "lowpass", "9000"], wd)
    env = [0.6 + 0.4 * math.sin(2 * math.pi * 3 * i / n) ** 2 for i in range(n)]
    s = [0.3 * v * e for v, e in zip(sizzle, env)]
    for _ in range(90):                 # crackles of water on the hot plates
        crack = _burst(rng, 0.004, 0.0002, 0.0008)
        _mix(s, crack, rng.randrange(n), 0.06 + 0.16 * rng.random(), True)
    clack = _tone(0.06, 1100, 900, ((1.0, 1.0), (2.4, 0.5)), attack=0.0005, tau=0.01)
    _mix(s, clack, 0, 0.3, True)
    _mix(s, clack, n // 2, 0.2, True)
    return s


def _fx_hair_restoration(rng, wd):
    seconds = 4.0
    n = _n(seconds)
    pad = [0.0] * n
    for k, name in enumerate(("C6", "E6", "G6", "B6")):
        f = _whole(_note(name), seconds)
        lfo = 2 * math.pi * (k + 1) / n
        pad = [p + 0.25 * math.sin(2 * math.pi * f * i / RATE) * (0.6 + 0.4 * math.sin(lfo * i + k))
               for i, p in enumerate(pad)]
    _sparkles(rng, pad, 26, 0.0, seconds, 2500, 6500, 0.5, 0.07, wrap=True)
    return _sox_loop(pad, ["reverb", "60", "50", "70"], wd)


def _fx_spray(rng, wd):
    seconds = 1.2
    n = _n(seconds)
    hiss = _sox_loop(_noise(rng, n), ["highpass", "2500", "lowpass", "9500"], wd)
    env = _shape(n, [(0, 0), (0.015, 1), (0.3, 0.8), (0.4, 0), (0.6, 0),       # psst ...
                     (0.615, 1), (0.9, 0.8), (1.0, 0), (1.2, 0)])               # ... psst
    return [h * e for h, e in zip(hiss, env)]


def _fx_scissor_cut(rng, wd):
    seconds = 1.2
    n = _n(seconds)
    s = [0.0] * n
    for t in (0.0, 0.38):               # snip, snip ... pause
        shear = _sox(_burst(rng, 0.07, 0.002, 0.02), ["bandpass", "5000", "1.2q"], wd)
        _mix(s, shear, _n(t), 0.7, True)
        ring = _tone(0.12, 3150, partials=((1.0, 1.0), (1.49, 0.6), (2.02, 0.4)), attack=0.0005, tau=0.02)
        _mix(s, ring, _n(t + 0.055), 0.5, True)
        _mix(s, _burst(rng, 0.008, 0.0003, 0.0015), _n(t + 0.055), 0.6, True)
    return s


# ---------------------------------------------------------------- the title tune
# 16 bars at 120 bpm (32 s) in C major: melody, bass, arpeggio and light drums. Every note
# is written into one circular period, so tails ringing past the end sound at the start.

BEAT = 0.5
CHORDS = ["C", "G", "Am", "F", "C", "G", "F", "G", "Am", "F", "C", "G", "C", "G", "F", "G"]
CHORD_NOTES = {"C": ("C3", "E4", "G4", "C5"), "G": ("G2", "D4", "G4", "B4"),
               "Am": ("A2", "C4", "E4", "A4"), "F": ("F2", "C4", "F4", "A4")}
MELODY = [
    ("E5", 1), ("G5", 1), ("E5", .5), ("D5", .5), ("C5", 1),
    ("D5", 1), ("G5", 1), ("B4", 1), ("D5", 1),
    ("C5", .5), ("E5", .5), ("A5", 1), ("G5", 1), ("E5", 1),
    ("F5", 1), ("A5", .5), ("G5", .5), ("F5", 1), ("E5", 1),
    ("E5", 1), ("G5", 1), ("C6", 1), ("G5", 1),
    ("B5", 1), ("A5", .5), ("G5", .5), ("D5", 2),
    ("A5", 1), ("G5", .5), ("F5", .5), ("E5", 1), ("C5", 1),
    ("D5", 1.5), ("E5", .5), ("D5", 1), ("B4", 1),
    ("A4", .5), ("C5", .5), ("E5", 1), ("A5", 1.5), ("G5", .5),
    ("F5", 1), ("E5", .5), ("D5", .5), ("C5", 1), ("A4", 1),
    ("G4", .5), ("C5", .5), ("E5", 1), ("G5", 1), ("E5", 1),
    ("D5", 1), ("G5", 1), ("F5", 1), ("D5", 1),
    ("E5", 1), ("G5", 1), ("E5", .5), ("D5", .5), ("C5", 1),
    ("D5", 1), ("G5", 1), ("B4", 1), ("D5", 1),
    ("C5", .5), ("D5", .5), ("F5", 1), ("A5", 1), ("G5", 1),
    ("F5", 1), ("E5", 1), ("D5", 1), (None, 1),
]


def _fx_main_screen(rng, wd):
    bars = len(CHORDS)
    total = _n(bars * 4 * BEAT)
    buf = [0.0] * total
    cache = {}

    def voice(kind, name, beats):
        key = (kind, name, beats)
        if key not in cache:
            f = _note(name)
            if kind == "lead":
                cache[key] = _tone(beats * BEAT + 0.25, f, partials=((1.0, 1.0), (2.0, 0.22), (3.0, 0.1)),
                                   attack=0.01, tau=0.35 + 0.25 * beats, vibrato=0.003)
            elif kind == "bass":
                cache[key] = _tone(beats * BEAT, f, partials=WARM, attack=0.006, tau=0.3)
            else:
                cache[key] = _tone(0.45, f, partials=((1.0, 1.0), (2.0, 0.4), (4.0, 0.1)),
                                   attack=0.003, tau=0.14)
        return cache[key]

    beat = 0.0
    for name, beats in MELODY:
        if name:
            _mix(buf, voice("lead", name, beats), _n(beat * BEAT), 0.42, True)
        beat += beats
    assert abs(beat - bars * 4) < 1e-9, "melody must fill the loop exactly"

    kick = _tone(0.25, 150, 45, attack=0.001, tau=0.09)
    clap = [v * 0.8 for v in _sox(_burst(rng, 0.15, 0.001, 0.04), ["bandpass", "1800", "1q"], wd)]
    hat = _sox(_burst(rng, 0.05, 0.0005, 0.01), ["highpass", "7000"], wd)
    for bar, chord in enumerate(CHORDS):
        root, a, b, c = CHORD_NOTES[chord]
        up = root[0] + str(int(root[-1]) + 1)
        t0 = bar * 4 * BEAT
        for k, name in enumerate((root, up, root, up)):
            _mix(buf, voice("bass", name, 0.9), _n(t0 + k * BEAT), 0.32, True)
        for k, name in enumerate((a, b, c, b, a, b, c, b)):
            _mix(buf, voice("arp", name, 0.5), _n(t0 + k * BEAT / 2), 0.1, True)
        for k in range(4):
            _mix(buf, kick if k % 2 == 0 else clap, _n(t0 + k * BEAT), 0.34 if k % 2 == 0 else 0.18, True)
            _mix(buf, hat, _n(t0 + k * BEAT + BEAT / 2), 0.12, True)
    # Two periods through the reverb; the second one carries the first one's tail.
    wet = _sox(buf * 2, ["highpass", "35", "reverb", "30", "50", "60"], wd)
    return wet[total:]


# ---------------------------------------------------------------- the tables

# File name -> (recipe, loops in the game, fixed seed). Loops are seamless by construction.
EFFECTS = {
    "MAIN SCREEN.mp3": (_fx_main_screen, True, 1),
    "play button.mp3": (_fx_play_button, False, 2),
    "Other button.mp3": (_fx_other_button, False, 3),
    "SFX_button tap.mp3": (_fx_sfx_button_tap, False, 4),
    "button tap.mp3": (_fx_button_tap, False, 5),
    "tap button.mp3": (_fx_tap_button, False, 6),
    "SFX_sparcle tap.mp3": (_fx_sparkle_tap_up, False, 7),
    "sparcle tap.mp3": (_fx_sparkle_tap_down, False, 8),
    "SFX_face clean sparcle.mp3": (_fx_face_clean_sparkle, False, 9),
    "SFX_Cucumber pik.mp3": (_fx_cucumber_pick, False, 10),
    "SFX_Cucumber pik out.mp3": (_fx_cucumber_pick_out, False, 11),
    "SFX_face brus blue drag.mp3": (_fx_face_brush_drag, False, 12),
    "SFX_pimple remove.mp3": (_fx_pimple_remove, False, 13),
    "SFX_eyebrow pluking.mp3": (_fx_eyebrow_plucking, False, 14),
    "SFX_Steam mashine.mp3": (_fx_steam_machine, False, 15),
    "SFX_dark cercle remover.mp3": (_fx_dark_circle_remover, False, 16),
    "SFX_Shower.mp3": (_fx_spa_shower, True, 17),
    "shower.mp3": (_fx_salon_shower, True, 18),
    "shampoo rub.mp3": (_fx_shampoo_rub, True, 19),
    "towel.mp3": (_fx_towel, True, 20),
    "comb.mp3": (_fx_comb, True, 21),
    "blower.mp3": (_fx_blower, True, 22),
    "scissor cut.mp3": (_fx_scissor_cut, True, 23),
    "hair trimmer.mp3": (_fx_hair_trimmer, True, 24),
    "hair restoration.mp3": (_fx_hair_restoration, True, 25),
    "hair straightener.mp3": (_fx_hair_straightener, True, 26),
    "hair design machine sound.mp3": (_fx_hair_design_machine, True, 27),
    "spray.mp3": (_fx_spray, True, 28),
    "razer.mp3": (_fx_razor, True, 29),
}


# Voice lines that ride on a sparkle, like a jingle: the game's title call.
SPARKLED_VOICES = {"tiplo makeover salon.mp3"}
LOOPING = sorted(name for name, (_, loop, _) in EFFECTS.items() if loop)


# ---------------------------------------------------------------- makers and entries

def _voice_samples(text, wd):
    raw = os.path.join(wd, "flite.wav")
    kid = os.path.join(wd, "kid.wav")
    stretch = 0.95
    for _ in range(5):
        _run([_tool("flite")] + FLITE_VOICE + ["--setf", f"duration_stretch={stretch:.3f}",
                                               "-t", text, "-o", raw])
        _run([_tool("sox"), "-D", "-R", "-V1", raw, "-b", "16", kid] + VOICE_SOX)
        samples = _read_wav(kid)
        # The silence trim cuts mid-wave: ease in and out so the line starts and ends without
        # a click, then leave a little air around it.
        for fade, ramp in ((_n(0.008), False), (_n(0.025), True)):
            fade = min(fade, len(samples))
            for i in range(fade):
                k = len(samples) - 1 - i if ramp else i
                samples[k] *= i / fade
        samples = _zeros(0.04) + samples + _zeros(0.12)
        seconds = len(samples) / RATE
        if seconds <= VOICE_LIMIT:
            return samples
        stretch *= VOICE_LIMIT / seconds * 0.98
    raise RuntimeError(f"voice line too long even when spoken faster: {text!r}")


def make_voice(name, path):
    with tempfile.TemporaryDirectory() as wd:
        samples = _voice_samples(VOICE_LINES[name], wd)
        if name in SPARKLED_VOICES:
            lead = _n(0.18)
            sparkle = _fx_face_clean_sparkle(random.Random(30), wd)[:_n(1.0)]
            mixed = [0.0] * (lead + len(samples))
            _mix(mixed, sparkle, 0, 0.3)
            _mix(mixed, samples, lead)
            samples = mixed
        _encode(samples, path, KBPS, 0.89, wd)


def make_effect(name, path):
    recipe, loop, seed = EFFECTS[name]
    with tempfile.TemporaryDirectory() as wd:
        samples = recipe(random.Random(seed), wd)
        if not loop:
            fade = min(len(samples), _n(0.006))
            for i in range(fade):
                samples[len(samples) - fade + i] *= 1.0 - (i + 1) / fade
        if name == "MAIN SCREEN.mp3":
            _encode(samples, path, MUSIC_KBPS, 0.85, wd)
        elif loop:
            _encode(samples, path, KBPS, 0.85, wd, rms=LOOP_RMS)
        else:
            _encode(samples, path, KBPS, 0.89, wd)


def entries():
    out = [Entry(name, "sound", functools.partial(make_voice, name)) for name in VOICE_LINES]
    out += [Entry(name, "sound", functools.partial(make_effect, name)) for name in EFFECTS]
    return sorted(out, key=lambda e: e.name)
