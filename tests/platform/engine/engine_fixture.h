// A fresh engine on a manual clock for each test: the test's own instance set, opened when the
// fixture is made (so members of derived fixtures are made in it) and closed by TearDown while
// every member is still there to hear what the closing logs. A SetUp after a TearDown opens a
// fresh one.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/instance_set.h"
#include "platform/engine/scene.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!instances) instances.emplace();
        Begin();
    }
    void TearDown() override {
        instances.reset();
        engine::Time::SetClock(nullptr);
    }
    // Closes this test's instance set and opens a fresh one, as a new process finds the engine.
    void Renew() {
        instances.reset();
        instances.emplace();
        Begin();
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
    int LogCount(engine::LogType type, const std::string& part) const {
        int n = 0;
        for (auto& m : logs) n += m.type == type && m.message.find(part) != std::string::npos;
        return n;
    }

    engine::ManualClock clock{100.0};
    std::vector<engine::LogMessage> logs;
    std::optional<engine::InstanceSet> instances{std::in_place};

private:
    void Begin() {
        engine::Time::SetClock(&clock);
        engine::Debug::SetSink([this](const engine::LogMessage& m) { logs.push_back(m); });
    }
};
