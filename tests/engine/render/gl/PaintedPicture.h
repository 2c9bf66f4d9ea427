// A picture the software renderer painted, written as a PNG to the test's temporary folder and
// read back through a texture cache, as the pack's pictures are: a texture whose file gives its
// pixels back once they are let go. The file goes with the object.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/Texture.h"
#include "engine/render/software/SoftwareRenderer.h"

namespace tiplow::test {

class PaintedPicture {
public:
    PaintedPicture(const SoftwareRenderer& painter, const std::string& prefix)
        : path_(::testing::TempDir() + "/" + prefix + "-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".png") {
        if (!painter.writePng(path_)) return;
        cache_.setSearchPaths({::testing::TempDir()});
        texture_ = cache_.get(path_.substr(path_.rfind('/') + 1));
    }
    ~PaintedPicture() { std::remove(path_.c_str()); }
    PaintedPicture(const PaintedPicture&) = delete;
    PaintedPicture& operator=(const PaintedPicture&) = delete;

    // Whether the file was written and read back as a picture, not a placeholder.
    [[nodiscard]] bool ok() const { return texture_ && !texture_->isPlaceholder(); }
    [[nodiscard]] Texture* texture() const { return texture_.get(); }
    [[nodiscard]] const TextureCache& cache() const { return cache_; }

private:
    std::string path_;
    TextureCache cache_;
    RefPtr<Texture> texture_;
};

}  // namespace tiplow::test
