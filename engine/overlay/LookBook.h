// The look-book's photos: kept newest last in memory, each one a PNG of its own in a store on
// the device (a folder, the page's storage), so that a kill or a full disk never costs the
// photos already kept.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/overlay/LookStore.h"

namespace tiplow {

struct Photo {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;  // top row first, opaque; empty until the book is loaded
    std::uint64_t number = 0;        // order of taking; the file is named after it
    bool stored = false;             // the store can give the pixels back (they may be dropped)
};

class LookBook {
public:
    static constexpr std::size_t kCapacity = 60;

    // An empty folder keeps the photos in memory only (the runner without --settings); then
    // scan() and load() keep what is in memory.
    explicit LookBook(std::string folder, std::size_t capacity = kCapacity);
    // The photos in `store`; none keeps them in memory only.
    explicit LookBook(std::unique_ptr<LookStore> store, std::size_t capacity = kCapacity);

    // Lists the store's photos by name only (no decoding: cheap at start-up and at each
    // opening), so photos can be added and the oldest dropped before any is decoded; removes
    // leftovers of a write that was cut short. Photos already in memory keep their pixels; the
    // others have none until takePixels() or load().
    void scan();
    [[nodiscard]] bool isLoaded() const { return loaded_; }

    // One photo's pixels, for a card about to show (oldest-first index): decoded from the store
    // when they are not in memory, and then left to the caller where the store keeps them. An
    // unreadable photo is logged and leaves the book: false, and the indices after it move down.
    [[nodiscard]] bool takePixels(std::size_t index, std::vector<std::uint8_t>& rgba);

    // Reads every photo file of the folder; a damaged, foreign or cut file is logged and
    // skipped, leftovers of a write that was cut short are removed. Photos beyond the capacity
    // (a folder filled by hand) stay on disk but only the newest are shown.
    void load();

    // Keeps a photo: in a folder its file is written to a temporary name, synced and renamed
    // into place, so a kill at any moment leaves it whole or absent. False (logged) when the
    // store refuses it: that photo is lost, the book is as before. When the book is full the
    // oldest leaves.
    bool add(int width, int height, std::vector<std::uint8_t> rgba);

    // Drops the photos the store took but could not keep after all; how many.
    std::size_t dropLost();
    // When the store changed from outside (another window of the game) or a write landed, lists
    // it again. True when it did.
    bool followStore();

    // Removes every photo, files included. False when a file could not be removed.
    bool removeAll();

    [[nodiscard]] const std::vector<Photo>& photos() const { return photos_; }  // oldest first
    [[nodiscard]] std::size_t count() const { return photos_.size(); }
    [[nodiscard]] std::string folder() const { return store_ ? store_->folder() : std::string(); }

    // "look-<number>.png", the number zero-padded to 8 digits; and back (false if not ours).
    [[nodiscard]] static std::string fileName(std::uint64_t number);
    [[nodiscard]] static bool parseFileName(const std::string& name, std::uint64_t& number);
    // PNG bytes of an RGBA picture (empty on failure).
    [[nodiscard]] static std::vector<std::uint8_t> encodePng(int width, int height,
                                                             const std::vector<std::uint8_t>& rgba);

private:
    std::unique_ptr<LookStore> store_;
    std::size_t capacity_;
    std::vector<Photo> photos_;
    std::uint64_t next_ = 1;
    bool loaded_ = false;
};

}  // namespace tiplow
