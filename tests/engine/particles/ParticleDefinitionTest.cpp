// Reading particle definitions from plist text and files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/particles/ParticleDefinition.h"
#include "tests/engine/particles/LogCapture.h"

namespace tiplow {
namespace {

using Def = ParticleDefinition;

std::string plist(const std::string& dictBody) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n" +
           dictBody + "</dict>\n</plist>\n";
}

// The value is text rather than a float so that the same helper can write entries such as "12deg",
// "nan" or an empty number for the malformed cases.
std::string real(const std::string& key, const std::string& value) {
    return "<key>" + key + "</key><real>" + value + "</real>\n";
}

// Parses a dict body that is expected to be valid, and fails the running test if the parser gives
// nothing or logs a line. The checks are EXPECTs, so the caller still gets a definition to look
// at.
Def parseOk(const std::string& body) {
    // The capture has to exist before the parse call to receive its lines. Its destructor puts the
    // previous sink back when this helper returns, so code that runs later logs as before.
    test::LogCapture log;
    auto def = Def::parse(plist(body), "test.plist");
    EXPECT_TRUE(def.has_value());
    // GoogleTest evaluates the streamed message only when the check fails, that is when there is
    // at least one line, so front() is not called on an empty vector.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    // A failed parse yields a default definition instead of dereferencing an empty optional. The
    // checks that follow may then fail too, but the test goes on.
    return def.value_or(Def{});
}

// Each numeric key lands in its own field (a swapped pair in the key table shows up here).
struct KeyCase {
    const char* key;
    // Returns float for integer fields too, so that one comparison serves the whole table. The
    // values used are small enough for a float to hold exactly.
    std::function<float(const Def&)> field;
};

// The table fills one body with a value per key, parses it once and reads each field back. A new
// numeric key needs a row here, otherwise a mix-up with a neighbouring key would go unnoticed by
// this test.
TEST(ParticleDefinition, EveryNumericKeyReachesItsField) {
    const KeyCase cases[] = {
        {"duration", [](const Def& d) { return d.duration; }},
        {"particleLifespan", [](const Def& d) { return d.particleLifespan; }},
        {"particleLifespanVariance", [](const Def& d) { return d.particleLifespanVariance; }},
        {"angle", [](const Def& d) { return d.angle; }},
        {"angleVariance", [](const Def& d) { return d.angleVariance; }},
        {"sourcePositionVariancex", [](const Def& d) { return d.sourcePositionVarianceX; }},
        {"sourcePositionVariancey", [](const Def& d) { return d.sourcePositionVarianceY; }},
        {"speed", [](const Def& d) { return d.speed; }},
        {"speedVariance", [](const Def& d) { return d.speedVariance; }},
        {"gravityx", [](const Def& d) { return d.gravityX; }},
        {"gravityy", [](const Def& d) { return d.gravityY; }},
        {"radialAcceleration", [](const Def& d) { return d.radialAcceleration; }},
        {"radialAccelVariance", [](const Def& d) { return d.radialAccelVariance; }},
        {"tangentialAcceleration", [](const Def& d) { return d.tangentialAcceleration; }},
        {"tangentialAccelVariance", [](const Def& d) { return d.tangentialAccelVariance; }},
        {"maxRadius", [](const Def& d) { return d.maxRadius; }},
        {"maxRadiusVariance", [](const Def& d) { return d.maxRadiusVariance; }},
        {"minRadius", [](const Def& d) { return d.minRadius; }},
        {"minRadiusVariance", [](const Def& d) { return d.minRadiusVariance; }},
        {"rotatePerSecond", [](const Def& d) { return d.rotatePerSecond; }},
        {"rotatePerSecondVariance", [](const Def& d) { return d.rotatePerSecondVariance; }},
        {"startParticleSize", [](const Def& d) { return d.startParticleSize; }},
        {"startParticleSizeVariance", [](const Def& d) { return d.startParticleSizeVariance; }},
        {"finishParticleSize", [](const Def& d) { return d.finishParticleSize; }},
        {"finishParticleSizeVariance", [](const Def& d) { return d.finishParticleSizeVariance; }},
        {"rotationStart", [](const Def& d) { return d.rotationStart; }},
        {"rotationStartVariance", [](const Def& d) { return d.rotationStartVariance; }},
        {"rotationEnd", [](const Def& d) { return d.rotationEnd; }},
        {"rotationEndVariance", [](const Def& d) { return d.rotationEndVariance; }},
        {"startColorRed", [](const Def& d) { return d.startColor.r; }},
        {"startColorGreen", [](const Def& d) { return d.startColor.g; }},
        {"startColorBlue", [](const Def& d) { return d.startColor.b; }},
        {"startColorAlpha", [](const Def& d) { return d.startColor.a; }},
        {"startColorVarianceRed", [](const Def& d) { return d.startColorVariance.r; }},
        {"startColorVarianceGreen", [](const Def& d) { return d.startColorVariance.g; }},
        {"startColorVarianceBlue", [](const Def& d) { return d.startColorVariance.b; }},
        {"startColorVarianceAlpha", [](const Def& d) { return d.startColorVariance.a; }},
        {"finishColorRed", [](const Def& d) { return d.finishColor.r; }},
        {"finishColorGreen", [](const Def& d) { return d.finishColor.g; }},
        {"finishColorBlue", [](const Def& d) { return d.finishColor.b; }},
        {"finishColorAlpha", [](const Def& d) { return d.finishColor.a; }},
        {"finishColorVarianceRed", [](const Def& d) { return d.finishColorVariance.r; }},
        {"finishColorVarianceGreen", [](const Def& d) { return d.finishColorVariance.g; }},
        {"finishColorVarianceBlue", [](const Def& d) { return d.finishColorVariance.b; }},
        {"finishColorVarianceAlpha", [](const Def& d) { return d.finishColorVariance.a; }},
        {"maxParticles", [](const Def& d) { return float(d.maxParticles); }},
        {"blendFuncSource", [](const Def& d) { return float(d.blendFunc.src); }},
        {"blendFuncDestination", [](const Def& d) { return float(d.blendFunc.dst); }},
    };
    // Give every key a distinct value, then check each field holds its own key's value.
    std::string body;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Row 0 (duration) gets 2, row 1 (particleLifespan) gets 3 and so on. Starting at 2 avoids
        // 0 and 1, which are defaults of fields such as maxParticles and the start colour's alpha,
        // so an ignored key cannot pass by accident.
        body += real(cases[i].key, std::to_string(i + 2));
    }
    // Colours take part with values far above 1 (startColorRed is row 29 and gets 31), so the
    // reader has to store them as written. Clamping to 0..1 is checked on the emitted particle in
    // the emitter's tests.
    const Def def = parseOk(body);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_FLOAT_EQ(cases[i].field(def), float(i + 2)) << cases[i].key;
    }
}

