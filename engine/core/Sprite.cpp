// Sprites and sprite batches.
#include "engine/core/Sprite.h"

#include "engine/core/DrawContext.h"
#include "engine/core/Engine.h"

namespace tiplow {

// Turns a texture and a node's content rectangle into a quad for the draw context. File names go
// through the engine's texture cache; a sprite takes its content size from the texture it is
// given, and draw passes that size with the transform, tint and blend to makeQuad. A batch
// switches sprites to its own texture as they are added.
RefPtr<Sprite> Sprite::create(const std::string& fileName) {
    RefPtr<Texture> texture = Engine::get().textures().get(fileName);
    return makeRef<Sprite>(texture.get());
}

RefPtr<Sprite> Sprite::createWithTexture(Texture* texture) {
    // The temporary placeholder lives until the end of this statement, by which time the sprite
    // holds its own reference.
    return makeRef<Sprite>(texture ? texture : Texture::makePlaceholder("").get());
}

Sprite::Sprite(Texture* texture) {
    setAnchorPoint({0.5f, 0.5f});
    setTexture(texture);
}

std::string Sprite::imageName() const { return texture_ ? texture_->name() : ""; }

void Sprite::setTexture(Texture* texture) {
    // Null leaves the current texture and size in place.
    if (!texture) return;
    texture_ = texture;
    setContentSize(texture->size());
}

void Sprite::setTexture(const std::string& fileName) {
    setTexture(Engine::get().textures().get(fileName).get());
}

Quad Sprite::makeQuad(const Texture* texture, Size content, const AffineTransform& toWorld,
                      Color3B color, std::uint8_t opacity, bool flipX, BlendFunc blend) {
    Quad q;
    q.texture = texture;
    // Flipping swaps only the u coordinates, so the picture mirrors in place: the corner at x = 0
    // samples u = 1. Corners run bottom left, bottom right, top left, top right.
    const float u0 = flipX ? 1.0f : 0.0f, u1 = flipX ? 0.0f : 1.0f;
    // v = 0 is the image's top row, which sits at the top of the content (y = height).
    q.corners[0] = {toWorld.apply({0, 0}), u0, 1};
    q.corners[1] = {toWorld.apply({content.width, 0}), u1, 1};
    q.corners[2] = {toWorld.apply({0, content.height}), u0, 0};
    q.corners[3] = {toWorld.apply({content.width, content.height}), u1, 0};
    q.color = {color.r, color.g, color.b, opacity};
    q.blend = blend;
    return q;
}

void Sprite::draw(DrawContext& ctx, const AffineTransform& toWorld) {
    if (!texture_) return;
    ctx.submit(makeQuad(texture_.get(), getContentSize(), toWorld, getColor(), getOpacity(),
                        isFlipX(), blend_));
}

RefPtr<SpriteBatchNode> SpriteBatchNode::create(const std::string& fileName, std::size_t capacity) {
    RefPtr<Texture> texture = Engine::get().textures().get(fileName);
    return makeRef<SpriteBatchNode>(texture.get(), capacity);
}

SpriteBatchNode::SpriteBatchNode(Texture* texture, std::size_t capacity)
    : texture_(texture), capacity_(capacity) {}

std::string SpriteBatchNode::imageName() const { return texture_ ? texture_->name() : ""; }

// A sprite with another texture also takes the batch texture's size, through setTexture; children
// that are not sprites are added unchanged.
void SpriteBatchNode::addChild(Node* child, int z, int tag) {
    // Children draw with the batch's texture, so one batch is one texture switch.
    if (auto* sprite = dynamic_cast<Sprite*>(child); sprite && sprite->getTexture() != texture_.get())
        sprite->setTexture(texture_.get());
    Node::addChild(child, z, tag);
    // With the default of 29, the 30th child raises the figure to 58.
    if (getChildrenCount() > capacity_) capacity_ *= 2;
}

}  // namespace tiplow
