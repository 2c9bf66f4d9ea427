// Fuzz target: PNG files as the texture cache decodes them (a picture override or an image
// embedded in a particle definition), and the size the header announces.
#include <cstddef>
#include <cstdint>

#include <stb_image.h>

#include "engine/core/Texture.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tiplow::fuzz::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto texture = tiplow::Texture::decodePng("fuzz.png", data, size);
    if (!texture) return 0;
    TIPLOW_FUZZ_CHECK(texture->width() > 0 && texture->height() > 0);
    TIPLOW_FUZZ_CHECK(texture->pixels().size() ==
                      std::size_t(texture->width()) * std::size_t(texture->height()) * 4);
    // The header read alone must agree with the full decode.
    int w = 0, h = 0, channels = 0;
    TIPLOW_FUZZ_CHECK(stbi_info_from_memory(data, int(size), &w, &h, &channels) == 1);
    TIPLOW_FUZZ_CHECK(w == texture->width() && h == texture->height());
    return 0;
}
