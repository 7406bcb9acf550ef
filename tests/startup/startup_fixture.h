// The core fixture plus what the resource update works with: the resource database in the
// scratch folder, a fresh update manager, a loopback resource server, and short transport
// time-outs. Frames run on the manual clock; transfers are real, so every wait for them is
// bounded in real time as well.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../core/core_fixture.h"
#include "assets/asset_path_cache.h"
#include "core/file_writer.h"
#include "core/game_tool.h"
#include "core/sqlite_tool.h"
#include "core/zip_utility.h"
#include "http/http_server.h"
#include "platform/web/web_request.h"
#include "startup/launch_request_limits.h"
#include "startup/res_download_mgr.h"

class StartupTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        engine::web::Limits l;
        l.connectTimeoutSeconds = 2;
        l.lowSpeedSeconds = 1;
        engine::web::WebRequest::SetDefaultLimits(l);
        BeginStartup();
    }
    void TearDown() override {
        if (GameClient::ResDownloadMgr::IsCreated()) GameClient::ResDownloadMgr::GetInstance().Shutdown();
        GameClient::ResDownloader::SetDefaultOptions({});
        GameClient::LaunchRequestLimits::SetDefaults({});
        GameClient::FileWriter::SetFaultInjector(nullptr);
        engine::web::WebRequest::SetDefaultLimits({});
        CoreTest::TearDown();
    }

    // The manager of the current instance set, made on first use.
    GameClient::ResDownloadMgr& Mgr() { return GameClient::ResDownloadMgr::GetInstance(); }
    // A fresh instance set, as the next launch finds the process: the resource database is
    // opened again and the server's addresses are set again.
    void Renew() {
        CoreTest::Renew();
        BeginStartup();
    }

    // Steps frames until `done` holds; false when `maxFrames` frames or `seconds` of real
    // time pass first. *frames (when given) receives the frames run.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 100000, double seconds = 20,
                  int* frames = nullptr) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        int n = 0;
        while (!done() && n < maxFrames && std::chrono::steady_clock::now() < end) {
            Step();
            ++n;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (frames) *frames = n;
        return done();
    }

    static std::string Crc(const std::string& bytes) {
        auto crc = GameClient::GameTool::GetCRC32(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0xFFFFFFFF);
        return std::to_string(crc);
    }
    static std::string Bzip2(const std::string& text) {
        auto z = GameClient::ZipUtility::ZipData(std::vector<uint8_t>(text.begin(), text.end()));
        return std::string(z.begin(), z.end());
    }
    // A file list line for a file served with `content`.
    static std::string Line(const std::string& name, const std::string& path, const std::string& content,
                            int priority = 0) {
        return name + "|" + path + "|" + std::to_string(content.size()) + "|" + Crc(content) + "|" +
               std::to_string(priority) + "\n";
    }
    // Serves the file under the resource folder and returns its list line.
    std::string Serve(const std::string& name, const std::string& path, const std::string& content, int priority = 0) {
        server.SetBody("/res/android/" + path, content);
        return Line(name, path, content, priority);
    }
    std::string Persistent(const std::string& relative) const { return dir / ("persistent/" + relative); }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The ResInfo row of a bundle as "path|crc|version", or empty.
    std::string Row(const std::string& bundle) {
        GameClient::SqliteTool db;
        db.OpenDB(GameClient::SqliteTool::ConnectionString(Persistent("game.qdb")));
        auto r = db.ExecuteQuery("select FilePath,Crc,Version from ResInfo where BundleName = ?", {bundle});
        if (!r->Read()) return {};
        return r->GetString(0) + "|" + r->GetString(1) + "|" + std::to_string(r->GetInt64(2));
    }
    int WarningsWith(const std::string& part) const {
        int n = 0;
        for (auto& m : logs)
            if (m.type == engine::LogType::Warning && m.message.find(part) != std::string::npos) ++n;
        return n;
    }

    testsupport::HttpServer server;

private:
    void BeginStartup() {
        GameClient::AssetPathCache::GetInstance().InitDB();
        GameClient::GameConfig::SetServerConfig("res_url", server.Url("/res/"));
        GameClient::GameConfig::SetServerConfig("version_url", server.Url("/ver/"));
    }
};
