// Markers that layouts carry for the tools, without behaviour at run time.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/component.h"

// Which sprite each part of a layout was made with, as the layout recorded it. Nothing reads
// it at run time.
class UISpriteLogger : public engine::MonoBehaviour {
public:
    struct SpriteInfo {
        std::string _transformPath;
        std::string _assetPath;
        std::string _spriteName;
    };

    const char* TypeName() const override { return "UISpriteLogger"; }

    const std::vector<SpriteInfo>& spriteInfoList() const { return _spriteInfoList; }
    // The layout's records, set when the layout is made.
    void SetSpriteInfoList(std::vector<SpriteInfo> list) { _spriteInfoList = std::move(list); }

private:
    std::vector<SpriteInfo> _spriteInfoList;
};

// A marker that layouts carry for their tools; it has no fields and does nothing.
class UIDebugLine : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "UIDebugLine"; }
};
