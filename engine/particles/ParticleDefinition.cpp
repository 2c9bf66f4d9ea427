// Mapping of plist keys onto ParticleDefinition, with type and range checks.
#include "engine/particles/ParticleDefinition.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/particles/EmbeddedTexture.h"
#include "engine/particles/PlistReader.h"

namespace tiplow {
namespace {

using Def = ParticleDefinition;

// Turns the plist text of a particle effect into a ParticleDefinition. load() reads the file and
// hands its text to parse(), which splits it into entries and feeds them one by one to a
// DefinitionBuilder. The builder finds most keys in constant tables that pair a name with a
// pointer to member, and treats the rest case by case. A bad value under a known key rejects the
// whole effect, whereas an unknown key is ignored. An embedded image is unpacked only after the
// last entry, and if broken it costs just the image.
struct FloatKey {
    const char* key;
    float Def::*field;
};

// A further plain float key needs only a line here. Names must match exactly, including the
// lower-case x and y at the end of some. A key missing from the file leaves its field at the
// default.
constexpr FloatKey kFloatKeys[] = {
    {"duration", &Def::duration},
    {"particleLifespan", &Def::particleLifespan},
    {"particleLifespanVariance", &Def::particleLifespanVariance},
    {"angle", &Def::angle},
    {"angleVariance", &Def::angleVariance},
    {"sourcePositionVariancex", &Def::sourcePositionVarianceX},
    {"sourcePositionVariancey", &Def::sourcePositionVarianceY},
    {"speed", &Def::speed},
    {"speedVariance", &Def::speedVariance},
    {"gravityx", &Def::gravityX},
    {"gravityy", &Def::gravityY},
    {"radialAcceleration", &Def::radialAcceleration},
    {"radialAccelVariance", &Def::radialAccelVariance},
    {"tangentialAcceleration", &Def::tangentialAcceleration},
    {"tangentialAccelVariance", &Def::tangentialAccelVariance},
    {"maxRadius", &Def::maxRadius},
    {"maxRadiusVariance", &Def::maxRadiusVariance},
    {"minRadius", &Def::minRadius},
    {"minRadiusVariance", &Def::minRadiusVariance},
    {"rotatePerSecond", &Def::rotatePerSecond},
    {"rotatePerSecondVariance", &Def::rotatePerSecondVariance},
    {"startParticleSize", &Def::startParticleSize},
    {"startParticleSizeVariance", &Def::startParticleSizeVariance},
    {"finishParticleSize", &Def::finishParticleSize},
    {"finishParticleSizeVariance", &Def::finishParticleSizeVariance},
    {"rotationStart", &Def::rotationStart},
    {"rotationStartVariance", &Def::rotationStartVariance},
    {"rotationEnd", &Def::rotationEnd},
    {"rotationEndVariance", &Def::rotationEndVariance},
};

// Colours are four keys each: prefix + Red/Green/Blue/Alpha.
struct ColorKey {
    // Joined with a suffix from kChannels: "startColor" and "Red" make "startColorRed".
    const char* prefix;
    ParticleColor Def::*field;
};

// One prefix may begin another, as startColor does startColorVariance, because apply() compares
// whole key names.
constexpr ColorKey kColorKeys[] = {
    {"startColor", &Def::startColor},
    {"startColorVariance", &Def::startColorVariance},
    {"finishColor", &Def::finishColor},
    {"finishColorVariance", &Def::finishColorVariance},
};

struct ChannelSuffix {
    const char* suffix;
    // The second of two steps: ColorKey picks the colour within the definition, this picks the
    // channel within the colour.
    float ParticleColor::*channel;
};

constexpr ChannelSuffix kChannels[] = {
    {"Red", &ParticleColor::r},
    {"Green", &ParticleColor::g},
    {"Blue", &ParticleColor::b},
    {"Alpha", &ParticleColor::a},
};

// Integer keys; a value outside [min, max] makes the file malformed.
struct IntKey {
    const char* key;
    int Def::*field;
    // Both bounds are inclusive and are compared after the fraction has been cut off.
    int min;
    int max;
};

// Enough for any effect on a phone; bounds the memory a broken file can ask for.
constexpr int kMaxParticlesLimit = 100000;

constexpr IntKey kIntKeys[] = {
    {"maxParticles", &Def::maxParticles, 0, kMaxParticlesLimit},
    {"yCoordFlipped", &Def::yCoordFlipped, -1, 1},
};

struct StringKey {
    const char* key;
    std::string Def::*field;
};

constexpr StringKey kStringKeys[] = {
    {"configName", &Def::configName},
    {"textureFileName", &Def::textureFileName},
};

// Numbers come as <real> or <integer>; some exporters write them as <string>, accepted when
// the whole text is a number. Booleans count as 0/1.
std::optional<double> numberOf(const PlistEntry& entry) {
    switch (entry.type) {
        case PlistType::True:
            return 1.0;
        case PlistType::False:
            return 0.0;
        case PlistType::Real:
        case PlistType::Integer:
        case PlistType::String:
            break;
        default:
            return std::nullopt;
    }
    // Needed because strtod consumes nothing here, so its end pointer would equal the end of the
    // text and pass as a valid 0.
    if (entry.text.empty()) return std::nullopt;
    const char* begin = entry.text.c_str();
    char* end = nullptr;
    // strtod sets errno on a range error but does not reset it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const double value = std::strtod(begin, &end);
    // The end pointer rejects trailing text such as "12px", ERANGE catches "1e999", and the finite
    // test refuses "inf" and "nan", which strtod accepts.
    if (end != begin + entry.text.size() || errno == ERANGE || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Collects the definition over many apply() calls. When a key occurs twice the later value wins.
// After a false return the definition is only partly filled and has to be thrown away, as parse()
// does.
class DefinitionBuilder {
public:
    // Applies one entry; false (with error()) if the file is malformed.
    bool apply(const PlistEntry& entry) {
        const std::string& key = entry.key;
        for (const FloatKey& k : kFloatKeys) {
            if (key == k.key) return number(entry, [&](double v) { def_.*k.field = float(v); });
        }
        for (const ColorKey& k : kColorKeys) {
            for (const ChannelSuffix& c : kChannels) {
                if (key == std::string(k.prefix) + c.suffix) {
                    // The lambda runs only once number() has accepted the value, so a rejected
                    // entry leaves the channel as it was.
                    return number(entry, [&](double v) { (def_.*k.field).*c.channel = float(v); });
                }
            }
        }
        for (const IntKey& k : kIntKeys) {
            if (key == k.key) return integer(entry, k.min, k.max, def_.*k.field);
        }
        for (const StringKey& k : kStringKeys) {
            if (key == k.key) return text(entry, def_.*k.field);
        }
        // Handled apart from the float table because the field is optional and must not be
        // negative. An explicit 0 is kept and differs from a missing key, which makes
        // effectiveEmissionRate() compute a rate.
        if (key == "emissionRate") {
            return number(
                entry, [&](double v) { def_.emissionRate = float(v); }, true);
        }
        if (key == "rotationIsDir") {
            // Any number other than 0 turns it on, as does a plist true, which numberOf() reports
            // as 1.
            return number(entry, [&](double v) { def_.rotationIsDir = v != 0.0; });
        }
        if (key == "blendFuncSource") return blendFactor(entry, def_.blendFunc.src);
        if (key == "blendFuncDestination") return blendFactor(entry, def_.blendFunc.dst);
        if (key == "emitterType") {
            int mode = 0;
            // Read into an int first, so that the range is checked before the cast and no value
            // outside 0 and 1 reaches the enum.
            if (!integer(entry, 0, 1, mode)) return false;
            def_.emitterType = static_cast<ParticleEmitterMode>(mode);
            return true;
        }
        if (key == "positionType") {
            int type = 0;
            if (!integer(entry, 0, 2, type)) return false;
            def_.positionType = static_cast<ParticlePositionType>(type);
            return true;
        }
        if (key == "textureImageData") {
            // Both types are taken as base64 text. It is only stored here; parse() unpacks it.
            if (entry.type != PlistType::String && entry.type != PlistType::Data) {
                return wrongType(entry);
            }
            imageText_ = entry.text;
            return true;
        }
        // Success, so that an unknown key does not reject the file. A misspelt key therefore
        // passes silently and its field keeps the default.
        return true;  // keys of other tools and of later format versions
    }

    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const std::string& imageText() const { return imageText_; }
    // Not const, because parse() adds the image to it and then moves it out.
    ParticleDefinition& definition() { return def_; }

private:
    // Store is any callable taking a double, which lets the same checks serve floats, colour
    // channels, the optional rate and the flag.
    template <class Store>
    bool number(const PlistEntry& entry, Store store, bool nonNegative = false) {
        const std::optional<double> value = numberOf(entry);
        if (!value) return wrongType(entry);
        // Checked while still a double: converting a value beyond the float range, such as 1e39,
        // would be undefined.
        if ((nonNegative && *value < 0.0) ||
            std::fabs(*value) > double(std::numeric_limits<float>::max())) {
            return outOfRange(entry);
        }
        store(*value);
        return true;
    }

    bool integer(const PlistEntry& entry, int min, int max, int& out) {
        const std::optional<double> value = numberOf(entry);
        if (!value) return wrongType(entry);
        // Cuts towards zero, so 2.7 becomes 2 and -0.5 passes a minimum of 0. The bounds are
        // tested on the double, so a huge value never reaches the cast to int.
        const double whole = std::trunc(*value);
        if (whole < min || whole > max) return outOfRange(entry);
        out = static_cast<int>(whole);
        return true;
    }

    // Any GLenum-sized value; the renderer decides what it supports.
    bool blendFactor(const PlistEntry& entry, int& out) { return integer(entry, 0, 0xffff, out); }

    bool text(const PlistEntry& entry, std::string& out) {
        if (entry.type != PlistType::String) return wrongType(entry);
        out = entry.text;
        return true;
    }

    // Returns false like outOfRange(), so a caller can record the error and fail in one statement.
    bool wrongType(const PlistEntry& entry) {
        error_ = "key '" + entry.key + "' has a value of the wrong type";
        return false;
    }

    bool outOfRange(const PlistEntry& entry) {
        error_ = "key '" + entry.key + "' is out of range ('" + entry.text + "')";
        return false;
    }

    ParticleDefinition def_;
    std::string imageText_;
    std::string error_;
};

}  // namespace

float ParticleDefinition::effectiveEmissionRate() const {
    // Tests whether a rate is present, not whether it is non-zero, so an explicit 0 stays 0.
    if (emissionRate) return *emissionRate;
    // Guards the division below; without a positive lifespan no rate can be derived.
    if (particleLifespan <= 0.0f) return 0.0f;
    // Keeps the effect about full: 500 particles living 2 seconds each need 250 new ones per
    // second.
    return float(maxParticles) / particleLifespan;
}

std::string ParticleDefinition::texturePath() const {
    // An empty name stays empty instead of turning into the folder's path, and an absolute one is
    // used as it is.
    if (textureFileName.empty() || textureFileName.front() == '/') return textureFileName;
    const std::size_t slash = sourcePath.find_last_of('/');
    if (slash == std::string::npos) return textureFileName;
    // The slash is kept: "fx/star.plist" with "star.png" gives "fx/star.png".
    return sourcePath.substr(0, slash + 1) + textureFileName;
}

std::optional<ParticleDefinition> ParticleDefinition::load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        log("particles: cannot open '" + path + "'; the effect stays empty");
        return std::nullopt;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        log("particles: cannot read '" + path + "'; the effect stays empty");
        return std::nullopt;
    }
    auto def = parse(text.str(), path);
    // parse() knows the path only as a name for its logs. A definition parsed straight from text
    // has no sourcePath set here, so texturePath() has no folder to add.
    if (def) def->sourcePath = path;
    return def;
}

std::optional<ParticleDefinition> ParticleDefinition::parse(const std::string& xmlText,
                                                            const std::string& nameForLogs) {
    const PlistReadResult plist = readPlistDict(xmlText);
    if (!plist.ok()) {
        log("particles: '" + nameForLogs + "' is not a valid plist: " + plist.error +
            "; the effect stays empty");
        return std::nullopt;
    }
    DefinitionBuilder builder;
    for (const PlistEntry& entry : plist.entries) {
        // The first bad entry ends the parse; later ones are not examined.
        if (!builder.apply(entry)) {
            log("particles: '" + nameForLogs + "' is malformed: " + builder.error() +
                "; the effect stays empty");
            return std::nullopt;
        }
    }
    ParticleDefinition& def = builder.definition();
    // Waits for the loop to finish because the message below names textureFileName, which may
    // follow the image in the file. Empty image text counts as no image.
    if (!builder.imageText().empty()) {
        std::string error;
        auto image = unpackEmbeddedImage(builder.imageText(), error);
        if (image) {
            def.textureImageData = std::move(*image);
        } else {
            log("particles: '" + nameForLogs + "' has a broken embedded texture (" + error +
                "); using textureFileName '" + def.textureFileName + "'");
        }
    }
    // def is a reference into the builder, so a plain return would copy it, image bytes included.
    return std::move(def);
}

}  // namespace tiplow
