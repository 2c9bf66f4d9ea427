// Sprites (a textured quad) and sprite batches (sprites sharing one texture).
#pragma once

#include <string>

#include "engine/core/Node.h"
#include "engine/core/Texture.h"
#include "engine/render/Renderer.h"

namespace tiplow {

class Sprite : public Node {
public:
    // Never null: a missing image yields the placeholder texture (and one log line).
    static RefPtr<Sprite> create(const std::string& fileName);
    static RefPtr<Sprite> createWithTexture(Texture* texture);
    explicit Sprite(Texture* texture);

    [[nodiscard]] const char* className() const override { return "Sprite"; }
    [[nodiscard]] std::string imageName() const override;

    // Swapping the texture takes the new image's size.
    void setTexture(Texture* texture);
    void setTexture(const std::string& fileName);
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }

    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    [[nodiscard]] BlendFunc getBlendFunc() const { return blend_; }

    void draw(DrawContext& ctx, const AffineTransform& toWorld) override;

    // The quad of a texture over the content rectangle, tinted and faded, for any node that
    // draws an image (menu items reuse it).
    static Quad makeQuad(const Texture* texture, Size content, const AffineTransform& toWorld,
                         Color3B color, std::uint8_t opacity, bool flipX, BlendFunc blend);

private:
    RefPtr<Texture> texture_;
    BlendFunc blend_;
};

// A node whose sprite children all use its texture; it draws at its own z-order.
class SpriteBatchNode : public Node {
public:
    static constexpr std::size_t kDefaultCapacity = 29;

    // The capacity is only an initial size; the batch grows past it.
    static RefPtr<SpriteBatchNode> create(const std::string& fileName,
                                          std::size_t capacity = kDefaultCapacity);
    SpriteBatchNode(Texture* texture, std::size_t capacity);

    [[nodiscard]] const char* className() const override { return "SpriteBatchNode"; }
    [[nodiscard]] std::string imageName() const override;
    [[nodiscard]] Texture* getTexture() const { return texture_.get(); }
    [[nodiscard]] std::size_t getCapacity() const { return capacity_; }

    using Node::addChild;
    void addChild(Node* child, int z, int tag) override;

private:
    RefPtr<Texture> texture_;
    std::size_t capacity_;
};

}  // namespace tiplow
