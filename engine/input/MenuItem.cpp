// Menu items and image menu items.
#include "engine/core/DrawContext.h"
#include "engine/core/Engine.h"
#include "engine/core/Sprite.h"
#include "engine/input/Menu.h"

namespace tiplow {

// Runs an item's call-back on activation and draws image items in their normal or pressed look.
// The menu flips an item's selected flag as the finger comes and goes; shown() turns that flag
// into a texture, which both the reported name and the drawing use.
RefPtr<MenuItem> MenuItem::create(Callback callback) { return makeRef<MenuItem>(std::move(callback)); }

MenuItem::MenuItem(Callback callback) : callback_(std::move(callback)) {
    // Positions name the item's centre, as the menu's vertical alignment expects.
    setAnchorPoint({0.5f, 0.5f});
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The call-back may remove the item or replace its call-back while it runs.
    RefPtr<MenuItem> keepAlive(this);
    // A copy is run, so replacing callback_ meanwhile cannot destroy the function being executed.
    Callback callback = callback_;
    callback(this);
}

RefPtr<MenuItemImage> MenuItemImage::create(const std::string& normalImage,
                                            const std::string& selectedImage,
                                            std::function<void(MenuItem*)> callback) {
    TextureCache& textures = Engine::get().textures();
    RefPtr<Texture> normal = textures.get(normalImage);
    RefPtr<Texture> selected = selectedImage.empty() ? normal : textures.get(selectedImage);
    return makeRef<MenuItemImage>(normal.get(), selected.get(), std::move(callback));
}

MenuItemImage::MenuItemImage(Texture* normal, Texture* selected, Callback callback)
    : MenuItem(std::move(callback)) {
    setNormalImage(normal);
    setSelectedImage(selected);
}

void MenuItemImage::setNormalImage(Texture* texture) {
    // Null keeps the previous image and size, whereas a null selected image is stored and makes
    // shown() fall back to the normal one.
    if (!texture) return;
    normal_ = texture;
    setContentSize(texture->size());
}

void MenuItemImage::setSelectedImage(Texture* texture) { selected_ = texture; }

Texture* MenuItemImage::shown() const {
    if (isSelected() && selected_) return selected_.get();
    return normal_.get();
}

std::string MenuItemImage::imageName() const {
    const Texture* texture = shown();
    return texture ? texture->name() : "";
}

void MenuItemImage::draw(DrawContext& ctx, const AffineTransform& toWorld) {
    const Texture* texture = shown();
    if (!texture) return;
    // The quad uses the shown texture's own size: a pressed image 60 wide over a normal one 50
    // wide draws at 60, while the touch area stays 50.
    ctx.submit(Sprite::makeQuad(texture, texture->size(), toWorld, getColor(), getOpacity(),
                                isFlipX(), BlendFunc::alpha()));
}

}  // namespace tiplow
