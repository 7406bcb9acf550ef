// Layers of shared effect materials over a renderer's own. The renderer has up to three material
// slots; the renderer's own materials (slots 0 to 2, taken when the controller is attached) are
// "origin" entries, and scripts switch common materials from the pool (MaterialManager) on and off
// by name on top. Several entries may claim a slot: it shows its enabled entry of highest
// priority, the earlier in the list on a tie, except that an entry just enabled wins a tie. The
// renderer is given the materials of the slots that show one, in slot order.
//
// Effect materials follow the renderer's main material (slot 0's origin) through the shader
// rules: when they are made and whenever SetMainMaterial replaces it.
//
// When the controller goes away, common materials go back to the pool and every other material
// it holds (the renderer's own copies and the main material among them) is destroyed.
//
// Data from descriptors is checked: a common material whose slot lies outside 0 to 2 is refused
// with an error in the log and goes back to the pool.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/render/renderer.h"
#include "platform/render/shader.h"

struct lua_State;

class MaterialController : public engine::MonoBehaviour {
public:
    static constexpr int MaxMaterialNum = 3;

    struct MaterialInfo {
        engine::Ref<engine::Material> _material;
        bool _isEnable = false;
        bool _isCommon = false;  // from the pool
        bool _isOrigin = false;  // one of the renderer's own materials
        int _priority = 0;
        int _slot = 0;
        int _index = 0;  // the place in the list
    };

    const char* TypeName() const override { return "MaterialController"; }

    // Enables or disables the common material of that template name; the first enabling takes
    // a copy from the pool. A name the pool does not know does nothing.
    void SetCommonMaterial(const std::string& name, bool enable);
    // Replaces the renderer's main material (destroying the old one) and applies the rules to
    // every other entry. On a renderer that had no material the given one is destroyed, with a
    // warning. A null material is refused with an error; the same material again changes nothing.
    void SetMainMaterial(engine::Material* material);
    // destroy true: every entry but the origins goes (common materials destroyed, not pooled);
    // false: every entry but the origins is disabled and kept. Then every slot shows its best.
    void ClearAllMaterial(bool destroy);

    // The properties of a common material by property id; nothing for a name never enabled.
    void SetCommonMaterialColor(const std::string& name, int id, float r, float g, float b, float a);
    void SetCommonMaterialFloat(const std::string& name, int id, float value);
    void SetCommonMaterialInt(const std::string& name, int id, int value);
    void SetCommonMaterialTexture(const std::string& name, int id, engine::Texture* texture);
    // Sets the start value at once, then tweens to the target over `duration` seconds with the
    // tweening library's default ease. The tween is the library's; the controller keeps none,
    // but every tween of a material ends when the material leaves the controller (pooled or
    // destroyed), so it never writes into the material's next user.
    void DoCommonMaterialColor(const std::string& name, int id, float duration, float r, float g, float b, float a,
                               float tr, float tg, float tb, float ta);
    void DoCommonMaterialFloat(const std::string& name, int id, float duration, float value, float target);
    void DoCommonMaterialInt(const std::string& name, int id, float duration, int value, int target);

    // What the controller holds, for tools and reports.
    const std::vector<MaterialInfo>& materialInfoList() const { return _materialInfoList; }
    int CurrentIndex(int slot) const { return _curMaterialIndexs.at(static_cast<size_t>(slot)); }
    engine::Material* CurrentMaterial(int slot) const { return _curMaterials.at(static_cast<size_t>(slot)).Get(); }
    engine::Material* mainMaterial() const { return _mainMaterial.Get(); }

protected:
    void OnAttached() override;
    void OnObjectDestroyed() override;

private:
    std::vector<MaterialInfo> _materialInfoList;
    std::unordered_map<std::string, int> _materialInfoMap;  // common entries by name: list index
    std::array<int, MaxMaterialNum> _curMaterialIndexs{-1, -1, -1};
    std::array<engine::Ref<engine::Material>, MaxMaterialNum> _curMaterials;
    std::optional<std::vector<engine::Material*>> _useMaterials;
    engine::Ref<engine::Material> _mainMaterial;
    engine::Ref<engine::Renderer> _renderer;
    bool _initialized = false;

    void Show(int slot, const MaterialInfo* info);
    void ShowBest(int slot);
    const MaterialInfo* BestOf(int slot) const;
    void Refresh();
    engine::Material* Common(const std::string& name) const;
    void ReleaseAll();
};

namespace GameClient {
// The script view, "MaterialController".
void BindMaterialController(lua_State* L);
}  // namespace GameClient
