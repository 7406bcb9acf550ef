#include "ui/post_effector.h"

#include "platform/render/frame_buffer.h"

void PostEffector::OnPreRender() {
    if (_preRenderDelegate) _preRenderDelegate();
}

void PostEffector::OnRenderImage(engine::RenderTexture* source, engine::RenderTexture* destination) {
    if (!_renderImageDelegate) {
        engine::Graphics::Blit(source, destination);
        return;
    }
    // What the callback returns is only the texture it says it wrote; the destination is it.
    (void)_renderImageDelegate(source, destination);
}
