// The root of the game's screens. Start builds, once at start-up, the UI camera "_UICamera",
// the root canvas "_UIRoot" that every screen hangs under (it rides on the camera, so both
// survive scene changes) and the input event system "_EventSystem"; it fixes the reference
// resolution 1280 x 720 and derives from the real screen the scale factor and the full-screen
// size in reference units that scripts lay out with:
//
//   wide screen (w / 1280 > h / 720):  size (w / h x 720, 720), scale 1, the scaler matches height
//   otherwise:                         size (1280, h / w x 1280), the scaler matches width, and
//                                      scale (720 w) / (1280 h) when narrower than 16:9, else 1
//
// So 2400 x 1080 gives scale 1 and 1600 x 720; 1024 x 768 gives 0.75 and 1280 x 960. A screen
// that reports no pixels (0 x 0 while a window is being made) counts as the reference screen
// rather than dividing by zero, with a warning.
//
// Start also registers the component kinds that layouts in bundles name, and gives the root
// canvas a graphic raycaster, so that screens without a canvas of their own take touches too.
//
// Main thread only.
#pragma once

#include <string>

#include "assets/ui_prefab_desc.h"
#include "core/singleton.h"
#include "platform/engine/game_object.h"
#include "platform/engine/math.h"
#include "platform/engine/transform.h"
#include "platform/render/camera.h"

struct lua_State;

namespace GameClient {

class UIManager : public Singleton<UIManager> {
public:
    using Singleton::GetInstance;

    // The reference resolution.
    static inline engine::Vector2 ResolutionSize{1280, 720};

    // What Start derives from a screen of w x h pixels.
    struct ScreenFit {
        float scaleFactor = 1;
        engine::Vector2 uiSize;
        float match = 0;  // the canvas scaler's width-or-height match: 1 matches the height
    };
    static ScreenFit FitScreen(int width, int height);

    UIManager() = default;

    // Builds camera, root and event system for the current screen (see above).
    void Start();
    engine::Camera* GetCamera() const { return _camera.Get(); }
    void GetFullScreenUISize(float& width, float& height) const;
    void GetUIScaleFactor(float& factor) const { factor = _scaleFactor; }
    // A new instance of the layout that the loaded descriptor (bundleName, assetName) names,
    // sprites set; its root, or none (desc none too) when the descriptor is not loaded.
    engine::Transform* CreateLayout(const std::string& bundleName, const std::string& assetName, UIPrefabDesc*& desc);
    // Hangs t under the root keeping its local pose; a canvas on t's object then sorts on its
    // own and is drawn by the UI camera. Before Start, nothing happens but an error in the log.
    void AddToUIRoot(engine::Transform* t);
    // The scene object of the first UI hit at the screen point, in the event system's order;
    // none without a hit or an event system.
    engine::GameObject* Raycast(float screenX, float screenY) const;

    engine::Transform* root() const { return _UIRootTrans.Get(); }

private:
    engine::Ref<engine::GameObject> _UIRoot;
    engine::Ref<engine::Transform> _UIRootTrans;
    engine::Ref<engine::Camera> _camera;
    float _scaleFactor = 1;
    engine::Vector2 _UISize;
};

// The script view, "GameClient.UIManager".
void BindUIManager(lua_State* L);

}  // namespace GameClient
