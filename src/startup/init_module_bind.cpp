#include "core/app_interface.h"
#include "platform/lua/callback.h"
#include "platform/lua/class.h"
#include "startup/init_module.h"

namespace GameClient {

// Scripts start the two preloads (a per-frame task has no script form) and reach the views
// through the module. The views are no classes of the registry, so they have no script name;
// the view objects the module hands out still answer their operations.
void BindInitModule(lua_State* L) {
    using M = InitModule;
    scriptbind::Class<InitLoadingView>(L)
        .Property("_isOpen", [](InitLoadingView* v) { return v->isOpen(); })
        .Method("OpenView", &InitLoadingView::OpenView)
        .Method("CloseView", &InitLoadingView::CloseView)
        .Method("SetLoadingText", &InitLoadingView::SetLoadingText)
        .Method("ShowLoadingText", &InitLoadingView::ShowLoadingText)
        .Method("SetLoadingPercent", &InitLoadingView::SetLoadingPercent)
        .Method("ShowLoadingBar", &InitLoadingView::ShowLoadingBar)
        .Method("ShowVersionText", &InitLoadingView::ShowVersionText)
        .Method("ShowWaitingTips", &InitLoadingView::ShowWaitingTips)
        .Method("ShowDonwloadTips", [](InitLoadingView* v, const std::string& text, scriptbind::Callback<void()> ok,
                                       scriptbind::Callback<void()> cancel) {
            v->ShowDonwloadTips(
                text, [ok] { ok(); }, [cancel] { cancel(); });
        });
    scriptbind::Class<InitMsgBox>(L)
        .Property("_isOpen", [](InitMsgBox* b) { return b->isOpen(); })
        .Method("OpenView", &InitMsgBox::OpenView)
        .Method("CloseView", &InitMsgBox::CloseView)
        .Method("SetTitle", &InitMsgBox::SetTitle)
        .Method("SetContent", &InitMsgBox::SetContent)
        .Method("SetOKCallback", &InitMsgBox::SetOKCallback);
    scriptbind::Class<InitView>(L)
        .Property("_isOpen", [](InitView* v) { return v->isOpen(); })
        .Method("OpenView",
                [](InitView* v, scriptbind::Callback<void(const std::string&)> cb) {
                    v->OpenView([cb](const std::string& address) { cb(address); });
                })
        .Method("CloseView", &InitView::CloseView);
    scriptbind::Class<M>(L, "GameClient.InitModule")
        .Singleton()
        .Function("GetInstance", [] { return &M::GetInstance(); })
        .Method("ShowMsgBox", &M::ShowMsgBox)
        .Method("CloseLoadingView", &M::CloseLoadingView)
        .Method("LoadInitRes", [](M* m) { AppInterface::Start(m->LoadInitRes()); })
        .Method("UnloadInitRes", &M::UnloadInitRes)
        .Method("LoadDefaultRes", [](M* m) { AppInterface::Start(m->LoadDefaultRes()); })
        .Property("InitView", [](M* m) { return &m->GetInitView(); })
        .Property("InitLoadingView", [](M* m) { return &m->GetInitLoadingView(); });
}

}  // namespace GameClient
