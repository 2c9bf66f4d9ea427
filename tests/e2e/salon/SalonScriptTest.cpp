// Plays each salon script of this folder through tiplow-headless and checks what the player
// would see and hear, from the runner's JSON events.
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/ScriptRun.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

const fs::path kScripts = fs::path(TIPLOW_SOURCE_DIR) / "tests" / "e2e" / "salon";
const fs::path kRunner = fs::path(TIPLOW_BINARY_DIR) / "tiplow-headless";

using Played = e2e::ScriptRun;

Played play(const std::string& name) { return e2e::runScript(kRunner, kScripts / name); }

// A value that is not a number gives false, so a null or text field fails the expectation instead
// of throwing from get.
bool near(const json& value, double expected, double tolerance) {
    return value.is_number() && std::fabs(value.get<double>() - expected) <= tolerance;
}

// The node of a dump whose fields pass `match`.
const json* nodeWhere(const std::vector<json>& nodes, const std::function<bool(const json&)>& match) {
    // Returns the first match in dump order, or null. The pointer leads into the caller's vector,
    // so the tests keep each dump in a named variable for as long as they use the node.
    for (const json& n : nodes)
        if (match(n)) return &n;
    return nullptr;
}

// If several nodes share the image, the first one in the dump is returned.
const json* imageNode(const std::vector<json>& nodes, const std::string& image) {
    return nodeWhere(nodes, [&](const json& n) { return n["image"].is_string() && n["image"] == image; });
}

// Many strands share one picture, so a strand is identified by its position, within 0.01 on each
// axis. The underscore in "Hair_" keeps other pictures such as HairSalonHand.png out.
const json* strandAt(const std::vector<json>& nodes, double x, double y) {
    return nodeWhere(nodes, [&](const json& n) {
        return n["image"].is_string() && n["image"].get<std::string>().find("Hair_") != std::string::npos &&
               near(n["x"], x, 0.01) && near(n["y"], y, 0.01);
    });
}

// Names the effects in a stretch of the event list, in order. Adding " (loop)" to the name lets
// one list comparison check file, order and looping together.
std::vector<std::string> effects(const Played& run, std::size_t from, std::size_t to) {
    std::vector<std::string> files;
    for (const json& e : run.find("effect", json::object(), from, to))
        files.push_back(e["file"].get<std::string>() + (e["loop"].get<bool>() ? " (loop)" : ""));
    return files;
}

TEST(SalonScripts, OpensWithTheDefaultHairDo) {
    const Played run = play("start.script");
    ASSERT_EQ(run.status, 0);
    // Exactly one opening, so that the position sceneOpened gives for the salon is unambiguous.
    ASSERT_EQ(run.find("scene", {{"name", "HairSalon"}}).size(), 1u);
    EXPECT_FALSE(run.find("design_size", {{"w", 768}, {"h", 1024}}).empty());
    EXPECT_EQ(run.find("effect", json::object(), run.sceneOpened("HairSalon")).size(), 0u);  // a silent start
    const std::vector<json> nodes = run.dump(0);
    const json* layer = nodeWhere(nodes, [](const json& n) { return n["class"] == "HairSalon"; });
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(near((*layer)["sy"], 0.85, 1e-6));
    EXPECT_TRUE(near((*layer)["ay"], 1.0, 1e-6));

    // Two strands are checked in detail, picked by nearby positions: x is almost equal, but y is
    // 592.83 for one and 564.95 for the other, far beyond the 0.01 tolerance.
    const json* f0 = strandAt(nodes, 224.34, 592.83);
    ASSERT_NE(f0, nullptr);
    EXPECT_EQ((*f0)["image"], "Soft_Curl_Hair_1.png");
    EXPECT_TRUE(near((*f0)["rot"], -169.0179, 1e-3));
    EXPECT_TRUE(near((*f0)["sy"], 1.068975, 1e-5));
    EXPECT_EQ((*f0)["z"], 505);
    EXPECT_EQ((*f0)["tint"], json({236, 188, 147}));
    const json* f139 = strandAt(nodes, 224.31, 564.95);
    ASSERT_NE(f139, nullptr);
    EXPECT_TRUE(near((*f139)["rot"], 187.631, 1e-3));
    EXPECT_TRUE(near((*f139)["sy"], 1.0, 1e-6));

    // Counts by the end of the file name, so all strands of the opening hair-do must use a picture
    // numbered 1.
    std::size_t strands = 0;
    for (const json& n : nodes)
        if (n["image"].is_string() && n["image"].get<std::string>().find("Hair_1.png") != std::string::npos) ++strands;
    EXPECT_EQ(strands, 216u);
    const json* menu = nodeWhere(nodes, [](const json& n) { return n["class"] == "BMSMenu"; });
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ((*menu)["z"], 2000);
    const json* shampoo = imageNode(nodes, "Panel_ShampooBottle.png");
    ASSERT_NE(shampoo, nullptr);
    // A running action shows that the shampoo bottle is the tool in play from the start. The page
    // tests below use the same sign.
    EXPECT_GT((*shampoo)["actions"].get<int>(), 0);
    EXPECT_EQ((*imageNode(nodes, "Prev_Button.png"))["visible"], false);
    EXPECT_EQ((*imageNode(nodes, "HairSalonHand.png"))["actions"], 1);
}