// Small whole definitions, one per emitter style the game's effects use.
struct DefinitionCase {
    const char* name;
    // Only the inside of the dict; parseOk adds the surrounding plist.
    std::string body;
    std::function<void(const Def&)> check;
};

// Each body goes through parseOk, so a row also asserts that the text is read without a log line.
// The rows mix <integer>, <real> and <string> for numeric keys, because the reader accepts a
// number in any of these forms.
TEST(ParticleDefinition, ReadsTypicalDefinitions) {
    const DefinitionCase cases[] = {
        {"gravity burst",
         "<key>configName</key><string>sparkle</string>"
         "<key>maxParticles</key><integer>40</integer>" +
             real("duration", "0.25") + real("particleLifespan", "0.8") +
             "<key>emitterType</key><integer>0</integer>" + real("gravityy", "-120.5") +
             "<key>blendFuncSource</key><integer>770</integer>"
             "<key>blendFuncDestination</key><integer>1</integer>"
             "<key>positionType</key><integer>2</integer>"
             "<key>textureFileName</key><string>spark.png</string>",
         [](const Def& d) {
             EXPECT_EQ(d.configName, "sparkle");
             EXPECT_EQ(d.maxParticles, 40);
             EXPECT_FLOAT_EQ(d.duration, 0.25f);
             EXPECT_EQ(d.emitterType, ParticleEmitterMode::Gravity);
             EXPECT_FLOAT_EQ(d.gravityY, -120.5f);
             // The pair 770 and 1 in the body has to compare equal to the engine's own additive
             // preset.
             EXPECT_EQ(d.blendFunc, BlendFunc::additive());
             EXPECT_EQ(d.positionType, ParticlePositionType::Grouped);
             EXPECT_EQ(d.textureFileName, "spark.png");
             // No emissionRate is given, so the rate is derived: 40 / 0.8 = 50 particles per
             // second.
             EXPECT_FLOAT_EQ(d.effectiveEmissionRate(), 50.0f);  // maxParticles / lifespan
         }},
        {"radial swirl",
         "<key>emitterType</key><real>1</real>" + real("maxRadius", "80") + real("minRadius", "5") +
             real("rotatePerSecond", "-90") + "<key>positionType</key><integer>1</integer>",
         [](const Def& d) {
             // The type is written as <real>1</real> here, so enum keys must accept a real as well
             // as an integer.
             EXPECT_EQ(d.emitterType, ParticleEmitterMode::Radius);
             EXPECT_FLOAT_EQ(d.maxRadius, 80.0f);
             EXPECT_FLOAT_EQ(d.minRadius, 5.0f);
             EXPECT_FLOAT_EQ(d.rotatePerSecond, -90.0f);
             EXPECT_EQ(d.positionType, ParticlePositionType::Relative);
         }},
        {"finish size -1 keeps the start size",
         real("startParticleSize", "32") + real("finishParticleSize", "-1"),
         [](const Def& d) { EXPECT_EQ(d.finishParticleSize, Def::kSameAsStartSize); }},
        {"explicit emission rate wins over maxParticles / lifespan",
         "<key>maxParticles</key><integer>100</integer>" + real("particleLifespan", "2") +
             real("emissionRate", "7.5"),
         [](const Def& d) { EXPECT_FLOAT_EQ(d.effectiveEmissionRate(), 7.5f); }},
        {"flags as booleans or integers, numbers as strings",
         "<key>rotationIsDir</key><true/><key>yCoordFlipped</key><integer>-1</integer>"
         "<key>maxParticles</key><string> 12 </string>",
         [](const Def& d) {
             EXPECT_TRUE(d.rotationIsDir);
             EXPECT_EQ(d.yCoordFlipped, -1);
             // The body holds " 12 " with a blank on each side, which has to be ignored, while
             // other trailing text such as "12deg" is rejected in the malformed cases.
             EXPECT_EQ(d.maxParticles, 12);
         }},
        {"unknown keys and nested values are skipped",
         "<key>particleDesignerVersion</key><dict><key>a</key><real>1</real></dict>"
         "<key>someList</key><array><real>1</real></array><key>maxParticles</key><integer>3</"
         "integer>",
         [](const Def& d) { EXPECT_EQ(d.maxParticles, 3); }},
        {"missing keys keep the defaults", "",
         [](const Def& d) {
             EXPECT_EQ(d.maxParticles, 0);
             EXPECT_EQ(d.duration, Def::kForever);
             // The rate is optional so that "not given" can be told apart from a given number;
             // only when it is absent does effectiveEmissionRate() fall back to maxParticles /
             // lifespan.
             EXPECT_FALSE(d.emissionRate.has_value());
             EXPECT_EQ(d.effectiveEmissionRate(), 0.0f);  // no lifespan: nothing to emit
             EXPECT_EQ(d.emitterType, ParticleEmitterMode::Gravity);
             EXPECT_EQ(d.positionType, ParticlePositionType::Free);
             EXPECT_EQ(d.finishParticleSize, Def::kSameAsStartSize);
             EXPECT_EQ(d.startColor.a, 1.0f);
             EXPECT_EQ(d.startColorVariance.a, 0.0f);
             EXPECT_EQ(d.blendFunc, BlendFunc::alpha());
             EXPECT_EQ(d.yCoordFlipped, 1);
             EXPECT_FALSE(d.rotationIsDir);
             EXPECT_TRUE(d.textureFileName.empty());
             EXPECT_TRUE(d.textureImageData.empty());
         }},
    };
    for (const DefinitionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary capture inside parseOk is gone by the time check runs. The trace above
        // covers both calls, so a failure in either one names the case.
        c.check(parseOk(c.body));
    }
}

