/*
 * Builds the start-up screens from prefab layouts and drives their elements by name. OpenView sets
 * the open flag and asks the shared base for a layout; the other methods then look elements up
 * through GetUIObj, which yields null without a layout, so a call on a closed view does not touch
 * the screen. CloseView undoes this and makes the view ready to open again. For the loading view,
 * LoadTexture must finish before OpenView, since the background is applied there and nowhere else.
 */
#include "startup/init_views.h"

#include "assets/asset_manager.h"
#include "core/file_utils.h"
#include "core/game_config.h"
#include "core/user_record.h"
#include "platform/bundles/image_decode.h"
#include "platform/engine/application.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "platform/render/sprite.h"
#include "platform/ui/image.h"
#include "platform/ui/input_field.h"
#include "platform/web/web_request.h"
#include "startup/startup_texts.h"
#include "ui/transform_extension.h"
#include "ui/ui_manager.h"

namespace GameClient {

// Both references are stored before the root is tested, so after a failure they hold whatever
// CreateLayout gave. GetUIObj needs both to be live and then returns null.
bool InitViewBase::MakeLayout() {
    UIPrefabDesc* desc = nullptr;
    engine::Transform* root = UIManager::GetInstance().CreateLayout(_layoutBundlePath, _layoutDescName, desc);
    _uiPrefabDesc = desc;
    _rootTransform = root;
    if (!root) return false;
    UIManager::GetInstance().AddToUIRoot(root);
    return true;
}

// Resets the root reference but keeps the descriptor. That is enough to stop look-ups, because
// GetUIObj tests the root too.
void InitViewBase::DestroyLayout() {
    if (engine::Transform* root = _rootTransform.Get()) engine::Object::Destroy(root->gameObject());
    _rootTransform.Reset();
}

engine::Transform* InitViewBase::GetUIObj(const std::string& name) const {
    engine::Transform* root = _rootTransform.Get();
    UIPrefabDesc* desc = _uiPrefabDesc.Get();
    if (!root || !desc) return nullptr;
    auto path = desc->GetTransformPath(name);
    if (!path) return nullptr;
    // An empty path stands for the layout's root itself. Otherwise the path is searched from the
    // root: a name registered with "Panel/Bar" gives root->Find("Panel/Bar"), which may still be
    // null, so callers test the result.
    return path->empty() ? root : root->Find(*path);
}

// --- the loading view ---

void InitLoadingView::OpenView() {
    if (_isOpen) return;
    // Set before the layout is made and left set if that fails. A second OpenView then does
    // nothing until CloseView has cleared the flag.
    _isOpen = true;
    if (!MakeLayout()) return;
    // Applies the text that was stored while the view was closed. This must follow MakeLayout, as
    // the text element does not exist before it.
    SetLoadingText(_loadingText);
    if (auto* t = GetUIObj("AppVersionTxt"))
        TransformExtension::SetText(t, "AppVersion: " + GameConfig::GetClientConfig("AppVersion", "0.0.0"));
    if (auto* t = GetUIObj("ResVersionTxt"))
        TransformExtension::SetText(t,
                                    "ResVersion:" + ResVersionText(UserRecord::GetInstance().GetInt("ResVersion", 0)));
    engine::Texture2D* background = _customBgTexture.Get();
    // Needs both the config switch and a texture already loaded by LoadTexture. If either is
    // missing, the layout keeps its own image.
    if (GameConfig::GetClientConfigBool("CustomResMode", false) && background) {
        engine::Transform* t = GetUIObj("Image");
        auto* image = t ? t->gameObject()->GetComponent<engine::ui::Image>() : nullptr;
        if (image) {
            // The rectangle covers the whole texture: a 1920 by 1080 image gives {0, 0, 1920,
            // 1080}.
            auto* sprite = engine::Object::New<engine::Sprite>(
                "initial_bg", background,
                engine::Rect{0, 0, static_cast<float>(background->width()), static_cast<float>(background->height())},
                engine::Vector2{0, 0});
            image->SetSprite(sprite);
            image->SetMaterial(AssetManager::GetInstance().GetMaterial("default.ab", "mat_ui_default"));
        }
    }
}

void InitLoadingView::CloseView() {
    if (!_isOpen) return;
    _isOpen = false;
    // The spinner animates a transform of the layout, so it is killed before DestroyLayout removes
    // that transform.
    if (_waitingSequence) {
        _waitingSequence->Kill();
        _waitingSequence.reset();
    }
    DestroyLayout();
    // The view owns the background texture. It goes after the layout whose sprite shows it, and a
    // reopened view has no custom background unless LoadTexture has run again.
    if (engine::Texture2D* background = _customBgTexture.Get()) engine::Object::Destroy(background);
    _customBgTexture.Reset();
}

void InitLoadingView::SetLoadingText(const std::string& text) {
    _loadingText = text;
    if (!_isOpen) return;
    if (auto* t = GetUIObj("LoadingTxt")) TransformExtension::SetText(t, text);
}

void InitLoadingView::ShowLoadingText(bool show) {
    if (!_isOpen) return;
    if (auto* t = GetUIObj("LoadingTxt")) TransformExtension::SetVisible(t, show);
}

void InitLoadingView::SetLoadingPercent(float value) {
    if (!_isOpen) return;
    if (auto* t = GetUIObj("LoadingBar")) TransformExtension::SetPercent(t, value);
}

void InitLoadingView::ShowLoadingBar(bool show) {
    if (!_isOpen) return;
    if (auto* t = GetUIObj("jdt_bg")) TransformExtension::SetVisible(t, show);
}

// Needs no test of the open flag, because GetUIObj returns null once the root is gone.
void InitLoadingView::ShowVersionText(bool show) {
    if (auto* t = GetUIObj("ResVersionTxt")) TransformExtension::SetVisible(t, show);
    if (auto* t = GetUIObj("AppVersionTxt")) TransformExtension::SetVisible(t, show);
}

void InitLoadingView::ShowWaitingTips(bool show) {
    if (!_isOpen) return;
    engine::Transform* waiting = GetUIObj("Waiting");
    if (show) {
        // A second show while the spinner runs keeps the existing sequence, so two rotations never
        // turn the same element. The handle stays in the field so that hiding or CloseView can
        // kill it.
        if (!_waitingSequence && waiting) {
            _waitingSequence = engine::tween::MakeSequence();
            _waitingSequence->Append(TransformExtension::DORotateUI(waiting, -360, 1));
            _waitingSequence->SetLoops(-1);
        }
    } else if (_waitingSequence) {
        _waitingSequence->Kill();
        _waitingSequence.reset();
    }
    // Runs for both cases, after the sequence has been started or killed.
    if (waiting) TransformExtension::SetVisible(waiting, show);
}

void InitLoadingView::ShowDonwloadTips(const std::string& text, DownloadTipsCallBack ok, DownloadTipsCallBack cancel) {
    engine::Transform* tips = GetUIObj("tips");
    if (!tips) return;
    TransformExtension::SetVisible(tips, true);
    if (auto* t = GetUIObj("download_txt")) TransformExtension::SetText(t, text);
    // The click handlers hold this reference rather than the raw pointer and look it up again at
    // the click, since CloseView may have destroyed the panel by then.
    engine::Ref<engine::Transform> tipsRef(tips);
    // Builds the handler for either button: hide the panel, then run that button's own callback.
    // An empty callback is allowed and leaves a button that just closes the prompt. Hiding comes
    // first, so a callback that opens a new prompt is not hidden again afterwards.
    auto button = [tipsRef](DownloadTipsCallBack then) {
        return EventDelegates::EventPosDelegate([tipsRef, then](float, float) {
            if (engine::Transform* t = tipsRef.Get()) TransformExtension::SetVisible(t, false);
            if (then) then();
        });
    };
    if (auto* t = GetUIObj("ok_btn")) TransformExtension::AddClickEventListener(t, button(std::move(ok)));
    if (auto* t = GetUIObj("cancel_btn")) TransformExtension::AddClickEventListener(t, button(std::move(cancel)));
}

// A coroutine that yields a frame at a time until the request is done. A missing or undecodable
// image leaves _customBgTexture as it was, and the awaiting code carries on in both cases.
engine::Task InitLoadingView::LoadTexture() {
    std::string path = FileUtils::CombinePath(engine::Application::streamingAssetsPath(), kCustomBgTexturePath);
    auto request = engine::web::WebRequest::Get(path);
    request->Send();
    while (!request->isDone()) co_await engine::WaitForNextFrame();
    if (request->result() != engine::web::Result::Success) co_return;  // no custom background: nothing to say
    try {
        engine::DecodedImage image;
        std::string error;
        // Turns a decode failure into an exception so that the handler below logs it together with
        // anything else thrown here.
        if (!engine::DecodeImage(request->bytes(), image, error)) throw std::runtime_error(error);
        auto* texture = engine::Object::New<engine::Texture2D>("initial_bg", image.width, image.height);
        // The pixel buffer is moved out, so image.rgba must not be used after this call.
        texture->SetPixels32(image.width, image.height, std::move(image.rgba));
        // Stored last, so OpenView finds a texture with its pixels already set.
        _customBgTexture = texture;
    } catch (const std::exception& e) {
        engine::Debug::LogError(std::string("[InitModule:LoadTexture] ") + e.what());
    }
}

// --- the message box ---

void InitMsgBox::OpenView() {
    if (_isOpen) return;
    _isOpen = true;
    // The result is not needed: without a layout the setters find no element and do nothing.
    MakeLayout();
}

void InitMsgBox::CloseView() {
    if (!_isOpen) return;
    _isOpen = false;
    DestroyLayout();
}

// Unlike the loading text, the title is not remembered. It must be set after OpenView, and the
// same holds for the content and the OK callback.
void InitMsgBox::SetTitle(const std::string& text) {
    if (!_isOpen) return;
    if (auto* t = GetUIObj("Title")) TransformExtension::SetText(t, text);
}

void InitMsgBox::SetContent(const std::string& text) {
    if (!_isOpen) return;
    if (auto* t = GetUIObj("Content")) TransformExtension::SetText(t, text);
}

void InitMsgBox::SetOKCallback(const EventDelegates::EventPosDelegate& callback) {
    if (!_isOpen) return;
    if (auto* t = GetUIObj("OKButton")) TransformExtension::AddClickEventListener(t, callback);
}

// --- the server-select view ---

void InitView::OpenView(InitViewAction callback) {
    if (_isOpen) return;
    _isOpen = true;
    // Replaced on each real opening; a callback passed while the view is open is dropped by the
    // test above.
    _callback = std::move(callback);
    if (!MakeLayout()) return;
    engine::Transform* start = GetUIObj("StartButton");
    if (!start) return;
    TransformExtension::AddClickEventListener(
        start, EventDelegates::EventPosDelegate([this](float, float) {
            if (!_callback) return;
            engine::Transform* ip = GetUIObj("ServerIP");
            auto* field = ip ? ip->gameObject()->GetComponentInChildren<engine::ui::InputField>(true) : nullptr;
            _callback(field ? field->text() : std::string());
        }));
}

void InitView::CloseView() {
    if (!_isOpen) return;
    _isOpen = false;
    DestroyLayout();
    _uiPrefabDesc.Reset();
}

}  // namespace GameClient
