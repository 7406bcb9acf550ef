// The shell's own screens before the scripts run: the loading view (status text, progress bar,
// version texts, a waiting spinner, a download prompt), the message box and the server-select
// view. Each is made from a layout descriptor of the start-up bundle "ui/ui_initial.ab" and finds
// its elements by name through the descriptor's transform paths. A view without its layout
// (closed, or the descriptor not loaded) changes nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "assets/ui_prefab_desc.h"
#include "platform/engine/object.h"
#include "platform/engine/task.h"
#include "platform/engine/transform.h"
#include "platform/render/texture.h"
#include "platform/tween/sequence.h"
#include "ui/event_delegates.h"

namespace GameClient {

// Shared by the three views: the layout, its root while open, and the element look-up.
class InitViewBase {
public:
    bool isOpen() const { return _isOpen; }

protected:
    InitViewBase(const char* layoutDescName) : _layoutDescName(layoutDescName) {}
    // Makes the layout and hangs it under the UI root; false when no layout could be made.
    bool MakeLayout();
    void DestroyLayout();
    // The element registered under `name`, or null.
    engine::Transform* GetUIObj(const std::string& name) const;

    bool _isOpen = false;
    std::string _layoutBundlePath = "ui/ui_initial.ab";
    std::string _layoutDescName;
    engine::Ref<engine::Transform> _rootTransform;
    engine::Ref<UIPrefabDesc> _uiPrefabDesc;
};

class InitLoadingView : public InitViewBase {
public:
    using DownloadTipsCallBack = std::function<void()>;

    InitLoadingView() : InitViewBase("ui_init_loading_view_desc") {}
    void OpenView();
    void CloseView();
    // Kept always; shown while open, and again when the view opens.
    void SetLoadingText(const std::string& text);
    const std::string& loadingText() const { return _loadingText; }
    void ShowLoadingText(bool show);
    void SetLoadingPercent(float value);
    void ShowLoadingBar(bool show);
    void ShowVersionText(bool show);
    void ShowWaitingTips(bool show);
    void ShowDonwloadTips(const std::string& text, DownloadTipsCallBack ok, DownloadTipsCallBack cancel);
    // Loads "custom_res/initial_bg.png" of the streaming folder as the custom background.
    engine::Task LoadTexture();

    static constexpr const char* kCustomBgTexturePath = "custom_res/initial_bg.png";

private:
    std::string _loadingText;
    engine::Ref<engine::Texture2D> _customBgTexture;
    std::shared_ptr<engine::tween::Sequence> _waitingSequence;
};

class InitMsgBox : public InitViewBase {
public:
    InitMsgBox() : InitViewBase("ui_init_msg_box_desc") {}
    void OpenView();
    void CloseView();
    void SetTitle(const std::string& text);
    void SetContent(const std::string& text);
    void SetOKCallback(const EventDelegates::EventPosDelegate& callback);
};

class InitView : public InitViewBase {
public:
    using InitViewAction = std::function<void(const std::string& address)>;

    InitView() : InitViewBase("ui_init_view_desc") {}
    void OpenView(InitViewAction callback);
    void CloseView();

private:
    InitViewAction _callback;
};

}  // namespace GameClient
