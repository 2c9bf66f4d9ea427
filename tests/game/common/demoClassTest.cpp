// The host bridge: every call's class, method, signature and argument, and the host call-backs.
#include <climits>
#include <optional>
#include <thread>

#include "Classes/common/demoClass.h"
#include "tests/game/GameTest.h"
#include "engine/host/HostCalls.h"

namespace gametest {
namespace {

// The defaulted comparison covers all four members, so comparing two lists checks the order of the
// calls too, and a missing argument differs from an empty one.
struct Call {
    std::string classPath, method, signature;
    std::optional<std::string> argument;
    bool operator==(const Call&) const = default;
};

// Records each call and, like a host without the method, reports it skipped.
class RecordingHost : public tiplow::HostCalls {
public:
    explicit RecordingHost(std::vector<Call>& calls) : calls_(calls) {}
    bool callStatic(const std::string& c, const std::string& m, const std::string& s,
                    const std::optional<std::string>& a) override {
        calls_.push_back({c, m, s, a});
        return false;
    }

private:
    // A reference to the fixture's list, because the host itself is moved into the engine while
    // the test still has to read what was recorded.
    std::vector<Call>& calls_;
};

class demoClassTest : public GameTest {
protected:
    // The recording host goes in after the base set-up has run. The services are moved because
    // they own the host through a unique_ptr, which cannot be copied.
    void SetUp() override {
        GameTest::SetUp();
        tiplow::EngineServices services;
        services.host = std::make_unique<RecordingHost>(calls_);
        tiplow::Engine::get().install(std::move(services));
    }
    std::vector<Call> calls_;
};

constexpr const char* kActivity = "com/zorbel/tiplowspasalon/tiplowspasalon";
// JNI notation for a method that takes no arguments and returns an object of the class named in
// kActivity.
constexpr const char* kSelf = "()Lcom/zorbel/tiplowspasalon/tiplowspasalon;";

// Nine calls are expected to leave seven records, so two of them must not reach the host at all.
// The language code 4 must arrive as the text "4", and the full-screen ad goes to a different
// class from the others.
TEST_F(demoClassTest, CallsReachTheHostWithTheirPathsAndSignatures) {
    demoClass::VIZPromotion_ShowMoreButton();
    demoClass::VIZPromotion_HideMoreButton();
    demoClass::VIZPromotion_ShowHomeScreenPopup(true);
    demoClass::VIZPromotion_ShowHomeScreenPopup(false);
    demoClass::My_LanguageCodeIs(4);
    demoClass::getInstance();
    demoClass::ShowFullScreenAd();
    demoClass::Initialize_AdmobBanner();
    demoClass::LoadVIZPromotion();
    const std::vector<Call> expected = {
        {kActivity, "showMore", kSelf, std::nullopt},
        {kActivity, "hideMore", kSelf, std::nullopt},
        {kActivity, "mainScreenTrue", kSelf, std::nullopt},
        {kActivity, "mainScreenFalse", kSelf, std::nullopt},
        {kActivity, "call_multilang", "(Ljava/lang/String;)V", "4"},
        {kActivity, "getInstance", kSelf, std::nullopt},
        {demoClass::kEngineActivityClass, "showInterstitialAd", "()V", std::nullopt},
    };
    EXPECT_EQ(calls_, expected);
}

struct ParseCase {
    const char* text;
    int value;
};

// Control characters are shown escaped so a case name stays on one line.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"';
    for (const char* p = c.text; *p; ++p) {
        if (*p == '\t') *os << "\\t";
        else if (*p == '\n') *os << "\\n";
        else *os << *p;
    }
    *os << '"';
}

class ParseViewScale : public ::testing::TestWithParam<ParseCase> {};

// The text is added to the failure message because several cases share the same expected value.
TEST_P(ParseViewScale, ReadsLikeTheCLibraryButSaturates) {
    EXPECT_EQ(demoClass::parseViewScale(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Leading white space and one sign are accepted, then digits up to the first other character:
// "12abc" gives 12, while "- 5" and "+-5" give 0 because no digit follows the sign directly.
// 2147483648 is one past INT_MAX and is held there instead of wrapping to a negative number.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseViewScale,
    ::testing::Values(ParseCase{"85", 85}, ParseCase{"abc", 0}, ParseCase{"", 0},
                      ParseCase{"  \t\n 42", 42}, ParseCase{"+7", 7}, ParseCase{"-15", -15},
                      ParseCase{"12abc", 12}, ParseCase{"1 2", 1}, ParseCase{"- 5", 0},
                      ParseCase{"+-5", 0}, ParseCase{"007", 7}, ParseCase{"2147483647", INT_MAX},
                      ParseCase{"2147483648", INT_MAX}, ParseCase{"-2147483648", INT_MIN},
                      ParseCase{"-2147483649", INT_MIN},
                      ParseCase{"99999999999999999999999999999999999999999999", INT_MAX},
                      ParseCase{"-99999999999999999999999999999999999999999999", INT_MIN}));

// The space before 85 is skipped and the percent sign ends the number. Text without a number is
// not ignored: it sets the target to 0 and is logged as well.
TEST_F(demoClassTest, ScaleMyViewSetsTheTargetAndLogsIt) {
    demoClass::ScaleMyView(" 85%");
    EXPECT_TRUE(IsScaleWithAnimation);
    EXPECT_FLOAT_EQ(ScalePixels, 85.0f);
    EXPECT_EQ(count("log", {{"text", "85 View Scale"}}), 1u);
    demoClass::ScaleMyView("abc");
    EXPECT_FLOAT_EQ(ScalePixels, 0.0f);
    EXPECT_EQ(count("log", {{"text", "0 View Scale"}}), 1u);
}

// The callback owns its copy of the text, since it runs after the posting thread has ended.
// Joining first guarantees that the work is already queued, so the flag still being false shows
// that posting alone runs nothing.
TEST_F(demoClassTest, HostCallBacksPostedFromAnotherThreadRunOnTheNextFrame) {
    std::thread host([] {
        tiplow::Engine::get().mainThread().post([text = std::string("70")] { demoClass::ScaleMyView(text); });
    });
    host.join();
    EXPECT_FALSE(IsScaleWithAnimation);
    frames(1);
    EXPECT_TRUE(IsScaleWithAnimation);
    EXPECT_FLOAT_EQ(ScalePixels, 70.0f);
}

}  // namespace
}  // namespace gametest
