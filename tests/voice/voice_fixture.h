// The engine fixture for the voice bridge: a fresh SDK, empty listener table and queue, fresh
// singletons, and a log that the SDK's thread may write to while the test reads it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../platform/engine/engine_fixture.h"
#include "sdk_hooks.h"
#include "voice/cloud_voice_im_interface.h"
#include "voice/cloud_voice_im_sdk.h"
#include "voice/cloud_voice_log_print.h"
#include "voice/encoding_helper.h"
#include "voice/event_listener_manager.h"

// Hears the application quit, in the order components were added.
class QuitProbe : public engine::MonoBehaviour {
public:
    std::function<void()> onQuit;
    void OnApplicationQuit() override {
        if (onQuit) onQuit();
    }
};

class VoiceTest : public EngineTest {
protected:
    struct Line {
        engine::LogMessage message;
        std::thread::id thread;
    };

    void SetUp() override {
        EngineTest::SetUp();
        engine::Debug::SetSink([this](const engine::LogMessage& m) {
            std::lock_guard guard(_linesMutex);
            _lines.push_back({m, std::this_thread::get_id()});
        });
        cvimtest::Reset();
        Forget();
    }
    void TearDown() override {
        cvimtest::Reset();  // joins the SDK's thread before anything it could touch goes
        Forget();
        EngineTest::TearDown();
    }

    // Waits for the SDK's thread to deliver every answer, then runs the next frame.
    void Settle() {
        ASSERT_EQ(cvimtest::WaitIdle(10000), 1) << "the SDK's thread did not go idle";
        Step();
    }

    CloudVoiceIM::CloudVoiceImSDK& Sdk() { return *CloudVoiceIM::CloudVoiceImSDK::instance(); }
    // The facade, created and with the SDK initialised.
    CloudVoiceIM::CloudVoiceImSDK& StartedSdk() {
        EXPECT_EQ(Sdk().Init(7, 1234, "/tmp/voice", true), 0);
        return Sdk();
    }

    std::vector<Line> Lines() {
        std::lock_guard guard(_linesMutex);
        return _lines;
    }
    // Messages of the engine log that contain `part`, in order.
    std::vector<std::string> Messages(const std::string& part) {
        std::vector<std::string> out;
        for (auto& l : Lines())
            if (l.message.message.find(part) != std::string::npos) out.push_back(l.message.message);
        return out;
    }
    bool Has(const std::string& message) {
        for (auto& l : Lines())
            if (l.message.message == message) return true;
        return false;
    }
    void ClearLines() {
        std::lock_guard guard(_linesMutex);
        _lines.clear();
    }

private:
    static void Forget() {
        std::deque<CloudVoiceIM::InvokeEventClass> stale;
        CloudVoiceIM::CloudVoiceImInterface::eventQueue().GetData(stale);
        CloudVoiceIM::EventListenerManager::UnInit();
        CloudVoiceIM::CloudVoiceLogPrint::setLogLevel(1);
    }

    std::mutex _linesMutex;
    std::vector<Line> _lines;
};
