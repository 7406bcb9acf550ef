// Cameras. A camera sees the layers of its culling mask through a perspective or orthographic
// projection and draws, in the render phase of each frame, into its target texture or the
// screen's frame buffer. Cameras draw in the order of their depth (lower first), so a camera of
// greater depth draws over the others.
//
// Drawing one camera, in this order:
//   1. OnPreRender of every enabled component on its object that takes pre-render calls;
//   2. without image effects: clear its part of the target (by its clear flags), then the draw
//      steps of the engine's facilities (the UI layer paints its canvases there);
//   3. with image effects (enabled components on its object that take the rendered image): the
//      same into a temporary render texture, the source, then each effect in component order
//      with (source, destination); the last destination is the camera's target (null for the
//      screen). An effect writes the destination itself (Graphics::Blit is the plain copy); one
//      that writes nothing leaves the destination as it was.
// After every camera, the overlay steps draw over the whole screen (overlay canvases).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/math.h"
#include "platform/render/frame_buffer.h"
#include "platform/render/layer_mask.h"
#include "platform/render/texture.h"

namespace engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

// A component on a camera's object that runs before the camera draws.
class ICameraPreRender {
public:
    virtual ~ICameraPreRender() = default;
    virtual void OnPreRender() = 0;
};

// A component on a camera's object that takes the rendered image.
class ICameraImageEffect {
public:
    virtual ~ICameraImageEffect() = default;
    virtual void OnRenderImage(RenderTexture* source, RenderTexture* destination) = 0;
};

class Camera : public Behaviour {
public:
    // What a Skybox clear paints: the engine has no sky, so a plain sky colour.
    static constexpr Color kSkyColor{0.19f, 0.30f, 0.47f, 1.0f};

    Camera() = default;
    const char* TypeName() const override { return "Camera"; }

    CameraClearFlags clearFlags() const { return _clearFlags; }
    void SetClearFlags(CameraClearFlags f) { _clearFlags = f; }
    Color backgroundColor() const { return _background; }
    void SetBackgroundColor(Color c) { _background = c; }
    int cullingMask() const { return _cullingMask; }
    void SetCullingMask(int mask) { _cullingMask = mask; }
    float nearClipPlane() const { return _near; }
    void SetNearClipPlane(float v) { _near = v; }
    float farClipPlane() const { return _far; }
    void SetFarClipPlane(float v) { _far = v; }
    bool orthographic() const { return _orthographic; }
    void SetOrthographic(bool v) { _orthographic = v; }
    // Half the height of the view in world units, for an orthographic camera.
    float orthographicSize() const { return _orthoSize; }
    void SetOrthographicSize(float v) { _orthoSize = v; }
    // The vertical field of view in degrees, for a perspective camera.
    float fieldOfView() const { return _fov; }
    void SetFieldOfView(float degrees) { _fov = degrees; }
    float depth() const { return _depth; }
    void SetDepth(float d) { _depth = d; }
    bool allowHDR() const { return _hdr; }
    void SetAllowHDR(bool v) { _hdr = v; }
    bool allowMSAA() const { return _msaa; }
    void SetAllowMSAA(bool v) { _msaa = v; }
    // The part of the target the camera covers, as fractions (0, 0, 1, 1 is all of it).
    Rect rect() const { return _viewport; }
    void SetRect(Rect r) { _viewport = r; }
    // Null: the screen.
    RenderTexture* targetTexture() const { return _target.Get(); }
    void SetTargetTexture(RenderTexture* t) { _target = t; }

    // The covered part of the target in pixels.
    RectInt pixelRect() const;
    int pixelWidth() const { return pixelRect().width; }
    int pixelHeight() const { return pixelRect().height; }
    float aspect() const;

    // Screen points are in pixels from the lower-left corner of the target; z is the distance
    // in world units in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    // The ray from the near plane through a screen point (z is ignored).
    Ray ScreenPointToRay(Vector3 screen) const;

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras on active objects, in drawing order.
    static std::vector<Camera*> allCameras();

    // Draws this camera now (the render phase does it for every camera).
    void Render();

    // Drawing steps of the engine's facilities. A draw step runs for each camera after its
    // clear; an overlay step runs once after all cameras, on the screen. Ids remove them.
    using DrawStep = std::function<void(Camera&, const RenderTarget&)>;
    using OverlayStep = std::function<void(const RenderTarget&)>;
    static uint64_t AddDrawStep(DrawStep step);
    static uint64_t AddOverlayStep(OverlayStep step);
    static void RemoveStep(uint64_t id);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnObjectDestroyed() override;

private:
    CameraClearFlags _clearFlags = CameraClearFlags::Skybox;
    Color _background{0.19f, 0.30f, 0.47f, 0.0f};
    int _cullingMask = LayerMask::kEverything;
    float _near = 0.3f, _far = 1000.0f;
    bool _orthographic = false;
    float _orthoSize = 5.0f, _fov = 60.0f, _depth = 0.0f;
    bool _hdr = true, _msaa = true;
    Rect _viewport{0, 0, 1, 1};
    Ref<RenderTexture> _target;
    bool _registered = false;

    void Register(bool on);
    void DrawInto(const RenderTarget& target);
};

}  // namespace engine
