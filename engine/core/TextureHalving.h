// Box-filtered halves of images, for art drawn far below its size.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Texture.h"

namespace tiplow {

// A side of a halved image: half, rounded up (the last texel of an odd side stands for the
// image's last texel alone, as sampling clamped to the edge sees it).
[[nodiscard]] constexpr int halvedSide(int side) { return side > 1 ? (side + 1) / 2 : 1; }

// Where the texels of the halved image lie that are not certainly transparent, for an image whose
// texels outside `box` are: the box halved outward and a texel wider all round (inside the halved
// image), so that what shows in the halved image keeps a transparent texel of margin, as linear
// filtering at the box's edge needs. An image kept whole stays whole; an empty box stays empty.
[[nodiscard]] TexelRect halvedBox(const TexelRect& box, int width, int height);

// The texels of `outBox` of the halved image of a width x height image whose texels of `box` are
// `texels` (box.w x box.h, straight alpha, top row first; transparent outside the box). Each is the
// average of the two by two texels it stands for, taken premultiplied (so a transparent texel's
// colour never bleeds in), and given back with straight alpha, rounded so that premultiplying it
// again gives that average exactly.
[[nodiscard]] std::vector<std::uint8_t> halveTexels(const std::uint8_t* texels, int width, int height,
                                                   const TexelRect& box, const TexelRect& outBox);

}  // namespace tiplow
