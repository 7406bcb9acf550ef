// The frame-rate overlay: the frames of each second of real time, counted and shown as
// "FPS: n" in the lower-left corner of the screen. Attached to the entry object at start-up when
// the client setting "ShowFPS" is on.
//
// The rate is frames over the seconds measured, taken to the nearest whole number with a half
// going to the even neighbour; it is measured on unscaled time, so a slowed or paused game
// still shows how fast frames come.
#pragma once

#include "platform/engine/component.h"
#include "platform/ui/gui.h"

struct lua_State;

class FPSMonitor : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "FPSMonitor"; }
    // The last measured rate; 0 until a second has passed.
    int fps() const { return _FPS; }

protected:
    void Start() override;
    void Update() override;
    void OnGUI() override;

private:
    float _measureTime = 1;
    float _timePassed = 0;
    int _frameCount = 0;
    int _FPS = 0;
    engine::gui::GUIStyle _style;
};

namespace GameClient {
// The script view, "FPSMonitor": nothing of its own, the engine calls it.
void BindFPSMonitor(lua_State* L);
}  // namespace GameClient
