// publisher: the demo's server list, version file and resource files on 127.0.0.1
// (publisher.h).
//
//   publisher --secret-file FILE --resources DIR --version N [options]   (publisher --help)
//
// The first line on stdout is "publisher listening on http://127.0.0.1:PORT", so a script can
// read the port. Requests are logged on stderr. SIGTERM or SIGINT stops it.
#include <signal.h>

#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/command_line.h"
#include "core/file_utils.h"
#include "publisher/publisher.h"

namespace {

// The command line: the publisher's options and what the program reads or keeps itself.
struct Arguments {
    tools::Publisher::Options options;
    double maxLife = options.maxLifeSeconds;
    std::string secretFile, resources, extraFile;
};

void DeclareOptions(CLI::App& app, Arguments& a) {
    tools::Publisher::Options& options = a.options;
    app.add_option("--secret-file", a.secretFile, "the server-list signing key (keygen's http_secret.txt)")
        ->required()
        ->check(CLI::ExistingFile);
    app.add_option("--resources", a.resources, "the folder served under /res/android/")
        ->required()
        ->check(CLI::ExistingDirectory);
    app.add_option("--version", options.version, "the resource version served at start")->required();
    app.add_option("--port", options.port, "the port; 0 for an ephemeral one")->capture_default_str();
    app.add_option("--version-file", options.versionFile,
                   "read at every version request; a number in it switches the version");
    app.add_option("--extra", a.extraFile, "a flat JSON object of text pairs added to each good server-list reply")
        ->check(CLI::ExistingFile);
    app.add_option("--time-window", options.timeWindowSeconds,
                   "how far a request's time may lie from our clock, in seconds")
        ->capture_default_str()
        ->check(CLI::Range(0, 86400));
    app.add_option("--max-life", a.maxLife, "the publisher stops by itself after this many seconds")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 7 * 86400.0));
}

// Reads the files the arguments name into the options. Raises on a file it cannot use.
void ReadSettings(Arguments& a) {
    tools::Publisher::Options& options = a.options;
    options.signingKey = tools::ReadSigningKey(a.secretFile);
    options.resourceFolder = a.resources;
    if (!a.extraFile.empty()) {
        std::optional<std::string> text = GameClient::FileUtils::GetStringFromFile(a.extraFile);
        if (!text) throw std::invalid_argument("cannot read the extra pairs file " + a.extraFile);
        options.extraPairs = tools::ParseExtraPairs(*text);
    }
    // The server's own life a little longer than ours, so that we are the one who stops.
    options.maxLifeSeconds = a.maxLife + 5;
}

// Blocked before any thread starts, so that only WaitForStop takes the stop signals.
sigset_t BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

// Returns on SIGTERM or SIGINT, or once `maxLife` seconds have passed, saying which on stderr.
void WaitForStop(const sigset_t& stopSignals, double maxLife) {
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        double lived = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (lived >= maxLife) {
            std::fprintf(stderr, "publisher: stopping after its maximum life of %g s\n", maxLife);
            return;
        }
        timespec slice{0, 200 * 1000 * 1000};
        int sig = sigtimedwait(&stopSignals, nullptr, &slice);
        if (sig == SIGTERM || sig == SIGINT) {
            std::fprintf(stderr, "publisher: stopping on %s\n", sig == SIGTERM ? "SIGTERM" : "SIGINT");
            return;
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    CLI::App app{"The demo's server list, version file and resource files on 127.0.0.1.", "publisher"};
    DeclareOptions(app, arguments);
    if (std::optional<int> status = GameClient::CommandLine::Parse(app, argc, argv)) return *status;
    try {
        ReadSettings(arguments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "publisher: %s\n", e.what());
        return GameClient::CommandLine::kUsageError;
    }

    const sigset_t stopSignals = BlockStopSignals();
    signal(SIGPIPE, SIG_IGN);  // a reader of our output that went away is no reason to die

    try {
        tools::Publisher publisher(arguments.options);
        std::printf("publisher listening on %s\n", publisher.BaseUrl().c_str());
        std::fflush(stdout);
        WaitForStop(stopSignals, arguments.maxLife);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "publisher: %s\n", e.what());
        return 1;
    }
    return 0;
}
