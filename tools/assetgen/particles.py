"""Particle pack: every effect definition (XML plist) and the small white textures they use."""
import functools
import math
import plistlib

import cairo

from art_common import save_surface
from assetlib import Entry

BLEND_ALPHA = (770, 771)      # GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA: ordinary see-through
FOREVER = -1.0                # duration of the effects that follow a tool for as long as it is used

# Saturated tints: the scenes are pale pastels, where white or additive sparkles would vanish.
GOLD = (1.0, 0.78, 0.22)
PINK = (1.0, 0.42, 0.72)
ROSE = (1.0, 0.55, 0.7)
VIOLET = (0.62, 0.45, 1.0)
SKY = (0.35, 0.72, 1.0)
PEARL = (1.0, 0.62, 0.86)
LIGHT = (1.0, 0.92, 0.97)


def rgba(rgb, alpha):
    return (rgb[0], rgb[1], rgb[2], alpha)


# The particle format's keys (every one the engine's reader takes), with the value an effect
# gets unless it says otherwise.
# Units: design points (the game scales the node), seconds, degrees (angle counter-clockwise
# from +x, particle rotation clockwise), colours 0..1. Bursts emit maxParticles / lifespan
# particles a second for their duration and fade out as they die, so nothing is left behind.
BASE = {
    "maxParticles": 50, "duration": 0.3,
    "particleLifespan": 0.8, "particleLifespanVariance": 0.2,
    "emitterType": 0, "positionType": 0,
    "angle": 90.0, "angleVariance": 180.0,
    "speed": 40.0, "speedVariance": 15.0,
    "gravityx": 0.0, "gravityy": 0.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 0.0,
    "maxRadius": 0.0, "maxRadiusVariance": 0.0, "minRadius": 0.0, "minRadiusVariance": 0.0,
    "rotatePerSecond": 0.0, "rotatePerSecondVariance": 0.0,
    "sourcePositionx": 0.0, "sourcePositiony": 0.0,
    "sourcePositionVariancex": 0.0, "sourcePositionVariancey": 0.0,
    "startParticleSize": 24.0, "startParticleSizeVariance": 6.0,
    "finishParticleSize": 6.0, "finishParticleSizeVariance": 2.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0,
    "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "start": (1.0, 1.0, 1.0, 1.0), "startVar": (0.0, 0.0, 0.0, 0.0),
    "finish": (1.0, 1.0, 1.0, 0.0), "finishVar": (0.0, 0.0, 0.0, 0.0),
    "blend": BLEND_ALPHA,
}

INT_KEYS = ("maxParticles", "emitterType", "positionType",
            "blendFuncSource", "blendFuncDestination")

