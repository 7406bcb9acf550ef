// A fresh player on a manual clock for each test.
#pragma once

#include <gtest/gtest.h>

#include "engine/scene.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::SetClock(&clock);
        engine::Player::Instance().ResetForTests();
        engine::Debug::ResetForTests();
        // Set after the reset, which TearDown also uses to let go of this sink. The sink captures
        // the fixture, so it must not outlive it.
        engine::Debug::SetSink([this](const engine::LogMessage& m) { logs.push_back(m); });
    }
    void TearDown() override {
        engine::Player::Instance().ResetForTests();
        engine::Debug::ResetForTests();
        // The clock is a member and dies with the fixture, so the engine must drop its pointer.
        // This comes last, after the player has been reset.
        engine::Time::SetClock(nullptr);
    }
    // Advances the clock, then runs one frame.
    void Step(double seconds = 1.0 / 30) {
        clock.Advance(seconds);
        engine::Player::Instance().RunFrame();
    }
    bool Logged(engine::LogType type, const std::string& part) const {
        for (auto& m : logs)
            if (m.type == type && m.message.find(part) != std::string::npos) return true;
        return false;
    }

    engine::ManualClock clock{100.0};
    std::vector<engine::LogMessage> logs;
};
