// A fresh player on a manual clock, with helpers that pack bundles in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine/engine_fixture.h"
#include "platform/bundles/asset_bundle.h"
#include "platform/bundles/bundle_writer.h"

class BundleTest : public EngineTest {
protected:
    static std::vector<uint8_t> Pack(const engine::BundleWriter& w) {
        std::vector<uint8_t> bytes;
        engine::BundleStatus s = w.Finish(bytes);
        EXPECT_TRUE(s.ok()) << s.message;
        return bytes;
    }
    static engine::AssetBundle* Open(const engine::BundleWriter& w) {
        return engine::AssetBundle::LoadFromMemory(Pack(w));
    }
    // Adds an asset, failing the test when the writer refuses it.
    static void Add(engine::BundleWriter& w, const std::string& name, const std::string& type,
                    const std::string& fields = "{}", std::vector<uint8_t> blob = {}) {
        engine::BundleStatus s = w.AddAsset(name, type, fields, std::move(blob));
        ASSERT_TRUE(s.ok()) << s.message;
    }
    bool LoggedError(const std::string& part) const { return Logged(engine::LogType::Error, part); }
};
