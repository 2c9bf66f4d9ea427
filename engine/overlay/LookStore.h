// Where the look-book keeps its photos: a folder of PNG files on the desktop and in the runner,
// the page's own storage in the browser. The book keeps the order, the capacity and the pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tiplow {

class LookStore {
public:
    virtual ~LookStore() = default;

    // The kept photos' numbers, oldest first, readable or not; leftovers of a write that was cut
    // short are cleared away. Numbers are the store's handles: a new photo gets one above all.
    [[nodiscard]] virtual std::vector<std::uint64_t> list() = 0;
    // One photo's PNG bytes; false when they cannot be had.
    [[nodiscard]] virtual bool read(std::uint64_t number, std::vector<std::uint8_t>& png) = 0;
    // Keeps a photo (RGBA, top row first) under `number`, the book's next one, which a store
    // shared with other windows may raise past numbers it gave out itself; false (logged) when
    // refused at once. A store that writes later reports a write refused then through takeLost().
    [[nodiscard]] virtual bool write(std::uint64_t& number, int width, int height,
                                     const std::vector<std::uint8_t>& rgba) = 0;
    virtual void remove(std::uint64_t number) = 0;
    // Every photo of ours; false when one could not be removed.
    virtual bool removeAll() = 0;

    // False while a photo write() took is still on its way (its bytes cannot be read yet).
    [[nodiscard]] virtual bool landed(std::uint64_t /*number*/) { return true; }
    // Photos that write() took but could not keep after all (a quota met later), once each.
    [[nodiscard]] virtual std::vector<std::uint64_t> takeLost() { return {}; }
    // True once after what list() would return changed from outside (another window).
    [[nodiscard]] virtual bool takeChanged() { return false; }
    // The folder the parent is shown; empty where there is none.
    [[nodiscard]] virtual std::string folder() const { return {}; }
};

// The photos as "look-<number>.png" files of one folder, each written to a temporary name,
// synced and renamed into place, so that a kill at any moment leaves it whole or absent. A
// temporary file is removed as a leftover only once the game that wrote it runs no more.
class FolderLookStore : public LookStore {
public:
    explicit FolderLookStore(std::string folder) : folder_(std::move(folder)) {}

    [[nodiscard]] std::vector<std::uint64_t> list() override;
    [[nodiscard]] bool read(std::uint64_t number, std::vector<std::uint8_t>& png) override;
    [[nodiscard]] bool write(std::uint64_t& number, int width, int height,
                             const std::vector<std::uint8_t>& rgba) override;
    void remove(std::uint64_t number) override;
    bool removeAll() override;
    [[nodiscard]] std::string folder() const override { return folder_; }

private:
    std::string folder_;
};

}  // namespace tiplow
