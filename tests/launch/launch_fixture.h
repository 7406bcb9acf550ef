// A whole launch of the demo game in this process: the demo's installation in a scratch folder
// (keys made for the run), the publisher serving version 2 on loopback, and the launcher,
// driven frame by frame on the manual clock so that the update steps' pauses cost no real
// time. Transfers are real, so every wait for them is bounded in real time as well.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "assets/asset_manager.h"
#include "common/temp_dir.h"
#include "core/app_interface.h"
#include "core/game_constants.h"
#include "core/sqlite_tool.h"
#include "core/user_record.h"
#include "engine_fixture.h"
#include "http/fault_script.h"
#include "http/http_server.h"
#include "launch/demo_install.h"
#include "launch/launcher.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/input_source.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/web/web_request.h"
#include "publisher/publisher.h"
#include "startup/launch_request_limits.h"
#include "startup/res_downloader.h"
#include "ui/ui_manager.h"

class LaunchTest : public EngineTest {
protected:
    using GameStateID = GameClient::GameStateID;

    void SetUp() override {
        EngineTest::SetUp();
        engine::web::Limits limits;
        limits.connectTimeoutSeconds = 2;
        limits.lowSpeedSeconds = 2;
        engine::web::WebRequest::SetDefaultLimits(limits);
        engine::ui::Input::SetSource(&input);
        auto sink = [this](const engine::LogMessage& m) {
            logs.push_back(m);
            logFrames.push_back(engine::Time::frameCount());
        };
        engine::Debug::SetSink(sink);
        install = std::make_unique<launchtest::DemoInstall>(dir.path());
        tools::Publisher::Options o;
        o.signingKey = install->signingKey();
        o.resourceFolder = install->server().string();
        o.version = 2;
        o.maxLifeSeconds = 120;
        o.log = [this](const std::string& line) {
            std::lock_guard lock(_requestsMutex);
            _requests.push_back(line);
        };
        publisher = std::make_unique<tools::Publisher>(o);
        faults = std::make_unique<testsupport::FaultScript>(publisher->server());
        // A small screen of the reference shape: the engine paints every frame in software.
        launcher = std::make_unique<launchtest::Launcher>(
            launchtest::Launcher::Options{dir.path(), ServerListUrl(), install->signingKey(), 320, 180, sink});
    }
    void TearDown() override {
        // A failed launch is read from its errors and warnings.
        if (HasFailure())
            for (const auto& m : logs)
                if (m.type != engine::LogType::Log)
                    std::printf("[%s] %s\n", engine::LogTypeName(m.type), m.message.c_str());
        launcher.reset();
        GameClient::AppInterface::Unbind();
        faults.reset();
        publisher.reset();
        engine::ui::Input::SetSource(nullptr);
        engine::web::WebRequest::SetDefaultLimits({});
        GameClient::LaunchRequestLimits::SetDefaults({});
        GameClient::ResDownloader::SetDefaultOptions({});
        EngineTest::TearDown();
    }

    std::string ServerListUrl() const { return publisher->BaseUrl() + "/pz/api_active.php"; }

    // The player program's arguments for a launch of this installation, followed by `more`.
    std::vector<std::string> PlayerArguments(const std::vector<std::string>& more) {
        const std::filesystem::path& root = dir.path();
        std::vector<std::string> args = {"--streaming",   (root / "streaming").string(),
                                         "--persistent",  (root / "persistent").string(),
                                         "--data",        (root / "data").string(),
                                         "--resources",   (root / "resources").string(),
                                         "--secret-file", dir.Write("secret.txt", install->signingKey() + "\n"),
                                         "--root-url",    "dev=" + ServerListUrl(),
                                         "--screen",      "320x180"};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }

    // Steps frames until `done` holds; false when `maxFrames` frames or `seconds` of real time
    // pass first.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 5000, double seconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (int n = 0; !done(); ++n) {
            if (n >= maxFrames || std::chrono::steady_clock::now() >= end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }
    bool RunToState(GameStateID id, int maxFrames = 5000) {
        return RunUntil([&] { return launcher->current() == id; }, maxFrames);
    }
    // A launch from its first frame to `frames` frames into Playing.
    bool LaunchToPlaying(int frames = 3) {
        launcher->Begin();
        if (!RunToState(GameStateID::Playing)) return false;
        for (int i = 0; i < frames; ++i) Step();
        return true;
    }
    int Frame() const { return engine::Time::frameCount(); }

    // The publisher's request lines so far (the ticket redacted), and those whose target
    // starts with `prefix`.
    std::vector<std::string> Requests(const std::string& prefix = "") {
        std::lock_guard lock(_requestsMutex);
        std::vector<std::string> out;
        for (const auto& line : _requests)
            if (line.rfind("GET " + prefix, 0) == 0) out.push_back(line);
        return out;
    }
    void ClearRequests() {
        std::lock_guard lock(_requestsMutex);
        _requests.clear();
    }