# Effect file -> (texture, settings that differ from BASE). Where the game places and scales
# each effect is noted, since the sizes below are in the units the effect is seen at.
EFFECTS = {
    # Chooser: confetti thrown up from the pressed activity button (scale S, 0.5 s).
    "levelSelection.plist": ("particle_confetti.png", {
        "maxParticles": 200, "duration": 0.5, "particleLifespan": 1.4, "particleLifespanVariance": 0.3,
        "angle": 90.0, "angleVariance": 55.0, "speed": 420.0, "speedVariance": 130.0,
        "gravityy": -700.0, "sourcePositionVariancex": 40.0, "sourcePositionVariancey": 20.0,
        "startParticleSize": 26.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 22.0, "finishParticleSizeVariance": 6.0,
        "rotationStartVariance": 180.0, "rotationEnd": 360.0, "rotationEndVariance": 540.0,
        "start": (0.6, 0.55, 0.6, 1.0), "startVar": (0.4, 0.45, 0.4, 0.0),
        "finish": (0.6, 0.55, 0.6, 0.2), "finishVar": (0.4, 0.45, 0.4, 0.0),
    }),
    # Spa reward: a wide star burst over the face (scale 4 S, 1 s).
    "removeDone.plist": ("particle_sparkle.png", {
        "maxParticles": 90, "duration": 1.0, "particleLifespan": 0.9, "particleLifespanVariance": 0.3,
        "speed": 45.0, "speedVariance": 20.0, "gravityy": -10.0,
        "sourcePositionVariancex": 30.0, "sourcePositionVariancey": 30.0,
        "startParticleSize": 14.0, "startParticleSizeVariance": 4.0,
        "finishParticleSize": 3.0, "finishParticleSizeVariance": 1.0,
        "rotationEnd": 180.0, "rotationEndVariance": 90.0,
        "start": rgba(GOLD, 1.0), "startVar": (0.0, 0.1, 0.2, 0.0),
        "finish": rgba(PINK, 0.0),
    }),
    # Spa: a pimple pops into soft pink specks (scale S, 0.3 s).
    "pimpleNew.plist": ("particle_dot.png", {
        "maxParticles": 40, "duration": 0.3, "particleLifespan": 0.45, "particleLifespanVariance": 0.1,
        "speed": 110.0, "speedVariance": 40.0, "gravityy": -200.0,
        "startParticleSize": 16.0, "startParticleSizeVariance": 5.0,
        "finishParticleSize": 4.0, "finishParticleSizeVariance": 2.0,
        "start": rgba(ROSE, 1.0), "startVar": (0.0, 0.1, 0.1, 0.0),
        "finish": rgba(LIGHT, 0.0),
    }),
    # Salon hint: twinkles where the hint hand taps (scale 1 on the salon's own window).
    "TapPartical.plist": ("particle_star.png", {
        "maxParticles": 40, "duration": 0.2, "particleLifespan": 0.6, "particleLifespanVariance": 0.15,
        "speed": 140.0, "speedVariance": 40.0, "gravityy": -150.0,
        "sourcePositionVariancex": 10.0, "sourcePositionVariancey": 10.0,
        "startParticleSize": 30.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 8.0, "finishParticleSizeVariance": 3.0,
        "rotationEnd": 180.0, "rotationEndVariance": 120.0,
        "start": rgba(GOLD, 1.0), "startVar": (0.0, 0.1, 0.2, 0.0),
        "finish": rgba(PINK, 0.0),
    }),
    # Make-up item changes (scale S on the close-up; the dress-up figure reuses some, smaller).
    "BlushChange.plist": ("particle_heart.png", {
        "maxParticles": 40, "duration": 0.5, "particleLifespan": 0.8,
        "angleVariance": 40.0, "speed": 30.0, "gravityy": 40.0,
        "sourcePositionVariancex": 45.0, "sourcePositionVariancey": 30.0,
        "startParticleSize": 26.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 10.0, "finishParticleSizeVariance": 3.0,
        "rotationStartVariance": 20.0, "rotationEndVariance": 30.0,
        "start": rgba(PINK, 1.0), "startVar": (0.0, 0.15, 0.15, 0.0),
        "finish": rgba(ROSE, 0.0),
    }),
    # Around each pupil: sparkles spiral in (radius mode; scale S, 0.2 s).
    "EyeColorChange.plist": ("particle_sparkle.png", {
        "maxParticles": 40, "duration": 0.2, "particleLifespan": 0.6, "particleLifespanVariance": 0.1,
        "emitterType": 1, "angle": 0.0, "angleVariance": 180.0,
        "maxRadius": 60.0, "maxRadiusVariance": 10.0, "minRadius": 5.0,
        "rotatePerSecond": 360.0, "rotatePerSecondVariance": 60.0,
        "startParticleSize": 28.0, "startParticleSizeVariance": 6.0,
        "finishParticleSize": 6.0, "finishParticleSizeVariance": 2.0,
        "start": rgba(SKY, 1.0), "startVar": (0.3, 0.2, 0.0, 0.0),
        "finish": rgba(LIGHT, 0.0),
    }),
    "EyeLashChange.plist": ("particle_star.png", {
        "maxParticles": 60, "duration": 0.3, "particleLifespan": 0.6,
        "angleVariance": 30.0, "speed": 40.0, "speedVariance": 20.0,
        "sourcePositionVariancex": 55.0, "sourcePositionVariancey": 12.0,
        "startParticleSize": 24.0, "startParticleSizeVariance": 6.0,
        "finishParticleSize": 4.0, "finishParticleSizeVariance": 2.0,
        "rotationEnd": 120.0, "rotationEndVariance": 60.0,
        "start": rgba(VIOLET, 1.0), "startVar": (0.2, 0.15, 0.0, 0.0),
        "finish": rgba(PINK, 0.0),
    }),
    # Shared by eye shadow (stretched about 2 x 1 over each lid) and lips (3 S).
    "EyeShadow_Lip_Change.plist": ("particle_sparkle.png", {
        "maxParticles": 60, "duration": 0.3, "particleLifespan": 0.5, "particleLifespanVariance": 0.15,
        "speed": 25.0, "speedVariance": 10.0,
        "sourcePositionVariancex": 25.0, "sourcePositionVariancey": 12.0,
        "startParticleSize": 16.0, "startParticleSizeVariance": 5.0,
        "finishParticleSize": 3.0, "finishParticleSizeVariance": 1.0,
        "start": rgba(PINK, 1.0), "startVar": (0.0, 0.2, 0.2, 0.0),
        "finish": rgba(VIOLET, 0.0),
    }),
    # Over the whole hair-do (S in make-up, 0.2 S in dress-up).
    "HairChange.plist": ("particle_sparkle.png", {
        "maxParticles": 120, "duration": 0.35, "particleLifespan": 0.9, "particleLifespanVariance": 0.3,
        "speed": 40.0, "speedVariance": 25.0, "gravityy": -30.0,
        "sourcePositionVariancex": 170.0, "sourcePositionVariancey": 110.0,
        "startParticleSize": 34.0, "startParticleSizeVariance": 10.0,
        "finishParticleSize": 10.0, "finishParticleSizeVariance": 3.0,
        "rotationEnd": 180.0, "rotationEndVariance": 90.0,
        "start": rgba(GOLD, 1.0), "startVar": (0.0, 0.1, 0.2, 0.0),
        "finish": rgba(PINK, 0.0),
    }),
    # A crown of golden stars (S in make-up, 0.4 S in dress-up).
    "HeadbandChange.plist": ("particle_star.png", {
        "maxParticles": 100, "duration": 0.3, "particleLifespan": 0.8,
        "angleVariance": 25.0, "speed": 60.0, "speedVariance": 25.0, "gravityy": -60.0,
        "sourcePositionVariancex": 120.0, "sourcePositionVariancey": 30.0,
        "startParticleSize": 30.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 8.0, "finishParticleSizeVariance": 3.0,
        "rotationEnd": 144.0, "rotationEndVariance": 72.0,
        "start": rgba(GOLD, 1.0), "startVar": (0.0, 0.08, 0.15, 0.0),
        "finish": rgba(LIGHT, 0.0),
    }),
    # Twinkles dripping from each ear ring (S in make-up, 0.2 S in dress-up).
    "EarringChange.plist": ("particle_sparkle.png", {
        "maxParticles": 50, "duration": 0.3, "particleLifespan": 0.7,
        "angle": 270.0, "angleVariance": 60.0, "speed": 30.0, "gravityy": -40.0,
        "sourcePositionVariancex": 18.0, "sourcePositionVariancey": 30.0,
        "startParticleSize": 28.0, "startParticleSizeVariance": 6.0,
        "finishParticleSize": 5.0, "finishParticleSizeVariance": 2.0,
        "start": rgba(SKY, 1.0), "startVar": (0.2, 0.1, 0.0, 0.0),
        "finish": rgba(LIGHT, 0.0),
    }),
    # Pearly stars along the necklace (S in make-up, 0.5 S in dress-up).
    "NeckleasChange.plist": ("particle_star.png", {
        "maxParticles": 100, "duration": 0.35, "particleLifespan": 0.8,
        "angleVariance": 60.0, "speed": 35.0,
        "sourcePositionVariancex": 110.0, "sourcePositionVariancey": 35.0,
        "startParticleSize": 26.0, "startParticleSizeVariance": 8.0,
        "finishParticleSize": 6.0, "finishParticleSizeVariance": 2.0,
        "rotationEnd": 144.0, "rotationEndVariance": 72.0,
        "start": rgba(PEARL, 1.0), "startVar": (0.0, 0.1, 0.08, 0.0),
        "finish": rgba(LIGHT, 0.0),
    }),
    # Dress-up item changes (0.6 S on the full figure, 0.5 s).
    "DressChange.plist": ("particle_sparkle.png", {
        "maxParticles": 140, "duration": 0.5, "particleLifespan": 1.0, "particleLifespanVariance": 0.3,
        "angle": 270.0, "angleVariance": 30.0, "speed": 60.0, "speedVariance": 30.0, "gravityy": -80.0,
        "sourcePositionVariancex": 210.0, "sourcePositionVariancey": 280.0,
        "startParticleSize": 56.0, "startParticleSizeVariance": 14.0,
        "finishParticleSize": 12.0, "finishParticleSizeVariance": 4.0,
        "rotationEnd": 180.0, "rotationEndVariance": 90.0,
        "start": rgba(PINK, 1.0), "startVar": (0.0, 0.25, 0.2, 0.0),
        "finish": rgba(VIOLET, 0.0),
    }),
    "shoesChange.plist": ("particle_star.png", {
        "maxParticles": 100, "duration": 0.5, "particleLifespan": 0.8,
        "angleVariance": 30.0, "speed": 70.0, "speedVariance": 30.0, "gravityy": -60.0,
        "sourcePositionVariancex": 130.0, "sourcePositionVariancey": 40.0,
        "startParticleSize": 46.0, "startParticleSizeVariance": 12.0,
        "finishParticleSize": 8.0, "finishParticleSizeVariance": 3.0,
        "rotationEnd": 144.0, "rotationEndVariance": 72.0,
        "start": rgba(VIOLET, 1.0), "startVar": (0.15, 0.2, 0.0, 0.0),
        "finish": rgba(PINK, 0.0),
    }),
    "MaskChange.plist": ("particle_sparkle.png", {
        "maxParticles": 80, "duration": 0.5, "particleLifespan": 0.7,
        "speed": 40.0, "speedVariance": 20.0,
        "sourcePositionVariancex": 110.0, "sourcePositionVariancey": 40.0,
        "startParticleSize": 42.0, "startParticleSizeVariance": 10.0,
        "finishParticleSize": 6.0, "finishParticleSizeVariance": 2.0,
        "start": rgba(VIOLET, 1.0), "startVar": (0.3, 0.2, 0.0, 0.0),
        "finish": rgba(PINK, 0.0),
    }),
    # Spa tools, running while the tool is held (scale S; moved with the finger).
    # The game puts these emitters 150 design units (159 units of the effect at S in the
    # 320 x 480 window) above the finger, except the sponges', which sit on it.
    # Shower: radius mode, so each drop starts on the rose at the finger (radius 146 below
    # the emitter, the rose's own height above the finger taken off) and falls away from
    # it onto the face in a narrow cone.
    "Shower1_1.plist": ("particle_drop.png", {
        "maxParticles": 170, "duration": FOREVER, "particleLifespan": 0.5, "particleLifespanVariance": 0.08,
        "emitterType": 1, "angle": 270.0, "angleVariance": 7.0,
        "maxRadius": 146.0, "maxRadiusVariance": 4.0, "minRadius": 470.0, "minRadiusVariance": 50.0,
        "sourcePositionVariancex": 8.0,
        "startParticleSize": 18.0, "startParticleSizeVariance": 4.0,
        "finishParticleSize": 13.0, "finishParticleSizeVariance": 3.0,
        "start": (0.55, 0.80, 1.0, 0.95), "startVar": (0.1, 0.05, 0.0, 0.05),
        "finish": (0.75, 0.90, 1.0, 0.25),
    }),
    # Steam from the steamer's spout billows out wide and slow into a fog over the face
    # for as long as the steamer is held.
    "Steam.plist": ("particle_puff.png", {
        "maxParticles": 70, "duration": FOREVER, "particleLifespan": 2.2, "particleLifespanVariance": 0.5,
        "angle": 90.0, "angleVariance": 180.0, "speed": 60.0, "speedVariance": 30.0, "gravityy": 10.0,
        "sourcePositionVariancex": 40.0, "sourcePositionVariancey": 20.0,
        "startParticleSize": 110.0, "startParticleSizeVariance": 30.0,
        "finishParticleSize": 420.0, "finishParticleSizeVariance": 80.0,
        "rotationStartVariance": 180.0, "rotationEndVariance": 90.0,
        "start": (1.0, 1.0, 1.0, 0.55), "startVar": (0.0, 0.0, 0.0, 0.1),
        "finish": (0.95, 0.98, 1.0, 0.0),
    }),
    # Foam where the sponge rubs: the sponge is drawn up from the finger (its anchor is at
    # its foot), so the bubbles ring the point about 35 units above the finger and stay in
    # place where they were made, growing a little as they pop.
    "DotSponge.plist": ("particle_bubble.png", {
        "maxParticles": 160, "duration": FOREVER, "particleLifespan": 1.5, "particleLifespanVariance": 0.3,
        "emitterType": 1, "angle": 90.0, "angleVariance": 40.0,
        "maxRadius": 36.0, "maxRadiusVariance": 6.0, "minRadius": 52.0, "minRadiusVariance": 10.0,
        "sourcePositionVariancex": 60.0, "sourcePositionVariancey": 38.0,
        "startParticleSize": 26.0, "startParticleSizeVariance": 10.0,
        "finishParticleSize": 36.0, "finishParticleSizeVariance": 10.0,
        "start": (0.80, 0.90, 1.0, 1.0), "startVar": (0.05, 0.05, 0.0, 0.0),
        "finish": (0.90, 0.95, 1.0, 0.0),
    }),
    # Talc: a soft powder cloud puffs out around the puff and settles slowly.
    "talkemSponge.plist": ("particle_puff.png", {
        "maxParticles": 110, "duration": FOREVER, "particleLifespan": 1.8, "particleLifespanVariance": 0.4,
        "angle": 90.0, "angleVariance": 180.0, "speed": 50.0, "speedVariance": 25.0, "gravityy": -15.0,
        "sourcePositionVariancex": 30.0, "sourcePositionVariancey": 20.0,
        "startParticleSize": 90.0, "startParticleSizeVariance": 20.0,
        "finishParticleSize": 240.0, "finishParticleSizeVariance": 40.0,
        "rotationStartVariance": 180.0, "rotationEndVariance": 90.0,
        "start": (1.0, 0.93, 0.96, 1.0), "startVar": (0.0, 0.02, 0.02, 0.0),
        "finish": (1.0, 0.97, 0.98, 0.0),
    }),
    # Salon tools (scale 1 on the 768 x 1024 window). The shower node is turned -20 degrees
    # and sits up and right of the water's target, so its local 235 degrees aims down-left;
    # the drops are turned the same way so their tails trail behind them.
    "shower2.plist": ("particle_drop.png", {
        "maxParticles": 150, "duration": FOREVER, "particleLifespan": 0.4, "particleLifespanVariance": 0.08,
        "angle": 235.0, "angleVariance": 8.0, "speed": 380.0, "speedVariance": 60.0, "gravityy": -300.0,
        "sourcePositionVariancex": 20.0, "sourcePositionVariancey": 6.0,
        "startParticleSize": 14.0, "startParticleSizeVariance": 4.0,
        "finishParticleSize": 9.0, "finishParticleSizeVariance": 3.0,
        "rotationStart": 35.0, "rotationEnd": 35.0,
        "start": (0.75, 0.9, 1.0, 0.9), "startVar": (0.1, 0.05, 0.0, 0.1),
        "finish": (0.85, 0.95, 1.0, 0.0),
    }),
    # The dryer node takes a strand's rotation, so local up is the way the hair is blown.
    "drier.plist": ("particle_puff.png", {
        "maxParticles": 40, "duration": FOREVER, "particleLifespan": 0.5, "particleLifespanVariance": 0.1,
        "angleVariance": 12.0, "speed": 420.0, "speedVariance": 80.0,
        "sourcePositionVariancex": 10.0, "sourcePositionVariancey": 10.0,
        "startParticleSize": 20.0, "startParticleSizeVariance": 6.0,
        "finishParticleSize": 70.0, "finishParticleSizeVariance": 20.0,
        "rotationStartVariance": 180.0, "rotationEndVariance": 90.0,
        "start": (1.0, 0.95, 0.9, 0.45), "startVar": (0.0, 0.05, 0.05, 0.1),
        "finish": (1.0, 1.0, 1.0, 0.0),
    }),
    # Hair oil: green-gold magic rising around the finger.
    "magic.plist": ("particle_sparkle.png", {
        "maxParticles": 60, "duration": FOREVER, "particleLifespan": 0.8, "particleLifespanVariance": 0.25,
        "angleVariance": 50.0, "speed": 60.0, "speedVariance": 30.0, "gravityy": 40.0,
        "sourcePositionVariancex": 35.0, "sourcePositionVariancey": 25.0,
        "startParticleSize": 26.0, "startParticleSizeVariance": 10.0,
        "finishParticleSize": 6.0, "finishParticleSizeVariance": 2.0,
        "rotationEnd": 180.0, "rotationEndVariance": 90.0,
        "start": (0.55, 0.95, 0.35, 1.0), "startVar": (0.3, 0.05, 0.2, 0.0),
        "finish": rgba(GOLD, 0.0),
    }),
}


