// A whole launch of the demo game, from Init to Playing, in this process against the
// publisher on loopback (tests/support/launch). One kind per program (BENCH_LAUNCH):
//
//   "uptodate"  the resources are current: the version check alone. The pause the start-up
//               takes by design is the version step's 1 s.
//   "update"    a fresh install updated to the demo's version 2 (the hero and a new map
//               downloaded). The pauses by design: the version step's 1 s and the list's 1 s.
//
// Each launch runs paced, as the player program runs it (Player::Run at the target frame rate
// on the real clock), and again unpaced on a manual clock stepped 1/45 s a frame, whose real
// time is the launch's own work. The figures are the medians, beside the fixed pauses; the
// overhead is the paced time above them.
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../core/timing.h"
#include "assets/asset_manager.h"
#include "common/temp_dir.h"
#include "launch/demo_install.h"
#include "launch/launcher.h"
#include "platform/engine/log.h"
#include "platform/engine/scene.h"
#include "publisher/publisher.h"

using GameClient::GameStateID;

namespace {

constexpr double kFps = 45;  // the start-up's frame rate, set by the application delegate
const std::string kKind = BENCH_LAUNCH;
const bool kUpdate = kKind == "update";
const double kPauseSeconds = kUpdate ? 2.0 : 1.0;
const int kRounds = kUpdate ? 5 : 7;

struct Run {
    double seconds = 0;  // Init entered to Playing entered
    int frames = 0;
};

// Where Init's frames go, task by task: each preload request from the frame its predecessor
// ended in to the frame its own load ended in (the frame at the end of which it is seen
// finished), then the background picture and the change to FirstEnter. Watched at the end of
// every frame through the asset manager's live requests, which the preload keeps.
class InitTrace {
public:
    void Begin(int initFrame) {
        _last = initFrame;
        _nextId = 1;
        _open.clear();
        _parts.clear();
    }
    // At the end of a frame while Init is current.
    void Observe() {
        auto& assets = GameClient::AssetManager::GetInstance();
        const int now = engine::Time::frameCount();
        while (const auto* r = assets.FindRequest(_nextId)) {
            std::string bundle = r->BundleInfo ? r->BundleInfo->AssetBundleName() : "?";
            _open.push_back({_nextId++, (bundle == "default.ab" ? "" : bundle + ":") + r->AssetName});
        }
        for (auto it = _open.begin(); it != _open.end();) {
            const auto* r = assets.FindRequest(it->id);
            if (r && r->IsRunning) {
                ++it;
                continue;
            }
            Add(it->name, now);
            it = _open.erase(it);
        }
    }
    // Init left in `frame`.
    std::string End(int frame) {
        Add("texture+view", frame);
        std::string out;
        for (auto& p : _parts) out += (out.empty() ? "" : " ") + p;
        return out;
    }

private:
    struct Open {
        int id;
        std::string name;
    };
    void Add(const std::string& name, int frame) {
        _parts.push_back(name + " " + std::to_string(frame - _last));
        _last = frame;
    }
    int _last = 0;
    int _nextId = 1;
    std::vector<Open> _open;
    std::vector<std::string> _parts;
};

// One installation with its publisher, serving version 2.
struct Site {
    testsupport::TempDir dir;
    launchtest::DemoInstall install{dir.path()};
    std::unique_ptr<tools::Publisher> publisher;
    std::unique_ptr<launchtest::Launcher> launcher;

