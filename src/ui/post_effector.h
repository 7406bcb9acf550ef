// The post-effect hook of a camera: hands the camera's rendering to script callbacks. Before the
// camera draws, the pre-render callback runs; when its image is ready, the render-image callback
// gets the rendered image (source) and the texture to fill (destination) and must write the
// destination itself: one that writes nothing leaves the destination as it was. Without a
// render-image callback the image is copied unchanged, so a camera with this component and no
// callbacks renders as it would without it.
#pragma once

#include "platform/engine/component.h"
#include "platform/render/camera.h"
#include "ui/post_effector_delegates.h"

class PostEffector : public engine::MonoBehaviour,
                     public PostEffectorDelegates,
                     public engine::ICameraPreRender,
                     public engine::ICameraImageEffect {
public:
    const char* TypeName() const override { return "PostEffector"; }

    // Each replaces the callback before it; an empty one clears it.
    void SetPreRenderCallback(PreRenderDelegate callback) { _preRenderDelegate = std::move(callback); }
    void SetRenderImageCallback(RenderImageDelegate callback) { _renderImageDelegate = std::move(callback); }

    void OnPreRender() override;
    void OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) override;

private:
    PreRenderDelegate _preRenderDelegate;
    RenderImageDelegate _renderImageDelegate;
};

struct lua_State;
namespace GameClient {
// The script view, "PostEffector": the two callback setters.
void BindPostEffector(lua_State* L);
}  // namespace GameClient
