// Tests of the rules every settings backend shares: defaults, type changes, events, snapshot.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/EventSink.h"
#include "tests/engine/storage/SettingsTestSupport.h"
#include "engine/storage/null/NullSettings.h"

namespace tiplow {
namespace {

using nlohmann::json;

// Events stay in the order they were emitted, so a test can compare them with its expected list
// index by index.
struct RecordingSink : EventSink {
    void emit(json event) override { events.push_back(std::move(event)); }
    std::vector<json> events;
};

// Another key is stored first, so the missing key is looked up in a store that is not empty. Each
// getter then has to answer with the zero value of its own type.
TEST(NullSettings, MissingKeysReadDefaults) {
    NullSettings settings;
    settings.setInteger("other", 5);
    EXPECT_FALSE(settings.getBool("SpineIndex"));
    EXPECT_EQ(settings.getInteger("SpineIndex"), 0);
    EXPECT_EQ(settings.getFloat("SpineIndex"), 0.0f);
    EXPECT_EQ(settings.getString("SpineIndex"), "");
}

// One row of the table: a stored value and what each of the four getters must return for it. For
// example, a stored 2.9f reads as true, 2, 2.9f and "". The text is empty for every row that does
// not store text, because numbers and booleans are not formatted into strings.
struct CrossTypeCase {
    const char* name;
    // The type held here matters as much as the number, since `writeValue` picks the setter from
    // it: V(0LL) goes through `setInteger` and V("0"s) through `setString`.
    MemorySettings::Value stored;
    bool asBool;
    long long asInteger;
    float asFloat;
    // A std::string rather than a char pointer, so that the text "7", NUL, "1" keeps all three
    // bytes. In the table that literal is split in two because "\01" would be read as one octal
    // escape, a single byte of value 1.
    std::string asString;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CrossTypeCase& c, std::ostream* out) { *out << c.name; }

class CrossTypeRead : public testing::TestWithParam<CrossTypeCase> {};

// All four getters run on one stored value, so a row also shows that reading as one type does not
// disturb the later reads as another.
TEST_P(CrossTypeRead, ConvertsAsDocumented) {
    const CrossTypeCase& c = GetParam();
    NullSettings settings;
    // A different earlier type must be replaced, never mixed in.
    settings.setString("k", "123");
    // The "123" already under the key makes leftovers visible: in the EmptyText row, an integer
    // read that still saw it would give 123 where the table wants 0.
    testing_support::writeValue(settings, "k", c.stored);
    EXPECT_EQ(settings.getBool("k"), c.asBool);
    EXPECT_EQ(settings.getInteger("k"), c.asInteger);
    // NaN compares unequal to everything, itself included, so a plain comparison would fail even
    // when the getter returns the right thing.
    if (std::isnan(c.asFloat)) {
        EXPECT_TRUE(std::isnan(settings.getFloat("k")));
    } else {
        EXPECT_FLOAT_EQ(settings.getFloat("k"), c.asFloat);
    }
    EXPECT_EQ(settings.getString("k"), c.asString);
    // Two writes went to the same key, possibly with different types. A backend that kept one
    // entry per type would report 2 here.
    EXPECT_EQ(settings.snapshot().size(), 1u);
}

// Used twice in one row, as the stored value and as the expected float. The integer read of the
// same row must still be 0.
const float kNan = std::numeric_limits<float>::quiet_NaN();

using V = MemorySettings::Value;
using namespace std::string_literals;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Table, CrossTypeRead,
    testing::Values(
        //            name                          stored      bool   int        float    string
        CrossTypeCase{"BoolTrue",                   V(true),    true,  1,         1.0f,    ""},
        CrossTypeCase{"BoolFalse",                  V(false),   false, 0,         0.0f,    ""},
        CrossTypeCase{"IntZero",                    V(0LL),     false, 0,         0.0f,    ""},
        CrossTypeCase{"IntNegative",                V(-7LL),    true,  -7,        -7.0f,   ""},
        CrossTypeCase{"FloatTruncates",             V(2.9f),    true,  2,         2.9f,    ""},
        CrossTypeCase{"NegativeFloatTruncates",     V(-2.9f),   true,  -2,        -2.9f,   ""},
        CrossTypeCase{"SmallFloatIsTrue",           V(0.25f),   true,  0,         0.25f,   ""},
        CrossTypeCase{"HugeFloatSaturates",         V(1e30f),   true,  LLONG_MAX, 1e30f,   ""},
        CrossTypeCase{"HugeNegativeFloatSaturates", V(-1e30f),  true,  LLONG_MIN, -1e30f,  ""},
        CrossTypeCase{"NanReadsZero",               V(kNan),    true,  0,         kNan,    ""},
        CrossTypeCase{"IntegerText",                V("1000"s), true,  1000,      1000.0f, "1000"},
        CrossTypeCase{"DecimalText",                V("2.5"s),  true,  2,         2.5f,    "2.5"},
        CrossTypeCase{"ZeroText",                   V("0"s),    false, 0,         0.0f,    "0"},
        CrossTypeCase{"TrueText",                   V("true"s), true,  0,         0.0f,    "true"},
        CrossTypeCase{"WordText",                   V("abc"s),  false, 0,         0.0f,    "abc"},
        CrossTypeCase{"NumberWithTail",             V("12abc"s), false, 0,        0.0f,    "12abc"},
        CrossTypeCase{"LeadingSpace",               V(" 5"s),   false, 0,         0.0f,    " 5"},
        CrossTypeCase{"NulInsideNumber",            V("7\0" "1"s), false, 0,      0.0f,    "7\0" "1"s},
        CrossTypeCase{"EmptyText",                  V(""s),     false, 0,         0.0f,    ""}),
    [](const testing::TestParamInfo<CrossTypeCase>& info) { return std::string(info.param.name); });
// clang-format on

class NullSettingsEvents : public testing::Test {
protected:
    // The engine is given a plain pointer to a member of this fixture, so the sink has to be in
    // place before the test body writes anything.
    void SetUp() override { Engine::get().setEventSink(&sink_); }
    // Detaches the sink while `sink_` still exists. The fixture is destroyed right after this, and
    // a later write through the shared engine must not reach it.
    void TearDown() override { Engine::get().setEventSink(nullptr); }
    RecordingSink sink_;
};

TEST_F(NullSettingsEvents, EachWriteReportsKeyTypeAndValue) {
    NullSettings settings;
    settings.setInteger("SpineResetData", 1000);
    settings.setInteger("SpineResetData", 1000);  // an unchanged write is still a write
    settings.setBool("Ad_Gravity_Bottom", true);
    // The event must carry the double 0.3, as json numbers are compared exactly. Simply widening
    // 0.3f would give about 0.3000000119 and not match.
    settings.setFloat("AdScaleRatio", 0.3f);
    settings.setString("SpineDataFlag_ x", "caf\xC3\xA9");
    // The byte FF cannot occur in UTF-8, so the event's key shows U+FFFD (EF BF BD) in its place;
    // `dump()` would throw on the raw byte. The value is built with an explicit length of 3,
    // because otherwise the string would end at the NUL after "a".
    settings.setString("bad\xFF", std::string("a\0b", 3));
    const std::vector<json> expected = {
        {{"ev", "setting"}, {"key", "SpineResetData"}, {"type", "int"}, {"value", 1000}},
        {{"ev", "setting"}, {"key", "SpineResetData"}, {"type", "int"}, {"value", 1000}},
        {{"ev", "setting"}, {"key", "Ad_Gravity_Bottom"}, {"type", "bool"}, {"value", true}},
        {{"ev", "setting"}, {"key", "AdScaleRatio"}, {"type", "float"}, {"value", 0.3}},
        {{"ev", "setting"},
         {"key", "SpineDataFlag_ x"},
         {"type", "string"},
         {"value", "caf\xC3\xA9"}},
        {{"ev", "setting"},
         {"key", "bad\xEF\xBF\xBD"},
         {"type", "string"},
         {"value", std::string("a\0b", 3)}},
    };
    // Must be an ASSERT: with fewer events than expected, the loop below would index past the end
    // of the recorded list.
    ASSERT_EQ(sink_.events.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(sink_.events[i], expected[i]) << "event " << i;
        // The runner prints each event; a writer must accept it as it is.
        EXPECT_NO_THROW((void)sink_.events[i].dump());
    }
}

TEST(NullSettings, SnapshotHoldsEveryKeyWithItsCurrentValue) {
    NullSettings settings;
    settings.setInteger("SpineIndex", 1);
    settings.setFloat("Scale_Ratio", 1.0f);
    settings.setString("OpenFirstTime", "yes");
    // Replaces the text "yes" under the same key, so the snapshot must show only the boolean.
    settings.setBool("OpenFirstTime", false);
    settings.setFloat("f", 0.1f);
    // Each inner list is a pair that starts with a string, which makes nlohmann build an object
    // and not an array. As in the events, 0.1f has to come out as the double 0.1.
    const json expected = {
        {"SpineIndex", 1}, {"Scale_Ratio", 1.0}, {"OpenFirstTime", false}, {"f", 0.1}};
    EXPECT_EQ(settings.snapshot(), expected);
}

}  // namespace
}  // namespace tiplow
