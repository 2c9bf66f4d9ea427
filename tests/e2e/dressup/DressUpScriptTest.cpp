// The wardrobe through tiplow-headless, from the title: the whole walk through the activities
// with the choices the globals carry, and bad touches.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/e2e/ScriptRun.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(TIPLOW_SOURCE_DIR) / "tests" / "e2e" / "dressup";
const fs::path kRunner = fs::path(TIPLOW_BINARY_DIR) / "tiplow-headless";

// The visible images of the k-th dump.
std::vector<std::string> shownImages(const e2e::ScriptRun& run, int k) {
    // is_string comes first because nodes without a picture are listed too, and converting a
    // non-string to std::string would throw. The lookup is on a const object, so each node must
    // have both keys.
    std::vector<std::string> images;
    for (const json& n : run.dump(k))
        if (n["image"].is_string() && n["visible"] == true) images.push_back(n["image"]);
    return images;
}

bool has(const std::vector<std::string>& images, const std::string& image) {
    return std::find(images.begin(), images.end(), image) != images.end();
}

TEST(DressUpScripts, TheWholeWalkKeepsEveryChoiceUntilTheTitle) {
    const e2e::ScriptRun run = e2e::runScript(kRunner, kScripts / "walk.script");
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> scenes;
    for (const json& e : run.find("scene")) scenes.push_back(e["name"]);
    EXPECT_EQ(scenes, (std::vector<std::string>{
                          "SplashScreen", "MainView", "LevelScreen", "MakeUpView", "HairSalon",
                          "DressUpView", "HairSalon", "MakeUpView", "LevelScreen", "MainView"}));
    const std::vector<json> g = run.find("globals");
    // Must stop the test on a mismatch, because the loop below indexes g up to 4.
    ASSERT_EQ(g.size(), 5u);
    struct Step {
        int whichView, hair, headBand, dress;
    };
    // One row per globals event, in the field order of Step. Hair 2 holds through four rows, the
    // head band and dress change in the third row and stay in the fourth, and the last row has all
    // three choices back at 0, -1 and 0.
    const Step steps[] = {{3, 2, -1, 0}, {4, 2, -1, 0}, {4, 2, 3, 4}, {3, 2, 3, 4}, {3, 0, -1, 0}};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(g[i]["whichView"], steps[i].whichView) << "step " << i;
        EXPECT_EQ(g[i]["flagHairNo"], steps[i].hair) << "step " << i;
        EXPECT_EQ(g[i]["flagHeadBandNo"], steps[i].headBand) << "step " << i;
        EXPECT_EQ(g[i]["flagWhichDress"], steps[i].dress) << "step " << i;
    }
    const auto wardrobe = shownImages(run, 0);
    // Image numbers don't follow the globals by one fixed offset: hair 2 goes with picture (3) and
    // dress 4 with picture (5), but head band 3 goes with picture (3).
    EXPECT_TRUE(has(wardrobe, "3hair_ (3).png"));
    EXPECT_TRUE(has(wardrobe, "3head_object_ (3).png"));
    EXPECT_TRUE(has(wardrobe, "3dress_(5).png"));
    // The second dump shows the same hair and head band under the make-up table's own file names,
    // so the choice is checked as drawn there and not just as a number.
    const auto makeUp = shownImages(run, 1);
    EXPECT_TRUE(has(makeUp, "hair_ (3).png"));
    EXPECT_TRUE(has(makeUp, "2head_object_ (3).png"));
}

TEST(DressUpScripts, BadTouchesNeverLeaveTwoPanelsOutOrAPanelHalfOpen) {
    const e2e::ScriptRun run = e2e::runScript(kRunner, kScripts / "bad_input.script");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.find("error").empty());
    const std::vector<json> g = run.find("globals");
    ASSERT_EQ(g.size(), 2u);
    EXPECT_EQ(g[1]["whichView"], 4) << "the back key leaves whichView alone";
    // After the storm every panel rests at its hidden or its shown point, and at most one is out.
    int out = 0;
    for (const json& n : run.find("node", {{"class", "ScrollView"}})) {
        const double x = n["x"].get<double>();
        // The two allowed x values are 276.054 for a panel that is out and 347.771 for a hidden
        // one. A panel stopped halfway, say at 300, is within 0.01 of neither and fails here.
        EXPECT_TRUE(std::abs(x - 276.054) < 0.01 || std::abs(x - 347.771) < 0.01) << x;
        out += std::abs(x - 276.054) < 0.01 ? 1 : 0;
    }
    // Zero is accepted as well, since the script may end with all panels hidden.
    EXPECT_LE(out, 1);
    // The last scene event tells where the player ended up, however many scenes came before it.
    EXPECT_EQ(run.find("scene").back()["name"], "LevelScreen");
}

}  // namespace
