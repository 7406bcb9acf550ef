// The resource download, end to end, against curl fetching the same files. One data set per
// program (BENCH_DATASET): "small" (2,000 files of 8 KiB), "large" (16 files of 32 MiB) or
// "mix" (200 of 8 KiB and 4 of 32 MiB). Each set runs through the update manager's pass, from
// the hand-over to the recorded database rows, unpaced and paced at 45 frames a second, with
// the save thread's fsync and without it; the baseline is
// "curl --parallel --parallel-max 3" writing the same files to disk in the same run.
//
// The loopback server runs in a process of its own with every body in memory, and each run
// (ours or curl's) in a fresh process, so that its peak memory is its own. Paced runs of many
// small files take one frame per file by design (one hand-over per frame), so they fetch a
// part of the set only; the figure per second is what counts there.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "../core/timing.h"
#include "assets/asset_path_cache.h"
#include "common/task_hooks.h"
#include "core/app_interface.h"
#include "core/asset_config.h"
#include "core/file_writer.h"
#include "core/game_config.h"
#include "filelist_maker/file_list_maker.h"
#include "http/http_server.h"
#include "platform/engine/scene.h"
#include "startup/res_download_mgr.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace GameClient;

namespace {

constexpr size_t kSmall = 8 << 10;
constexpr size_t kLarge = 32 << 20;
constexpr double kPacedFps = 45;

struct File {
    std::string path;
    size_t size;
};

struct DataSet {
    std::string name;
    std::vector<File> files;
    size_t pacedFiles;  // how many of them a paced run fetches
};

DataSet MakeDataSet(const std::string& name) {
    DataSet d{name, {}, 0};
    auto add = [&](int count, size_t size, const char* folder) {
        for (int i = 0; i < count; ++i)
            d.files.push_back({std::string(folder) + "/f" + std::to_string(i) + ".ab", size});
    };
    if (name == "small") {
        add(2000, kSmall, "s");
        d.pacedFiles = 300;
    } else if (name == "large") {
        add(16, kLarge, "l");
        d.pacedFiles = 16;
    } else {
        add(4, kLarge, "l");
        add(200, kSmall, "s");
        d.pacedFiles = d.files.size();
    }
    return d;
}

std::string Content(size_t index, size_t size) {
    std::string s(size, '\0');
    uint64_t x = 0x9E3779B97F4A7C15ull * (index + 1);
    for (size_t i = 0; i < size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(&s[i], &x, std::min<size_t>(8, size - i));
    }
    return s;
}

// The list of the first `count` files of the set, made by the file list maker from the files
// under `files` as the content tools make it.
void WriteList(const DataSet& d, size_t count, const fs::path& files, const fs::path& out) {
    std::vector<tools::ListedBundle> bundles;
    for (size_t i = 0; i < count; ++i) bundles.push_back({d.files[i].path, d.files[i].path, 0});
    std::vector<uint8_t> list = tools::MakeFileList(files.string(), bundles);
    fs::create_directories(out.parent_path());
    FileWriter::WriteAtomic(out.string(), list.data(), list.size());
}

// The served folder: the files under "res/android/", their list as "res/android/filelist_0.db",
// and the list of the paced part as "paced/android/filelist_0.db" (the server serves the files
// under "paced/" too).
void WriteServedFolder(const DataSet& d, const fs::path& root) {
    const fs::path files = root / "res/android";
    for (size_t i = 0; i < d.files.size(); ++i) {
        fs::path p = files / d.files[i].path;
        fs::create_directories(p.parent_path());
        std::string c = Content(i, d.files[i].size);
        std::ofstream(p, std::ios::binary).write(c.data(), static_cast<std::streamsize>(c.size()));
    }
    WriteList(d, d.files.size(), files, files / "filelist_0.db");
    WriteList(d, d.pacedFiles, files, root / "paced/android/filelist_0.db");
}

// The server process: every file of the folder held in memory, served until killed.
pid_t StartServer(const fs::path& root, bool alsoPaced, int* port) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        testsupport::HttpServer::Options o;
        o.maxLifeSeconds = 600;
        testsupport::HttpServer server(o);
        for (auto& e : fs::recursive_directory_iterator(root)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            std::string body((std::istreambuf_iterator<char>(in)), {});
            std::string path = "/" + fs::relative(e.path(), root).generic_string();
            bool file = path.rfind("/res/android/", 0) == 0 && path != "/res/android/filelist_0.db";
            if (file && alsoPaced) server.SetBody("/paced" + path.substr(4), body);
            server.SetBody(path, std::move(body));
        }
        int p = server.port();
        if (write(fds[1], &p, sizeof p) != sizeof p) _exit(1);
        for (;;) pause();
    }
    close(fds[1]);
    if (read(fds[0], port, sizeof *port) != sizeof *port) pid = -1;
    close(fds[0]);
    return pid;
}