// Broken input never crashes: nullopt and exactly one log line naming the file.
struct MalformedCase {
    const char* name;
    // The whole text rather than a dict body, since some cases break the header, the root element
    // or the closing tags.
    std::string text;
};

TEST(ParticleDefinition, MalformedTextGivesNothingAndOneLogLine) {
    // A valid document to cut in half, so that truncation is the only thing wrong with that case.
    const std::string good = plist("<key>maxParticles</key><integer>10</integer>");
    std::string big;  // enough nodes to outgrow the parser's built-in pool before it fails
    for (int i = 0; i < 3000; ++i) big += real("angle", std::to_string(i));
    // The closing "</dict>" and "</plist>" lines take 17 characters, so dropping the last 20 also
    // cuts into the final entry and leaves the text ending in "</rea". The parser meets the error
    // only after thousands of nodes.
    big = plist(big);
    // Some rows guard a specific limit: 2000000000 still fits a 32-bit int, so it must fail a
    // range check and not the number conversion, while 1e60 exceeds the largest float, about
    // 3.4e38. The NUL row passes its length of 29 explicitly, because a string built from the bare
    // literal would end at the NUL after 13 characters.
    const MalformedCase cases[] = {
        {"empty file", ""},
        {"white space only", "  \n "},
        {"not XML", "maxParticles = 10"},
        {"truncated", good.substr(0, good.size() / 2)},
        {"truncated after many entries", big.substr(0, big.size() - 20)},
        {"mismatched closing tag", plist("<key>angle</key><real>1</integer>")},
        {"root is not a plist", "<dict><key>angle</key><real>1</real></dict>"},
        {"plist without a dict", "<plist><array/></plist>"},
        {"key without a value", plist("<key>angle</key>")},
        {"two keys in a row", plist("<key>angle</key><key>speed</key><real>1</real>")},
        {"value without a key", plist("<real>1</real>")},
        {"stray text in the dict", plist("oops<key>angle</key><real>1</real>")},
        {"text where a number belongs", plist("<key>maxParticles</key><string>lots</string>")},
        {"number with trailing junk", plist(real("angle", "12deg"))},
        {"empty number", plist(real("angle", ""))},
        {"not finite", plist(real("speed", "nan"))},
        {"too big for a float", plist(real("speed", "1e60"))},
        {"dictionary where a number belongs", plist("<key>speed</key><dict/>")},
        {"number where a name belongs", plist("<key>textureFileName</key><real>3</real>")},
        {"unknown emitter type", plist("<key>emitterType</key><integer>7</integer>")},
        {"unknown position type", plist("<key>positionType</key><integer>3</integer>")},
        {"negative maxParticles", plist("<key>maxParticles</key><integer>-5</integer>")},
        {"absurd maxParticles", plist("<key>maxParticles</key><integer>2000000000</integer>")},
        {"negative emission rate", plist(real("emissionRate", "-3"))},
        {"embedded NUL", std::string("<plist><dict>\0</dict></plist>", 29)},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh capture for each case, so the count below covers this parse alone.
        test::LogCapture log;
        EXPECT_FALSE(Def::parse(c.text, "broken.plist").has_value());
        // ASSERT rather than EXPECT, because the next check indexes the first line and would read
        // past the end if nothing had been logged.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("broken.plist"), std::string::npos) << log.lines()[0];
    }
}