TEST(SalonScripts, ShampooFoamsThenTheTowelsFirstDragIsSilent) {
    const Played run = play("shampoo_and_towel.script");
    ASSERT_EQ(run.status, 0);
    // Drag boundaries: each drag ends with the logged release point.
    std::vector<std::size_t> releases;
    // Walks the events by index rather than with find, because the positions themselves are needed
    // as limits for the stretches below.
    for (std::size_t i = 0; i < run.events.size(); ++i)
        if (run.events[i].value("ev", "") == "log" &&
            run.events[i]["text"].get<std::string>().rfind("ccp(", 0) == 0)
            releases.push_back(i);
    // The next checks index releases up to 3, so any other count has to end the test here.
    ASSERT_EQ(releases.size(), 4u);  // shampoo drag, towel tap, two towel drags
    // From the opening of the salon to the first release: the spoken line comes once, then the
    // rubbing sound loops.
    EXPECT_EQ(effects(run, run.sceneOpened("HairSalon"), releases[0]),
              (std::vector<std::string>{"SHAMPOO TIME .mp3", "shampoo rub.mp3 (loop)"}));
    // The loop must be stopped after the shampoo is let go and before the towel tap ends,
    // otherwise the rubbing would play on.
    EXPECT_FALSE(run.find("effects_stop_all", json::object(), releases[0], releases[1]).empty());
    // The release log comes before the choice, so the tap sound falls in the next stretch.
    EXPECT_EQ(effects(run, releases[1], releases[2]), std::vector<std::string>{"tap button.mp3"});
    EXPECT_EQ(effects(run, releases[2], releases[3]),
              (std::vector<std::string>{"WIPE IT PROPERLY .mp3", "towel.mp3 (loop)"}));

    // Counts the nodes below the bubble batch by path prefix. The added slash keeps out the batch
    // itself and siblings whose path merely begins alike: "0/1/" matches "0/1/4" but not "0/12".
    // Without a batch the count is 0.
    auto bubbles = [](const std::vector<json>& nodes) {
        const json* batch = imageNode(nodes, "ShampooBubble.png");
        if (!batch || (*batch)["class"] != "SpriteBatchNode") return std::size_t(0);
        std::string inside = (*batch)["path"].get<std::string>();
        inside.push_back('/');
        std::size_t n = 0;
        for (const json& node : nodes) n += node["path"].get<std::string>().rfind(inside, 0) == 0;
        return n;
    };
    const std::vector<json> foamed = run.dump(0), wiped = run.dump(1);
    EXPECT_GT(bubbles(foamed), 0u);
    EXPECT_TRUE(nodeWhere(foamed, [](const json& n) { return n["tag"] == 5000; }));
    // Asks only for fewer bubbles than before, not for none, as the towel drags need not cover all
    // of the hair.
    EXPECT_LT(bubbles(wiped), bubbles(foamed));
    EXPECT_EQ((*imageNode(wiped, "ShampooHand.png"))["x"], 645564);
}