struct Figures {
    double seconds = 0;
    double cpuSeconds = 0;  // of the main thread (curl: the whole process)
    long frames = 0;
    long files = 0;
    long failed = 0;
    double bytes = 0;
    double peakMb = 0;
};

double ThreadCpu() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The system clock with time added by hand: it still never goes back.
struct SkippingClock final : engine::Clock {
    double Now() const override { return system.Now() + skipped; }
    engine::SystemClock system;
    double skipped = 0;
};

// The same steps as the shell's writer, without the sync: what the sync costs.
void WriteWithoutSync(const std::string& path, const std::vector<uint8_t>& data) {
    std::string temp = path + ".nosync.part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + temp);
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) throw std::runtime_error("cannot write " + path);
}

// One run of ours, in this (child) process.
Figures RunOurs(const fs::path& out, const std::string& resUrl, bool paced, bool sync) {
    engine::Debug::SetLogEnabled(false);
    engine::Application::SetFolders((out / "streaming").string(), (out / "persistent").string(), out.string(),
                                    out.string());
    fs::create_directories(out / "persistent");
    AssetConfig::Refresh();
    testsupport::BindTaskHooksToMainRunner();
    GameConfig::SetServerConfig("res_url", resUrl);
    ResDownloader::Options options;
    if (!sync) options.writeFile = WriteWithoutSync;
    ResDownloader::SetDefaultOptions(options);
    AssetPathCache::GetInstance().InitDB();

    auto& mgr = ResDownloadMgr::GetInstance();
    // The list is fetched and compared on a clock that skips the step's one-second wait.
    SkippingClock clock;
    engine::Time::SetClock(&clock);
    auto frames = [&](const std::function<bool()>& done) {
        while (!done()) {
            clock.skipped += 0.25;
            engine::Player::Instance().RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    // The version step is left out: the list of version 0 is fetched.
    mgr.StartGetFileList();
    frames([&] { return mgr.IsGetFileListFinish(); });
    mgr.StartCompareFileList();
    frames([&] { return mgr.IsCompareFileListFinish(); });

    Figures f;
    mgr.SetCoroutineNum(3);
    auto start = std::chrono::steady_clock::now();
    double cpu = ThreadCpu();
    mgr.StartDownload(std::numeric_limits<int>::min());
    auto next = start;
    const auto slot =
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1 / kPacedFps));
    while (mgr.DownloadCurNum() < mgr.DownloadTotalNum()) {
        engine::Player::Instance().RunFrame();
        ++f.frames;
        if (paced) {
            next += slot;
            std::this_thread::sleep_until(next);
        }
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpuSeconds = ThreadCpu() - cpu;
    f.files = mgr.ResUpdateInfo().CurNum;
    f.failed = mgr.GetDownloadCountByPriority(std::numeric_limits<int>::min());
    f.bytes = static_cast<double>(mgr.ResUpdateInfo().CurSize);
    mgr.Shutdown();
    AssetPathCache::GetInstance().CloseDB();
    engine::Time::SetClock(nullptr);
    return f;
}

// Runs `body` in a fresh process and adds that process's peak memory to its figures.
Figures InChild(const std::function<Figures()>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Figures f = body();
        if (write(fds[1], &f, sizeof f) != sizeof f) _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Figures f;
    if (read(fds[0], &f, sizeof f) != sizeof f) std::fprintf(stderr, "bench_download: a run failed\n");
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    f.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    return f;
}

// curl fetching the first `count` files with three transfers at once, into `out`.
Figures RunCurl(const DataSet& d, size_t count, const std::string& base, const fs::path& out) {
    fs::create_directories(out);
    std::string config = (out / "curl.cfg").string();
    {
        std::ofstream c(config);
        for (size_t i = 0; i < count; ++i)
            c << "url = \"" << base << d.files[i].path << "\"\noutput = \"" << (out / d.files[i].path).string()
              << "\"\n";
    }
    std::vector<std::string> args = {
        "curl", "--no-progress-meter", "--fail", "--create-dirs", "--parallel", "--parallel-max", "3", "-K", config};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Figures f;
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return f;
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                   static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    f.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    f.files = static_cast<long>(count);
    for (size_t i = 0; i < count; ++i) f.bytes += static_cast<double>(d.files[i].size);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_download: curl failed\n");
        f.failed = f.files;
    }
    return f;
}