    Site() {
        tools::Publisher::Options o;
        o.signingKey = install.signingKey();
        o.resourceFolder = install.server().string();
        o.version = 2;
        o.log = [](const std::string&) {};
        publisher = std::make_unique<tools::Publisher>(o);
        launcher = std::make_unique<launchtest::Launcher>(
            launchtest::Launcher::Options{dir.path(), publisher->BaseUrl() + "/pz/api_active.php", install.signingKey(),
                                          1280, 720, [](const engine::LogMessage&) {}});
    }
    // Frames and seconds spent in each state of the last launch, up to Playing.
    std::string Breakdown() const {
        std::string out;
        const auto& e = launcher->entered();
        for (size_t i = 0; i + 1 < e.size(); ++i) {
            char part[96];
            std::snprintf(part, sizeof part, "%s%s %d/%.3fs", out.empty() ? "" : ", ",
                          GameClient::GameStateName(e[i].id), e[i + 1].frame - e[i].frame,
                          e[i + 1].seconds - e[i].seconds);
            out += part;
        }
        return out;
    }
    Run Measured() const {
        auto init = launcher->entered().front();
        for (const auto& e : launcher->entered())
            if (e.id == GameStateID::Playing) return {e.seconds - init.seconds, e.frame - init.frame};
        std::fprintf(stderr, "bench_launch_%s: the launch did not reach Playing (%s)\n", kKind.c_str(),
                     launcher->Path().c_str());
        std::exit(1);
    }
    // Paced on the real clock, as the player program runs; the quit path once Playing is entered.
    Run Paced() {
        engine::Time::SetClock(nullptr);
        launcher->Begin();
        auto& player = engine::Player::Instance();
        bool inInit = false;
        player.AddHook(engine::FramePhase::Destroy, [this, &inInit] {
            auto state = launcher->current();
            if (state == GameStateID::Init) {
                if (!inInit) trace.Begin(launcher->entered().front().frame);
                inInit = true;
                trace.Observe();
            } else if (inInit) {
                inInit = false;
                initBreakdown = trace.End(*launcher->FrameEntered(GameStateID::FirstEnter));
            }
            if (state == GameStateID::Playing) engine::Application::Quit();
        });
        player.Run(static_cast<int>(60 * kFps));
        Run r = Measured();
        breakdown = Breakdown();
        launcher->End();
        return r;
    }
    std::string breakdown;
    InitTrace trace;
    std::string initBreakdown;
    // Back to back on a manual clock: the real time is the launch's own work.
    Run Unpaced() {
        engine::ManualClock clock{100.0};
        engine::Time::SetClock(&clock);
        launcher->Begin();
        auto& player = engine::Player::Instance();
        for (int n = 0; n < 100000 && launcher->current() != GameStateID::Playing; ++n) {
            clock.Advance(1.0 / kFps);
            player.RunFrame();
        }
        Run r = Measured();
        launcher->End();
        engine::Time::SetClock(nullptr);
        return r;
    }
};

}  // namespace

int main() {
    engine::Debug::SetSink([](const engine::LogMessage&) {});
    std::vector<double> paced, pacedFrames, work;
    std::unique_ptr<Site> site;
    for (int round = 0; round < kRounds; ++round) {
        // An update starts from a fresh install every time; up to date, from one that the first
        // two launches brought to version 2 and stored it.
        auto fresh = [&] {
            site = std::make_unique<Site>();
            if (!kUpdate) {
                site->Unpaced();
                site->Unpaced();
            }
        };
        if (kUpdate || !site) fresh();
        Run p = site->Paced();
        std::string breakdown = site->breakdown;
        std::string initBreakdown = site->initBreakdown;
        paced.push_back(p.seconds);
        pacedFrames.push_back(p.frames);
        if (kUpdate) fresh();
        work.push_back(site->Unpaced().seconds);
        std::printf("round %d: paced %.3f s in %d frames (%s), unpaced %.3f s\n", round, p.seconds, p.frames,
                    breakdown.c_str(), work.back());
        std::printf("  Init by task, frames: %s\n", initBreakdown.c_str());
    }
    site.reset();

    double t = bench::Median(paced), f = bench::Median(pacedFrames), w = bench::Median(work);
    double pauseFrames = kPauseSeconds * kFps;
    std::string name = "launch_" + kKind;
    bench::PrintFigure((name + "_time").c_str(), t, "s", "fixed_pauses", kPauseSeconds, kPauseSeconds / t);
    bench::PrintFigure((name + "_frames").c_str(), f, "frames", "pause_frames", pauseFrames, pauseFrames / f);
    double overhead = (t - kPauseSeconds) * 1000;
    bench::PrintFigure((name + "_overhead").c_str(), overhead, "ms", "fixed_pauses", kPauseSeconds * 1000,
                       kPauseSeconds * 1000 / overhead);
    bench::PrintFigure((name + "_work").c_str(), w * 1000, "ms", "fixed_pauses", kPauseSeconds * 1000,
                       kPauseSeconds / w);
    return 0;
}
