#include <string>

#include "platform/render/camera.h"
#include "platform/render/frame_buffer.h"
#include "script_fixture.h"
#include "ui/post_effector.h"

using namespace engine;

namespace {
// A camera clearing an 8 x 8 render texture to red, with a post effector that scripts see as
// the global `fx`.
struct PostEffectorScriptTest : ScriptUiTest {
    void SetUp() override {
        ScriptUiTest::SetUp();
        GameClient::BindPostEffector(L);
        scriptbind::Class<RenderTexture, Object>(L, "engine.RenderTexture").Property("width", [](RenderTexture* t) {
            return t->width();
        });
        scriptbind::Class<Graphics>(L, "engine.Graphics")
            .Function("Blit",
                      [](RenderTexture* source, RenderTexture* destination) { Graphics::Blit(source, destination); });
        camera = GameObject::Create("camera")->AddComponent<Camera>();
        camera->SetClearFlags(CameraClearFlags::SolidColor);
        camera->SetBackgroundColor({1, 0, 0, 1});
        target = Object::New<RenderTexture>(8, 8);
        camera->SetTargetTexture(target);
        fx = camera->gameObject()->AddComponent<PostEffector>();
        scriptbind::Stack<PostEffector*>::Push(L, fx);
        lua_setglobal(L, "fx");
    }
    Camera* camera = nullptr;
    RenderTexture* target = nullptr;
    PostEffector* fx = nullptr;
};
}  // namespace

TEST_F(PostEffectorScriptTest, ScriptCallbacksGetTheImageAndWriteTheDestination) {
    Run(R"(
        order = {}
        fx:SetPreRenderCallback(function() order[#order + 1] = 'pre' end)
        fx:SetRenderImageCallback(function(source, destination)
            order[#order + 1] = 'image ' .. source.width
            engine.Graphics.Blit(source, destination)
            return destination
        end)
    )");
    Step();
    EXPECT_EQ(RunAs<std::string>("return table.concat(order, ', ')"), "pre, image 8");
    EXPECT_EQ(target->pixels()[0], 255);

    // A failing callback is logged; the frame goes on and the destination keeps what it had.
    Run("fx:SetRenderImageCallback(function() error('effect broke') end)");
    camera->SetBackgroundColor({0, 1, 0, 1});
    Step();
    EXPECT_TRUE(Logged(LogType::Error, "effect broke"));
    EXPECT_EQ(target->pixels()[0], 255);
    EXPECT_EQ(target->pixels()[1], 0);

    // nil clears it: the plain copy again.
    Run("fx:SetRenderImageCallback(nil)");
    Step();
    EXPECT_EQ(target->pixels()[1], 255);
}
