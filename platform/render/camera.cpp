/*
 * Draws the enabled cameras in the Render phase and converts points between world and screen.
 * Enabled cameras sit in a shared list; the pass gets them sorted from allCameras, renders each,
 * then runs the overlay steps on the screen. Render sends the draw steps straight to the target,
 * or through temporary textures when the object has image effects. The point conversions share
 * pixelRect and aspect, so they follow the viewport and target in use.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/render/shared_hook.h"

namespace engine {

namespace {
constexpr float kDeg2Rad = 0.017453292519943295f;

std::vector<Ref<Camera>>& Enabled() {
    static std::vector<Ref<Camera>> cams;
    return cams;
}

struct Step {
    uint64_t id;
    Camera::DrawStep draw;
    Camera::OverlayStep overlay;
};
std::vector<Step>& Steps() {
    static std::vector<Step> steps;
    return steps;
}
uint64_t g_nextStep = 1;

void RenderPass() {
    FrameBuffer::MatchScreen();
    for (Camera* cam : Camera::allCameras()) RunGuarded([cam] { cam->Render(); });
    RenderTarget screen{nullptr, {0, 0, FrameBuffer::width(), FrameBuffer::height()}};
    for (auto& s : std::vector(Steps()))
        if (s.overlay) s.overlay(screen);
}

SharedHook& RenderHook() {
    static SharedHook hook(FramePhase::Render, RenderPass);
    return hook;
}

template <class I>
std::vector<I*> EnabledOn(GameObject* go) {
    std::vector<I*> out;
    for (auto& c : go->components()) {
        auto* i = dynamic_cast<I*>(c.get());
        if (!i || c->IsDestroyed()) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        out.push_back(i);
    }
    return out;
}
}  // namespace

void Camera::Register(bool on) { EnlistWithHook(Enabled(), RenderHook(), _registered, this, on); }

void Camera::OnEnable() { Register(true); }
void Camera::OnDisable() { Register(false); }

void Camera::OnObjectDestroyed() {
    Register(false);  // a plain behaviour hears no OnDisable when it is destroyed
    Behaviour::OnObjectDestroyed();
}

RectInt Camera::pixelRect() const {
    int tw = _target ? _target->width() : FrameBuffer::width();
    int th = _target ? _target->height() : FrameBuffer::height();
    auto clamp01 = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Edges are clamped before the size is taken, so a viewport reaching outside is cut, not
    // moved: x 0.5 and width 1 on an 800-pixel target give x 400 and width 400.
    float x0 = clamp01(_viewport.x), y0 = clamp01(_viewport.y);
    float x1 = clamp01(_viewport.x + _viewport.width), y1 = clamp01(_viewport.y + _viewport.height);
    return {static_cast<int>(std::lround(x0 * tw)), static_cast<int>(std::lround(y0 * th)),
            static_cast<int>(std::lround((x1 - x0) * tw)), static_cast<int>(std::lround((y1 - y0) * th))};
}

float Camera::aspect() const {
    RectInt r = pixelRect();
    return r.height > 0 ? static_cast<float>(r.width) / static_cast<float>(r.height) : 1.0f;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    const Transform* t = transform();
    Vector3 local = t->rotation().Inverse() * (world - t->position());
    RectInt px = pixelRect();
    float hx, hy;  // half extents of the view at the point's depth
    if (_orthographic) {
        hy = _orthoSize;
    } else {
        hy = std::tan(_fov * 0.5f * kDeg2Rad) * local.z;
    }
    hx = hy * aspect();
    // A point at depth 0 of a perspective camera has zero extents; it maps to the centre of the
    // rectangle instead of dividing by zero.
    float nx = hx != 0 ? local.x / hx : 0, ny = hy != 0 ? local.y / hy : 0;
    return {px.x + (nx + 1) * 0.5f * px.width, px.y + (ny + 1) * 0.5f * px.height, local.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    const Transform* t = transform();
    RectInt px = pixelRect();
    // Undoes the mapping of WorldToScreenPoint: pixel 600 of an 800-wide rectangle at x 0 gives
    // 600 / 800 * 2 - 1 = 0.5, halfway from the centre to the right edge.
    float nx = px.width > 0 ? (screen.x - px.x) / px.width * 2 - 1 : 0;
    float ny = px.height > 0 ? (screen.y - px.y) / px.height * 2 - 1 : 0;
    float hy = _orthographic ? _orthoSize : std::tan(_fov * 0.5f * kDeg2Rad) * screen.z;
    float hx = hy * aspect();
    Vector3 local{nx * hx, ny * hy, screen.z};
    return t->position() + t->rotation() * local;
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, _near});
    if (_orthographic) return {onNear, transform()->forward().Normalized()};
    return {onNear, (onNear - transform()->position()).Normalized()};
}

Camera* Camera::main() {
    for (Camera* c : allCameras())
        if (c->gameObject()->tag() == "MainCamera") return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (auto& r : Enabled())
        if (Camera* c = r.Get(); c && c->isActiveAndEnabled()) out.push_back(c);
    // The sort is stable, so cameras of equal depth keep the order of the shared list.
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
    return out;
}

void Camera::DrawInto(const RenderTarget& target) {
    // Depth and Nothing match neither branch and leave the target's pixels as they were; the
    // background colour's own alpha is ignored.
    if (_clearFlags == CameraClearFlags::SolidColor)
        target.Fill(target.viewport, {_background.r, _background.g, _background.b, 1});
    else if (_clearFlags == CameraClearFlags::Skybox)
        target.Fill(target.viewport, kSkyColor);
    // Runs over a copy, so a step may add or remove steps; the change shows from the next camera
    // on.
    for (auto& s : std::vector(Steps()))
        if (s.draw) s.draw(*this, target);
}

void Camera::Render() {
    for (auto* p : EnabledOn<ICameraPreRender>(gameObject())) p->OnPreRender();
    // Read after the pre-render calls, as are the effects below, so what those calls change
    // applies to this draw.
    RenderTexture* final = targetTexture();
    RectInt px = pixelRect();
    auto effects = EnabledOn<ICameraImageEffect>(gameObject());
    if (effects.empty()) {
        DrawInto({final, px});
        return;
    }
    if (px.width <= 0 || px.height <= 0) return;
    RenderTexture* source = RenderTexture::GetTemporary(px.width, px.height);
    source->Fill({0, 0, px.width, px.height}, {0, 0, 0, 0});
    DrawInto({source, {0, 0, px.width, px.height}});
    for (size_t i = 0; i < effects.size(); ++i) {
        bool last = i + 1 == effects.size();
        // Taken while source is still held, so the two differ. With effects A and B, A goes from
        // source to a new temporary, source is released, and B goes from that temporary to final,
        // which is not released here.
        RenderTexture* dest = last ? final : RenderTexture::GetTemporary(px.width, px.height);
        RunGuarded([&] { effects[i]->OnRenderImage(source, dest); });
        RenderTexture::ReleaseTemporary(source);
        source = dest;
    }
}

uint64_t Camera::AddDrawStep(DrawStep step) {
    // Draw and overlay steps share one list and one counter, so RemoveStep needs only the id; ids
    // start at 1.
    Steps().push_back({g_nextStep, std::move(step), {}});
    return g_nextStep++;
}

uint64_t Camera::AddOverlayStep(OverlayStep step) {
    Steps().push_back({g_nextStep, {}, std::move(step)});
    return g_nextStep++;
}

void Camera::RemoveStep(uint64_t id) {
    std::erase_if(Steps(), [id](const Step& s) { return s.id == id; });
}

}  // namespace engine
