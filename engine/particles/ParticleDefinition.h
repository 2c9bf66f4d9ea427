// A particle effect's settings, read from the XML property lists that particle design tools
// export (the keys of the de-facto plist particle format).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/Renderer.h"

namespace tiplow {

// RGBA, each channel 0..1.
struct ParticleColor {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
};

enum class ParticleEmitterMode { Gravity = 0, Radius = 1 };

// Which space emitted particles live in once they leave the emitter:
// Free: the world (they stay put when the node or any ancestor moves);
// Relative: the node's parent (they follow the parent, not the node);
// Grouped: the node itself (they move with it).
enum class ParticlePositionType { Free = 0, Relative = 1, Grouped = 2 };

struct ParticleDefinition {
    // finishParticleSize value that means "same as the start size".
    static constexpr float kSameAsStartSize = -1.0f;
    // duration value that means "emit for ever".
    static constexpr float kForever = -1.0f;

    std::string configName;

    int maxParticles = 0;
    float duration = kForever;          // seconds
    std::optional<float> emissionRate;  // particles per second; unset: maxParticles / lifespan
    float particleLifespan = 0.0f;      // seconds
    float particleLifespanVariance = 0.0f;

    ParticleEmitterMode emitterType = ParticleEmitterMode::Gravity;
    ParticlePositionType positionType = ParticlePositionType::Free;

    float angle = 0.0f;  // degrees, counter-clockwise from +x (y up)
    float angleVariance = 0.0f;
    float sourcePositionVarianceX = 0.0f;  // points, around the emitter
    float sourcePositionVarianceY = 0.0f;

    // Gravity mode. Speeds in points/s, accelerations in points/s².
    float speed = 0.0f;
    float speedVariance = 0.0f;
    float gravityX = 0.0f;
    float gravityY = 0.0f;
    float radialAcceleration = 0.0f;  // away from the emission point
    float radialAccelVariance = 0.0f;
    float tangentialAcceleration = 0.0f;  // counter-clockwise around the emission point
    float tangentialAccelVariance = 0.0f;
    bool rotationIsDir = false;  // particles turn to face their direction of travel

    // Radius mode: particles circle the emitter while the radius goes from max to min.
    float maxRadius = 0.0f;  // points, at birth
    float maxRadiusVariance = 0.0f;
    float minRadius = 0.0f;  // points, at death
    float minRadiusVariance = 0.0f;
    float rotatePerSecond = 0.0f;  // degrees/s, counter-clockwise
    float rotatePerSecondVariance = 0.0f;

    float startParticleSize = 0.0f;  // points (diameter)
    float startParticleSizeVariance = 0.0f;
    float finishParticleSize = kSameAsStartSize;
    float finishParticleSizeVariance = 0.0f;

    float rotationStart = 0.0f;  // degrees clockwise, like node rotation
    float rotationStartVariance = 0.0f;
    float rotationEnd = 0.0f;
    float rotationEndVariance = 0.0f;

    ParticleColor startColor;
    ParticleColor startColorVariance{0.0f, 0.0f, 0.0f, 0.0f};
    ParticleColor finishColor;
    ParticleColor finishColorVariance{0.0f, 0.0f, 0.0f, 0.0f};

    BlendFunc blendFunc;  // blendFuncSource / blendFuncDestination: OpenGL factor values

    // -1: the texture is drawn upside down (tools that store images top-down set it).
    int yCoordFlipped = 1;

    std::string textureFileName;                 // as written in the file; see texturePath()
    std::vector<std::uint8_t> textureImageData;  // the embedded image file (PNG), unpacked
    std::string sourcePath;  // the file this was loaded from; empty when parsed from text

    // Particles per second the emitter produces.
    [[nodiscard]] float effectiveEmissionRate() const;

    // textureFileName resolved against the folder of sourcePath (absolute names kept).
    [[nodiscard]] std::string texturePath() const;

    // Reads and parses a file. Missing or malformed: one log line, nullopt.
    [[nodiscard]] static std::optional<ParticleDefinition> load(const std::string& path);

    // Parses plist text; `nameForLogs` names it in the log line written when it is malformed.
    // A broken embedded image is logged and dropped (the file name, if any, still counts).
    [[nodiscard]] static std::optional<ParticleDefinition> parse(const std::string& xmlText,
                                                                 const std::string& nameForLogs);
};

}  // namespace tiplow
