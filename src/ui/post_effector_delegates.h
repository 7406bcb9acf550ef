// The callback forms of the camera post-effect hook: one called before the camera renders, one
// handed the camera's rendered image (source) and the texture to write (destination). What the
// second returns is ignored by its caller; it exists because scripts may return the texture they
// wrote. PostEffector derives from this, so the names read PostEffector::PreRenderDelegate.
#pragma once

#include "platform/lua/callback.h"
#include "platform/render/texture.h"

struct PostEffectorDelegates {
    using PreRenderDelegate = scriptbind::Callback<void()>;
    using RenderImageDelegate =
        scriptbind::Callback<engine::RenderTexture*(engine::RenderTexture* source, engine::RenderTexture* destination)>;
};
