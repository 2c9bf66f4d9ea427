// Runs every node's actions each frame.
#include "engine/core/ActionManager.h"

#include <algorithm>

#include "engine/core/Action.h"
#include "engine/core/Node.h"

namespace tiplow {

// Advances node actions once per update. Each target has one Entry holding its action slots and
// pause flag, found through byTarget_ and walked in order through entries_. Removal only empties
// slots or flags entries, since call-backs may add or remove actions while update() is walking
// them. compact() then erases what is empty, at once outside an update and otherwise when the walk
// ends.
ActionManager::Entry* ActionManager::entryFor(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// `paused` counts only when the target gets a new entry; an existing one keeps its own state. The
// slot is stamped with the current frame, and update() skips stamps not below its own number: an
// action added during frame 6 first steps in frame 7.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* entry = entryFor(target);
    if (!entry) {
        auto fresh = std::make_unique<Entry>();
        fresh->target = target;
        fresh->paused = paused;
        entry = fresh.get();
        entries_.push_back(std::move(fresh));
        byTarget_[target] = entry;
    }
    // Holds the action through startWithTarget(), even if that call removes it again.
    RefPtr<Action> keep(action);
    entry->slots.push_back({keep, frame_});
    action->startWithTarget(target);
}

// The entry is found through the action's own target, so an action that was never started has
// nothing to remove.
void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Entry* entry = entryFor(action->getTarget());
    if (!entry) return;
    for (Slot& slot : entry->slots) {
        if (slot.action.get() == action) {
            // The slot is emptied before stop() runs, so re-entrant calls no longer find the
            // action; this reference keeps it alive until then.
            RefPtr<Action> keep = slot.action;
            slot.action = nullptr;
            dirty_ = true;
            keep->stop();
            break;
        }
    }
    if (!updating_) compact();
}

void ActionManager::removeAllActionsFromTarget(const Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    // Unmapped first, so an action added from a stop() below gets a fresh entry instead of joining
    // the one being dropped.
    byTarget_.erase(target);
    entry->removed = true;
    dirty_ = true;
    // Collected before any stop() runs, because a stop() that re-enters the manager may compact
    // and free this entry.
    std::vector<RefPtr<Action>> stopped;
    for (Slot& slot : entry->slots) {
        if (slot.action) stopped.push_back(std::move(slot.action));
        slot.action = nullptr;
    }
    for (auto& action : stopped) action->stop();
    if (!updating_) compact();
}

void ActionManager::removeActionByTag(int tag, const Node* target) {
    Entry* entry = entryFor(target);
    if (!entry) return;
    for (Slot& slot : entry->slots) {
        if (slot.action && slot.action->getTag() == tag) {
            // Only the first match goes. removeAction() may compact the slots, so the loop must
            // not continue after it.
            removeAction(slot.action.get());
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* entry = entryFor(target);
    if (!entry) return nullptr;
    for (const Slot& slot : entry->slots)
        if (slot.action && slot.action->getTag() == tag) return slot.action.get();
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActions(const Node* target) const {
    Entry* entry = entryFor(target);
    if (!entry) return 0;
    // Emptied slots stay in the list until compact(), hence the test.
    return std::size_t(std::count_if(entry->slots.begin(), entry->slots.end(),
                                     [](const Slot& s) { return bool(s.action); }));
}

void ActionManager::pauseTarget(const Node* target) {
    if (Entry* entry = entryFor(target)) entry->paused = true;
}

void ActionManager::resumeTarget(const Node* target) {
    if (Entry* entry = entryFor(target)) entry->paused = false;
}

void ActionManager::update(float dt) {
    ++frame_;
    updating_ = true;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        Entry* entry = entries_[e].get();
        if (entry->removed || entry->paused) continue;
        // A call-back may remove the target from its parent: keep it alive meanwhile.
        RefPtr<Node> keepTarget(entry->target);
        // Walks by index because a step may append slots and reallocate the vector.
        for (std::size_t i = 0; i < entry->slots.size(); ++i) {
            if (!entry->slots[i].action || entry->slots[i].armedFrame >= frame_) continue;
            RefPtr<Action> action = entry->slots[i].action;
            const double left = action->step(dt);
            // A result of zero or more means finished. The step may have removed its own action,
            // so the slot is cleared only if it still holds it.
            if (left >= 0 && i < entry->slots.size() && entry->slots[i].action == action) {
                entry->slots[i].action = nullptr;
                dirty_ = true;
            }
            if (entry->removed || entry->paused) break;
        }
    }
    updating_ = false;
    if (dirty_) compact();
}

void ActionManager::compact() {
    for (auto& entry : entries_) {
        auto& slots = entry->slots;
        slots.erase(std::remove_if(slots.begin(), slots.end(),
                                   [](const Slot& s) { return !s.action; }),
                    slots.end());
        // An empty paused entry is kept so that actions added later still start paused. Removed
        // entries skip the unmapping, as their target may already have a new entry under the same
        // key.
        if (slots.empty() && !entry->removed && !entry->paused) {
            byTarget_.erase(entry->target);
            entry->removed = true;
        }
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const auto& e) { return e->removed; }),
                   entries_.end());
    dirty_ = false;
}

void ActionManager::clear() {
    // Takes over the references so the actions are released on return, after the entries are
    // compacted; stop() is not called.
    std::vector<RefPtr<Action>> stopped;
    for (auto& entry : entries_) {
        entry->removed = true;
        for (Slot& slot : entry->slots)
            if (slot.action) stopped.push_back(std::move(slot.action));
    }
    byTarget_.clear();
    dirty_ = true;
    if (!updating_) compact();
}

std::size_t ActionManager::actionCount() const {
    std::size_t n = 0;
    for (const auto& entry : entries_)
        for (const Slot& s : entry->slots) n += s.action ? 1 : 0;
    return n;
}

}  // namespace tiplow