TEST(SalonScripts, PagesWalkToTheBottlesAndBack) {
    const Played run = play("pages.script");
    ASSERT_EQ(run.status, 0);
    // Each tap that counts as a button press makes this sound once, so the exact number shows that
    // none was lost or doubled.
    EXPECT_EQ(run.find("effect", {{"file", "tap button.mp3"}}).size(), 10u);
    const std::vector<json> last = run.dump(0);
    EXPECT_EQ((*imageNode(last, "Next_Button.png"))["visible"], false);
    EXPECT_EQ((*imageNode(last, "Prev_Button.png"))["visible"], true);
    // Bottle 7 is chosen: its two parts wobble; the shampoo is put away.
    std::size_t wobbling = 0;
    // All bottle parts share this file name prefix, so running actions are what sets the chosen
    // bottle apart. Its x of 93 then confirms which bottle it is.
    for (const json& n : last)
        if (n["image"].is_string() && n["image"].get<std::string>().rfind("Color_Bottle_Part", 0) == 0 &&
            n["actions"].get<int>() > 0) {
            EXPECT_TRUE(near(n["x"], 93, 1e-3));
            ++wobbling;
        }
    // Two parts in all, so a second bottle wobbling at the same time would fail.
    EXPECT_EQ(wobbling, 2u);
    EXPECT_EQ((*imageNode(last, "Panel_ShampooBottle.png"))["visible"], false);

    // The second dump is taken back on the first page: the arrows have swapped visibility, and the
    // shampoo is shown moving again.
    const std::vector<json> first = run.dump(1);
    EXPECT_EQ((*imageNode(first, "Next_Button.png"))["visible"], true);
    EXPECT_EQ((*imageNode(first, "Prev_Button.png"))["visible"], false);
    EXPECT_GT((*imageNode(first, "Panel_ShampooBottle.png"))["actions"].get<int>(), 0);
}

TEST(SalonScripts, DragEndingOnNextIsARelease) {
    const Played run = play("drag_to_next.script");
    ASSERT_EQ(run.status, 0);
    // No tap sound means that the button did not take the touch, although the finger was lifted
    // over it.
    EXPECT_TRUE(run.find("effect", {{"file", "tap button.mp3"}}).empty());
    EXPECT_FALSE(run.find("effects_stop_all").empty());
    const std::vector<json> nodes = run.dump(0);
    // A hidden Prev button marks the first page, so the page did not turn.
    EXPECT_EQ((*imageNode(nodes, "Prev_Button.png"))["visible"], false);
    EXPECT_EQ((*imageNode(nodes, "Panel_ShampooBottle.png"))["visible"], true);
}

TEST(SalonScripts, BackgroundCancelsTheDryerLikeALift) {
    const Played run = play("dryer_background.script");
    ASSERT_EQ(run.status, 0);
    const std::vector<json> loops = run.find("effect", {{"file", "blower.mp3"}, {"loop", true}});
    // Must be an ASSERT, since loops[0] is used below.
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(run.find("effect", {{"file", "WOW HAIR DRYER .mp3"}}).size(), 1u);
    // find returns the events without their positions, so the index is recovered by comparing
    // whole events.
    std::size_t loopAt = 0;
    for (std::size_t i = 0; i < run.events.size(); ++i)
        if (run.events[i] == loops[0]) loopAt = i;
    // Searching from the loop's own position means that a stop sent before the dryer started
    // doesn't count.
    EXPECT_FALSE(run.find("effects_stop_all", json::object(), loopAt).empty());
    // Counts strands that still have a running action. None may be left once the dryer is
    // cancelled, just as after lifting the finger.
    std::size_t fluttering = 0;
    for (const json& n : run.dump(0))
        if (n["image"].is_string() && n["image"].get<std::string>().find("Hair_") != std::string::npos &&
            n["actions"].get<int>() > 0)
            ++fluttering;
    EXPECT_EQ(fluttering, 0u);
}

TEST(SalonScripts, BadInputLeavesNoLoopAndTheBackKeyStillWorks) {
    const Played run = play("bad_input.script");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(run.find("error").empty());
    const std::vector<json> loops = run.find("effect", {{"loop", true}});
    // A loop may be missing altogether, but bad touches must not start a second one.
    EXPECT_LE(loops.size(), 1u);
    // The chooser opens once on the way to the salon and once more when the back key leaves it.
    EXPECT_EQ(run.find("scene", {{"name", "LevelScreen"}}).size(), 2u);
    // The salon runs at a design size of 768x1024, while this looks for 320x480 among the events
    // of the run.
    EXPECT_FALSE(run.find("design_size", {{"w", 320}, {"h", 480}}).empty());
    EXPECT_EQ(run.find("effect", {{"file", "Other button.mp3"}}).size() >= 1, true);
}

}  // namespace
