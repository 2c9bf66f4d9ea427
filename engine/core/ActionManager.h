// Runs every node's actions each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/Ref.h"

namespace tiplow {

class Action;
class Node;

class ActionManager {
public:
    // Starts `action` on `target` (reading its start values now); it first advances in the
    // frame after this call. The target is not owned: nodes remove their actions when they die.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(const Node* target);
    void removeActionByTag(int tag, const Node* target);
    [[nodiscard]] Action* getActionByTag(int tag, const Node* target) const;
    // Includes actions added this frame that have not advanced yet.
    [[nodiscard]] std::size_t numberOfRunningActions(const Node* target) const;

    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);
    void clear();
    [[nodiscard]] std::size_t actionCount() const;

private:
    struct Slot {
        RefPtr<Action> action;
        std::uint64_t armedFrame = 0;
    };
    struct Entry {
        Node* target = nullptr;
        std::vector<Slot> slots;
        bool paused = false;
        bool removed = false;
    };

    Entry* entryFor(const Node* target) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    std::unordered_map<const Node*, Entry*> byTarget_;
    std::uint64_t frame_ = 0;
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace tiplow