    // The rows of ResInfo as "name|path|crc|version", in name order.
    std::vector<std::string> Rows() {
        GameClient::SqliteTool db;
        db.OpenDB(GameClient::SqliteTool::ConnectionString((install->persistent() / "game.qdb").string()));
        std::vector<std::string> rows;
        if (!db.IsOpen()) return rows;
        auto r = db.ExecuteQuery("select BundleName,FilePath,Crc,Version from ResInfo order by BundleName");
        while (r && r->Read())
            rows.push_back(r->GetString(0) + "|" + r->GetString(1) + "|" + r->GetString(2) + "|" +
                           std::to_string(r->GetInt64(3)));
        return rows;
    }
    // The rows of the database, each checked against its file: "name|crc" for each row whose
    // file is whole, "name|BAD" for one that lies.
    std::vector<std::string> CheckedRows() {
        namespace fs = std::filesystem;
        const fs::path persistent = install->persistent();
        GameClient::SqliteTool db;
        db.OpenDB(GameClient::SqliteTool::ConnectionString((persistent / "game.qdb").string()));
        std::vector<std::string> rows;
        if (!db.IsOpen()) return {"no database"};
        auto check = db.ExecuteQuery("PRAGMA integrity_check");
        if (!check || !check->Read() || check->GetString(0) != "ok") return {"damaged database"};
        check->Close();
        auto r = db.ExecuteQuery("select BundleName,FilePath,Crc from ResInfo order by BundleName");
        while (r && r->Read()) {
            fs::path file = persistent / r->GetString(1);
            bool whole = fs::is_regular_file(file) && launchtest::FileCrc(file) == r->GetString(2);
            rows.push_back(r->GetString(0) + (whole ? "|" + r->GetString(2) : "|BAD"));
        }
        return rows;
    }
    // The row a download of version 2 leaves for the bundle.
    std::string DownloadedRow(const std::string& bundle) {
        return bundle + "|" + bundle + "|" + launchtest::FileCrc(install->server() / bundle) + "|1";
    }
    // What the scripts' preload loaded of the hero bundle.
    static std::string HeroText() {
        auto* info = GameClient::AssetManager::GetInstance().GetTextAsset("game/hero.ab", "hero_info");
        return info ? info->text() : "<not loaded>";
    }
    int StoredVersion() { return GameClient::UserRecord::GetInstance().GetInt("ResVersion", -1); }

    static const std::string& Words(int i) { return GameClient::GameConstants::LoadingWords[static_cast<size_t>(i)]; }
    // Every error and warning logged, one a line.
    std::string ProblemsLogged() const {
        std::string out;
        for (const auto& m : logs)
            if (m.type != engine::LogType::Log)
                out += std::string(engine::LogTypeName(m.type)) + ": " + m.message + "\n";
        return out;
    }
    // The frame of the first log line that starts with `prefix`, or -1.
    int FrameLogged(const std::string& prefix) const {
        for (size_t i = 0; i < logs.size(); ++i)
            if (logs[i].message.rfind(prefix, 0) == 0) return logFrames[i];
        return -1;
    }
    void ClearLogs() {
        logs.clear();
        logFrames.clear();
    }
    int LogCount(const std::string& part) const {
        int n = 0;
        for (const auto& m : logs)
            if (m.message.find(part) != std::string::npos) ++n;
        return n;
    }

    // The first active scene object of that name, and what its text or image shows.
    static engine::GameObject* Find(const std::string& name) { return engine::GameObject::Find(name); }
    static int CountObjects(const std::string& name) {
        int n = 0;
        for (auto* go : engine::GameObject::All())
            if (go->name() == name && !go->IsDestroyed()) ++n;
        return n;
    }
    static std::string TextOf(const std::string& name) {
        auto* go = Find(name);
        auto* text = go ? go->GetComponent<engine::ui::Text>() : nullptr;
        return text ? text->text() : "<none>";
    }
    static float FillOf(const std::string& name) {
        auto* go = Find(name);
        auto* image = go ? go->GetComponent<engine::ui::Image>() : nullptr;
        return image ? image->fillAmount() : -1;
    }
    // Presses and releases the pointer over the middle of the object, as a finger on the
    // screen would, through the event system; then one frame.
    void Tap(engine::GameObject* target) {
        auto* rect = dynamic_cast<engine::ui::RectTransform*>(target->transform());
        ASSERT_NE(rect, nullptr);
        auto corners = rect->GetWorldCorners();
        engine::Vector3 middle{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2,
                               (corners[0].z + corners[2].z) / 2};
        engine::Vector3 screen = GameClient::UIManager::GetInstance().GetCamera()->WorldToScreenPoint(middle);
        input.Press(0, {screen.x, screen.y});
        input.Release(0);
        Step();
    }

    testsupport::TempDir dir;
    std::unique_ptr<launchtest::DemoInstall> install;
    std::unique_ptr<tools::Publisher> publisher;
    std::unique_ptr<testsupport::FaultScript> faults;  // on the publisher's paths
    std::unique_ptr<launchtest::Launcher> launcher;
    engine::ui::SimulatedInput input;
    std::vector<int> logFrames;  // the frame of each line of `logs`

private:
    std::mutex _requestsMutex;
    std::vector<std::string> _requests;
};