def definition(name):
    """The plist dictionary of one effect, keys as the particle format names them."""
    texture, own = EFFECTS[name]
    fields = dict(BASE)
    unknown = set(own) - set(BASE)
    if unknown:
        raise KeyError(f"{name}: unknown settings {sorted(unknown)}")
    fields.update(own)
    out = {"configName": name[:-len(".plist")], "textureFileName": texture}
    for key, value in fields.items():
        if key in ("start", "startVar", "finish", "finishVar", "blend"):
            continue
        out[key] = int(value) if key in INT_KEYS else float(value)
    for prefix, key in (("startColor", "start"), ("startColorVariance", "startVar"),
                        ("finishColor", "finish"), ("finishColorVariance", "finishVar")):
        for channel, value in zip(("Red", "Green", "Blue", "Alpha"), fields[key]):
            out[prefix + channel] = float(value)
    out["blendFuncSource"], out["blendFuncDestination"] = fields["blend"]
    return out


def make_plist(name, path):
    with open(path, "wb") as f:
        plistlib.dump(definition(name), f, fmt=plistlib.FMT_XML, sort_keys=True)


# ---------------------------------------------------------------- textures
# White with soft alpha: the effect's colours tint them.

def _canvas(size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    ctx = cairo.Context(surface)
    ctx.set_antialias(cairo.ANTIALIAS_BEST)
    return surface, ctx


def _glow(ctx, cx, cy, radius, alpha):
    g = cairo.RadialGradient(cx, cy, 0, cx, cy, radius)
    g.add_color_stop_rgba(0.0, 1, 1, 1, alpha)
    g.add_color_stop_rgba(0.4, 1, 1, 1, alpha * 0.45)
    g.add_color_stop_rgba(1.0, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.arc(cx, cy, radius, 0, 2 * math.pi)
    ctx.fill()


def _star_path(ctx, cx, cy, points, outer, inner, turn=-math.pi / 2):
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = turn + i * math.pi / points
        if i == 0:
            ctx.move_to(cx + r * math.cos(a), cy + r * math.sin(a))
        else:
            ctx.line_to(cx + r * math.cos(a), cy + r * math.sin(a))
    ctx.close_path()


def _draw_sparkle(ctx, size):
    c = size / 2
    _glow(ctx, c, c, c * 0.75, 0.55)
    # Four-point twinkle with concave sides, then a fainter diagonal pair.
    for scale, alpha, turn in ((1.0, 1.0, 0.0), (0.55, 0.6, math.pi / 4)):
        r = c * 0.96 * scale
        ctx.save()
        ctx.translate(c, c)
        ctx.rotate(turn)
        ctx.move_to(0, -r)
        for k in range(4):
            a0 = -math.pi / 2 + k * math.pi / 2
            a1 = a0 + math.pi / 2
            ctx.curve_to(0.12 * r * math.cos(a0 + 0.6), 0.12 * r * math.sin(a0 + 0.6),
                         0.12 * r * math.cos(a1 - 0.6), 0.12 * r * math.sin(a1 - 0.6),
                         r * math.cos(a1), r * math.sin(a1))
        ctx.close_path()
        ctx.set_source_rgba(1, 1, 1, alpha)
        ctx.fill()
        ctx.restore()
    _glow(ctx, c, c, c * 0.22, 1.0)


def _draw_star(ctx, size):
    c = size / 2
    _glow(ctx, c, c, c, 0.35)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    _star_path(ctx, c, c * 1.06, 5, c * 0.8, c * 0.36)
    # Light grey towards the bottom gives the star some body once tinted.
    g = cairo.LinearGradient(0, c * 0.3, 0, size)
    g.add_color_stop_rgba(0.0, 1, 1, 1, 1)
    g.add_color_stop_rgba(1.0, 0.84, 0.84, 0.88, 1)
    ctx.set_source(g)
    ctx.set_line_width(size * 0.08)
    ctx.fill_preserve()
    ctx.stroke()


def _draw_dot(ctx, size):
    c = size / 2
    g = cairo.RadialGradient(c, c, 0, c, c, c)
    g.add_color_stop_rgba(0.0, 1, 1, 1, 1.0)
    g.add_color_stop_rgba(0.5, 1, 1, 1, 0.7)
    g.add_color_stop_rgba(1.0, 1, 1, 1, 0.0)
    ctx.set_source(g)
    ctx.paint()


def _draw_puff(ctx, size):
    # Overlapping soft blobs: a cloud with an uneven rim.
    c = size / 2
    for dx, dy, r in ((0.0, 0.05, 0.62), (-0.3, 0.12, 0.42), (0.3, 0.1, 0.44),
                      (-0.12, -0.22, 0.4), (0.18, -0.2, 0.38)):
        g = cairo.RadialGradient(c + dx * c, c + dy * c, 0, c + dx * c, c + dy * c, r * c)
        g.add_color_stop_rgba(0.0, 1, 1, 1, 0.7)
        g.add_color_stop_rgba(0.6, 1, 1, 1, 0.4)
        g.add_color_stop_rgba(1.0, 1, 1, 1, 0.0)
        ctx.set_source(g)
        ctx.arc(c + dx * c, c + dy * c, r * c, 0, 2 * math.pi)
        ctx.fill()


def _draw_bubble(ctx, size):
    c = size / 2
    r = c * 0.86
    ctx.arc(c, c, r, 0, 2 * math.pi)
    g = cairo.RadialGradient(c, c, r * 0.3, c, c, r)
    # A foam bubble: milky enough to read on pale skin, brightest at its rim.
    g.add_color_stop_rgba(0.0, 1, 1, 1, 0.45)
    g.add_color_stop_rgba(0.85, 1, 1, 1, 0.6)
    g.add_color_stop_rgba(1.0, 1, 1, 1, 0.9)
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(c, c, r, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 0.95)
    ctx.set_line_width(size * 0.06)
    ctx.stroke()
    # The shine that makes it read as a bubble.
    ctx.save()
    ctx.translate(c - r * 0.38, c - r * 0.4)
    ctx.rotate(-math.pi / 4)
    ctx.scale(1.0, 0.55)
    ctx.arc(0, 0, r * 0.28, 0, 2 * math.pi)
    ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def _draw_drop(ctx, size):
    # Tip up, round belly down: the tail trails behind a falling drop.
    c = size / 2
    r = size * 0.28
    by = size * 0.64
    ctx.move_to(c, size * 0.06)
    ctx.curve_to(c + r * 0.35, size * 0.3, c + r, by - r * 0.7, c + r, by)
    ctx.arc(c, by, r, 0, math.pi)
    ctx.curve_to(c - r, by - r * 0.7, c - r * 0.35, size * 0.3, c, size * 0.06)
    ctx.close_path()
    g = cairo.LinearGradient(c - r, 0, c + r, 0)
    g.add_color_stop_rgba(0.0, 0.9, 0.92, 0.95, 0.95)
    g.add_color_stop_rgba(1.0, 1.0, 1.0, 1.0, 0.95)
    ctx.set_source(g)
    ctx.fill()
    ctx.arc(c - r * 0.35, by - r * 0.1, r * 0.25, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


def _draw_confetti(ctx, size):
    w, h = size * 0.8, size * 0.46
    x, y, r = (size - w) / 2, (size - h) / 2, size * 0.08
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    ctx.rectangle(x, y + h * 0.62, w, h * 0.38)   # a paler fold so the spin shows
    ctx.set_source_rgba(0.85, 0.85, 0.88, 0.6)
    ctx.fill()


def _draw_heart(ctx, size):
    c = size / 2
    _glow(ctx, c, c, c, 0.3)
    top = size * 0.3
    ctx.move_to(c, size * 0.86)
    ctx.curve_to(size * 0.1, size * 0.58, size * 0.02, top, size * 0.28, size * 0.2)
    ctx.curve_to(size * 0.4, size * 0.14, c, size * 0.24, c, top)
    ctx.curve_to(c, size * 0.24, size * 0.6, size * 0.14, size * 0.72, size * 0.2)
    ctx.curve_to(size * 0.98, top, size * 0.9, size * 0.58, c, size * 0.86)
    ctx.close_path()
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()
    ctx.arc(size * 0.32, size * 0.34, size * 0.07, 0, 2 * math.pi)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.fill()


# Texture file -> (pixel size, drawing). Small: the effects scale them to their sizes.
TEXTURES = {
    "particle_sparkle.png": (64, _draw_sparkle),
    "particle_star.png": (64, _draw_star),
    "particle_dot.png": (32, _draw_dot),
    "particle_puff.png": (64, _draw_puff),
    "particle_bubble.png": (48, _draw_bubble),
    "particle_drop.png": (32, _draw_drop),
    "particle_confetti.png": (32, _draw_confetti),
    "particle_heart.png": (48, _draw_heart),
}


def make_texture(name, path):
    size, draw = TEXTURES[name]
    surface, ctx = _canvas(size)
    draw(ctx, size)
    save_surface(surface, path)


def entries():
    used = {texture for texture, _ in EFFECTS.values()}
    missing = used - set(TEXTURES)
    if missing:
        raise KeyError(f"effects use textures nobody draws: {sorted(missing)}")
    out = [Entry(name, "particle", functools.partial(make_plist, name)) for name in EFFECTS]
    out += [Entry(name, "image", functools.partial(make_texture, name)) for name in sorted(used)]
    return sorted(out, key=lambda e: e.name)
