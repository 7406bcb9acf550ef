/*
 * Update counts frames until the measuring time has passed, then stores the rate that OnGUI draws
 * on each call.
 */
#include "ui/fps_monitor.h"

#include <cmath>
#include <string>

#include "platform/engine/application.h"
#include "platform/engine/time.h"

void FPSMonitor::Start() {
    _timePassed = 0;
    _style.fontSize = 14;
    _style.background = false;
    _style.textColor = engine::Color{1, 0.5f, 0, 1};
}

void FPSMonitor::Update() {
    ++_frameCount;
    _timePassed += engine::Time::unscaledDeltaTime();
    // The division uses the time really elapsed, not _measureTime: 63 frames in 1.05 seconds give
    // 60.
    if (_timePassed >= _measureTime) {
        // rint rounds a half to the even neighbour in the default rounding mode.
        _FPS = static_cast<int>(std::rint(static_cast<double>(_frameCount) / _timePassed));
        _frameCount = 0;
        _timePassed = 0;
    }
}

void FPSMonitor::OnGUI() {
    float top = static_cast<float>(engine::Screen::height()) - 50;
    engine::gui::Label({0, top, 100, 50}, "FPS: " + std::to_string(_FPS), _style);
}