double Mb(double bytes) { return bytes / (1 << 20); }

// Each figure the median of the rounds; a run that failed anywhere counts as failed.
Figures MedianOf(const std::vector<Figures>& rounds) {
    auto median = [&](auto field) {
        std::vector<double> v;
        for (const Figures& f : rounds) v.push_back(static_cast<double>(f.*field));
        return bench::Median(v);
    };
    Figures m;
    m.seconds = median(&Figures::seconds);
    m.cpuSeconds = median(&Figures::cpuSeconds);
    m.frames = static_cast<long>(median(&Figures::frames));
    m.files = static_cast<long>(median(&Figures::files));
    m.bytes = median(&Figures::bytes);
    m.peakMb = median(&Figures::peakMb);
    for (const Figures& f : rounds) m.failed = std::max(m.failed, f.failed);
    return m;
}

}  // namespace

int main() {
    const DataSet d = MakeDataSet(BENCH_DATASET);
    char folder[] = "/tmp/bench_download_XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const fs::path root = folder;
    const fs::path served = root / "served";
    WriteServedFolder(d, served);
    int port = 0;
    pid_t server = StartServer(served, d.pacedFiles < d.files.size(), &port);
    if (server <= 0) return 1;
    const std::string host = "http://127.0.0.1:" + std::to_string(port);

    double totalMb = 0;
    for (auto& f : d.files) totalMb += Mb(static_cast<double>(f.size));
    std::printf("data set %s: %zu files, %.1f MiB (paced runs: %zu files)\n", d.name.c_str(), d.files.size(), totalMb,
                d.pacedFiles);

    // The runs and curl take turns, each figure the median of its rounds, as the speed of a shared
    // machine's disk drifts from one second to the next. A small-file run lasts seconds (one
    // file per frame when paced), long enough to be steady in one round; three would take the
    // set past its time budget.
    const int kRounds = d.name == "small" ? 1 : 3;
    auto oursOnce = [&](bool paced, bool sync) {
        fs::path out = root / "ours";
        fs::remove_all(out);
        bool part = paced && d.pacedFiles < d.files.size();
        Figures f = InChild([&] { return RunOurs(out, host + (part ? "/paced/" : "/res/"), paced, sync); });
        fs::remove_all(out);
        return f;
    };
    auto curlOnce = [&](size_t count) {
        Figures f = RunCurl(d, count, host + "/res/android/", root / "curl");
        fs::remove_all(root / "curl");
        return f;
    };
    const bool pacedPart = d.pacedFiles < d.files.size();
    std::vector<Figures> curlRounds, curlPacedRounds, syncRounds, noSyncRounds, pacedSyncRounds, pacedNoSyncRounds;
    for (int round = 0; round < kRounds; ++round) {
        curlRounds.push_back(curlOnce(d.files.size()));
        if (pacedPart) curlPacedRounds.push_back(curlOnce(d.pacedFiles));
        syncRounds.push_back(oursOnce(false, true));
        noSyncRounds.push_back(oursOnce(false, false));
        pacedSyncRounds.push_back(oursOnce(true, true));
        pacedNoSyncRounds.push_back(oursOnce(true, false));
    }
    Figures curlAll = MedianOf(curlRounds);
    Figures curlPaced = pacedPart ? MedianOf(curlPacedRounds) : curlAll;
    struct Row {
        std::string name;
        Figures ours;
        Figures curl;
    };
    std::vector<Row> rows = {
        {d.name + "_unpaced_fsync", MedianOf(syncRounds), curlAll},
        {d.name + "_unpaced_nosync", MedianOf(noSyncRounds), curlAll},
        {d.name + "_paced45_fsync", MedianOf(pacedSyncRounds), curlPaced},
        {d.name + "_paced45_nosync", MedianOf(pacedNoSyncRounds), curlPaced},
    };
    kill(server, SIGKILL);
    waitpid(server, nullptr, 0);
    fs::remove_all(root);

    std::printf("%-28s %9s %9s %8s %8s %10s %8s %7s\n", "run", "MB/s", "files/s", "frames", "seconds", "cpu ms/MB",
                "peak MB", "failed");
    auto line = [](const std::string& name, const Figures& f) {
        double mb = Mb(f.bytes);
        std::printf("%-28s %9.1f %9.1f %8ld %8.2f %10.3f %8.1f %7ld\n", name.c_str(), mb / f.seconds,
                    static_cast<double>(f.files) / f.seconds, f.frames, f.seconds, 1000 * f.cpuSeconds / mb, f.peakMb,
                    f.failed);
    };
    std::printf("(unpaced, the frame loop never sleeps: its main-thread time is its whole time)\n");
    line("curl (all)", curlAll);
    if (d.pacedFiles != d.files.size()) line("curl (paced part)", curlPaced);
    for (const Row& r : rows) line(r.name, r.ours);

    for (const Row& r : rows) {
        const Figures &o = r.ours, &c = r.curl;
        double mbO = Mb(o.bytes) / o.seconds, mbC = Mb(c.bytes) / c.seconds;
        double fsO = static_cast<double>(o.files) / o.seconds, fsC = static_cast<double>(c.files) / c.seconds;
        double cpuO = 1000 * o.cpuSeconds / Mb(o.bytes), cpuC = 1000 * c.cpuSeconds / Mb(c.bytes);
        std::string n = "download_" + r.name;
        bench::PrintFigure((n + "_throughput").c_str(), mbO, "MB/s", "curl", mbC, mbO / mbC);
        bench::PrintFigure((n + "_files").c_str(), fsO, "files/s", "curl", fsC, fsO / fsC);
        // The hand-over gives out one file per frame: the frames a run cannot go below.
        bench::PrintFigure((n + "_frames").c_str(), static_cast<double>(o.frames), "frames", "one_per_file",
                           static_cast<double>(o.files), static_cast<double>(o.files) / static_cast<double>(o.frames));
        bench::PrintFigure((n + "_main_cpu").c_str(), cpuO, "ms/MB", "curl_process", cpuC, cpuC / cpuO);
        bench::PrintFigure((n + "_peak_memory").c_str(), o.peakMb, "MB", "curl", c.peakMb, c.peakMb / o.peakMb);
    }
    bool failed = false;
    for (const Row& r : rows) failed |= r.ours.failed != 0 || r.ours.files == 0;
    return failed || curlAll.failed ? 1 : 0;
}