TEST(ParticleDefinition, TruncatedFileNamesTheLineOfTheError) {
    test::LogCapture log;
    EXPECT_FALSE(Def::parse("<plist>\n<dict>\n<key>angle</key>\n<real>1", "cut.plist"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("line 4"), std::string::npos) << log.lines()[0];
}

// Gives each test a folder of its own on disk, made before the test body and removed after it,
// even when an ASSERT ends the body early.
class ParticleDefinitionFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder name, so tests of this fixture do not see each
        // other's files.
        folder_ = std::filesystem::path(::testing::TempDir()) /
                  ("particles-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string write(const std::string& name, const std::string& text) {
        const std::filesystem::path path = folder_ / name;
        // Binary mode keeps line ends as given. The stream is a temporary that is closed at the
        // end of this statement, so the content is on disk before the caller loads the path. Empty
        // text still creates a file, of zero length.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(ParticleDefinitionFile, LoadsAndResolvesTheTextureBesideIt) {
    const std::string path =
        write("burst.plist", plist("<key>textureFileName</key><string>spark.png</string>"));
    test::LogCapture log;
    const auto def = Def::load(path);
    ASSERT_TRUE(def.has_value());
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(def->sourcePath, path);
    // The plist names only "spark.png"; the folder comes from sourcePath, so load() has to record
    // the path it was given. The texture file itself is not created, as only the path is computed.
    EXPECT_EQ(def->texturePath(), (folder_ / "spark.png").string());
}

TEST_F(ParticleDefinitionFile, TexturePathOfABareNameOrAbsoluteName) {
    Def def;
    def.textureFileName = "spark.png";
    def.sourcePath = "burst.plist";
    // A source path without a folder must add nothing in front, not even a separator.
    EXPECT_EQ(def.texturePath(), "spark.png");
    def.textureFileName = "/art/spark.png";
    def.sourcePath = "fx/burst.plist";
    // An absolute texture name wins over the plist's folder, so "fx" does not appear in the
    // result.
    EXPECT_EQ(def.texturePath(), "/art/spark.png");
}

TEST_F(ParticleDefinitionFile, MissingOrEmptyFileGivesNothingAndOneLogLine) {
    // A path that does not exist, a file of zero bytes and a folder. The folder is a case of its
    // own because some systems let a folder be opened and fail only on reading.
    const std::string paths[] = {(folder_ / "nowhere.plist").string(), write("empty.plist", ""),
                                 folder_.string()};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        test::LogCapture log;
        EXPECT_FALSE(Def::load(path).has_value());
        EXPECT_EQ(log.lines().size(), 1u);
    }
}

}  // namespace
}  // namespace tiplow
