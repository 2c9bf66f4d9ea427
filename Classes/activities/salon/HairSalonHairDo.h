// The salon girl's hair as data: every strand's root on her hairline and the default hair-do.
#pragma once

#include <array>

namespace hairdo {

// Hair type codes a strand carries.
enum HairType : int { kStraight = 1, kCurl = 2, kSoftCurl = 3 };

struct Root {
    float x, y;  // design points
};

struct DefaultRow {
    float rotation;  // degrees, clockwise from straight up
    float length;    // y scale as a multiple of the full image height
    int type;        // HairType
};

constexpr int kFrontCount = 143;
constexpr int kBackCount = 73;
// Front strands past this one have no row: they keep the turn of the opening blower pass.
constexpr int kFrontDefaultCount = 139;

extern const std::array<Root, kFrontCount> kFrontRoots;
extern const std::array<Root, kBackCount> kBackRoots;
extern const std::array<DefaultRow, kFrontDefaultCount> kFrontDefaults;
extern const std::array<DefaultRow, kBackCount> kBackDefaults;

}  // namespace hairdo
