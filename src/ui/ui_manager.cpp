/*
 * Builds the camera, root canvas and event system of the UI, and gives other code the means to
 * create layouts, hang them under the root and find what lies at a screen point. FitScreen does
 * the screen arithmetic without touching any object, and Start applies its result to the canvas
 * scaler and keeps the rest for the getters. CreateLayout only makes the objects; the caller
 * passes the transform to AddToUIRoot to put it under the root, which needs Start to have run.
 */
#include "ui/ui_manager.h"

#include <stdexcept>
#include <string>

#include "assets/asset_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/render/layer_mask.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_scaler.h"
#include "platform/ui/event_system.h"
#include "platform/ui/raycaster.h"
#include "ui/ui_component_kinds.h"

namespace GameClient {

// For 1280 x 1024, 1 > 1.42 is false, so the width is matched (match 0); 1.25 is below 1.78, so
// the scale is 1 / (1 x 1024 / 720), about 0.703, and the size is 1280 x 1024. At exactly 16:9
// neither test holds, and the size is the reference size with scale 1.
UIManager::ScreenFit UIManager::FitScreen(int width, int height) {
    const engine::Vector2 R = ResolutionSize;
    ScreenFit fit;
    // Returns before the divisions below; scale 1 and match 0 come from the struct's defaults.
    if (width <= 0 || height <= 0) {
        fit.uiSize = R;
        return fit;
    }
    auto w = static_cast<float>(width);
    auto h = static_cast<float>(height);
    bool wide = w / R.x > h / R.y;
    fit.match = wide ? 1.0f : 0.0f;
    if (w / h < R.x / R.y) fit.scaleFactor = 1.0f / ((R.x / w) * h / R.y);
    fit.uiSize = wide ? engine::Vector2{w / h * R.y, R.y} : engine::Vector2{R.x, h / w * R.x};
    return fit;
}

void UIManager::Start() {
    RegisterShellComponentKinds();
    const engine::Vector2 R = ResolutionSize;
    const int w = engine::Screen::width();
    const int h = engine::Screen::height();
    // Only warns: the build goes on, and FitScreen falls back to the reference size for the same
    // condition.
    if (w <= 0 || h <= 0)
        engine::Debug::LogWarning("[UIManager.Start]: the screen reports " + std::to_string(w) + " x " +
                                  std::to_string(h) + " pixels; the UI is laid out for the reference size");
    const int uiLayer = engine::LayerMask::NameToLayer("UI");

    engine::GameObject* cameraObject = engine::GameObject::Create("_UICamera");
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor(engine::Color{0, 0, 0, 1});
    // NameToLayer gives a layer index, while the culling mask wants a bit. The root is put on the
    // same layer below; on another one this camera would not draw it.
    camera->SetCullingMask(1 << uiLayer);
    camera->SetNearClipPlane(0.1f);
    camera->SetFarClipPlane(1010);
    camera->SetOrthographic(true);
    // The orthographic size is half the visible height in world units: 720 x 0.5 / 100 = 3.6.
    camera->SetOrthographicSize(R.y * 0.5f / 100);
    camera->SetDepth(100);
    camera->SetAllowHDR(false);
    camera->SetAllowMSAA(false);
    cameraObject->transform()->SetPosition({0, 0, -10000});
    cameraObject->SetDontDestroyOnLoad(true);
    _camera = camera;

    engine::GameObject* root = engine::GameObject::Create("_UIRoot");
    root->SetLayer(uiLayer);
    auto* canvas = root->AddComponent<engine::ui::Canvas>();
    canvas->SetRenderMode(engine::ui::RenderMode::ScreenSpaceCamera);
    canvas->SetWorldCamera(camera);
    // Must stay between the camera's near and far planes, 0.1 and 1010, or the whole canvas is
    // clipped away.
    canvas->SetPlaneDistance(1000);
    root->AddComponent<engine::ui::GraphicRaycaster>();

    ScreenFit fit = FitScreen(w, h);
    auto* scaler = root->AddComponent<engine::ui::CanvasScaler>();
    scaler->SetUiScaleMode(engine::ui::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution(R);
    scaler->SetMatchWidthOrHeight(fit.match);
    _scaleFactor = fit.scaleFactor;
    _UISize = fit.uiSize;

    // The canvas made the root's transform a rectangle: take it now.
    _UIRoot = root;
    _UIRootTrans = root->transform();
    _UIRootTrans->SetPosition({0, 0, 0});
    // Hanging the root under the camera also carries it across scene loads, so it needs no
    // SetDontDestroyOnLoad of its own. The event system stands alone and does.
    _UIRootTrans->SetParent(cameraObject->transform(), true);

    engine::GameObject* events = engine::GameObject::Create("_EventSystem");
    events->AddComponent<engine::ui::EventSystem>();
    events->AddComponent<engine::ui::StandaloneInputModule>();
    events->SetDontDestroyOnLoad(true);
}

void UIManager::GetFullScreenUISize(float& width, float& height) const {
    width = _UISize.x;
    height = _UISize.y;
}

engine::Transform* UIManager::CreateLayout(const std::string& bundleName, const std::string& assetName,
                                           UIPrefabDesc*& desc) {
    // desc is assigned before the test, so on failure the caller's pointer is null as well and
    // holds no stale descriptor.
    desc = AssetManager::GetInstance().GetUIPrefabDesc(bundleName, assetName);
    if (!desc) return nullptr;
    desc->Init();
    return desc->CreateUIObj();
}

void UIManager::AddToUIRoot(engine::Transform* t) {
    // A null or destroyed transform is the caller's error and throws; a missing root is only
    // logged, and t keeps its old parent.
    if (!engine::Object::IsAlive(t)) throw std::invalid_argument("UIManager.AddToUIRoot: the transform is null");
    engine::Transform* root = _UIRootTrans.Get();
    if (!root) {
        engine::Debug::LogError("[UIManager.AddToUIRoot]: the UI root does not exist; UIManager.Start has not run");
        return;
    }
    t->SetParent(root, false);
    if (auto* canvas = t->gameObject()->GetComponent<engine::ui::Canvas>()) {
        canvas->SetOverrideSorting(true);
        canvas->SetWorldCamera(_camera.Get());
    }
}

engine::GameObject* UIManager::Raycast(float screenX, float screenY) const {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current();
    if (!events) return nullptr;
    engine::ui::PointerEventData data(events);
    data.position = {screenX, screenY};
    // A hit whose object no longer exists is passed over, so the result is the first hit that
    // still has one.
    for (const auto& hit : events->RaycastAll(data))
        if (engine::GameObject* go = hit.gameObject.Get()) return go;
    return nullptr;
}

}  // namespace GameClient
