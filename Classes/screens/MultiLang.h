// The language pop-up: eleven language buttons over the title screen or the chooser.
#pragma once

#include "engine/core/Scene.h"
#include "engine/input/Menu.h"

class MultiLang : public tiplow::Layer {
public:
    // Built by its owner: the constructor, then MultiPopUp().
    MultiLang() = default;
    [[nodiscard]] const char* className() const override { return "MultiLang"; }

    void MultiPopUp();
    void MultiMenuAction(tiplow::MenuItem* item);

    static constexpr int kLanguageCount = 11;
};
