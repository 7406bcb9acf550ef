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

int main(int argc, char** argv) {
    tools::Publisher::Options options;
    double maxLife = options.maxLifeSeconds;
    std::string secretFile, resources, extraFile;
    CLI::App app{"The demo's server list, version file and resource files on 127.0.0.1.", "publisher"};
    app.add_option("--secret-file", secretFile, "the server-list signing key (keygen's http_secret.txt)")
        ->required()->check(CLI::ExistingFile);
    app.add_option("--resources", resources, "the folder served under /res/android/")
        ->required()->check(CLI::ExistingDirectory);
    app.add_option("--version", options.version, "the resource version served at start")->required();
    app.add_option("--port", options.port, "the port; 0 for an ephemeral one")->capture_default_str();
    app.add_option("--version-file", options.versionFile, "read at every version request; a number in it switches the version");
    app.add_option("--extra", extraFile, "a flat JSON object of text pairs added to each good server-list reply")
        ->check(CLI::ExistingFile);
    app.add_option("--time-window", options.timeWindowSeconds, "how far a request's time may lie from our clock, in seconds")
        ->capture_default_str()->check(CLI::Range(0, 86400));
    app.add_option("--max-life", maxLife, "the publisher stops by itself after this many seconds")
        ->capture_default_str()->check(CLI::Range(1.0, 7 * 86400.0));
    if (std::optional<int> status = GameClient::CommandLine::Parse(app, argc, argv)) return *status;
    try {
        options.signingKey = tools::ReadSigningKey(secretFile);
        options.resourceFolder = resources;
        if (!extraFile.empty()) {
            std::optional<std::string> text = GameClient::FileUtils::GetStringFromFile(extraFile);
            if (!text) throw std::invalid_argument("cannot read the extra pairs file " + extraFile);
            options.extraPairs = tools::ParseExtraPairs(*text);
        }
        // The server's own life a little longer than ours, so that we are the one who stops.
        options.maxLifeSeconds = maxLife + 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "publisher: %s\n", e.what());
        return GameClient::CommandLine::kUsageError;
    }

    // Blocked before any thread starts, so that only the wait below takes the stop signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);  // a reader of our output that went away is no reason to die

    try {
        tools::Publisher publisher(options);
        std::printf("publisher listening on %s\n", publisher.BaseUrl().c_str());
        std::fflush(stdout);
        auto start = std::chrono::steady_clock::now();
        for (;;) {
            double lived = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (lived >= maxLife) {
                std::fprintf(stderr, "publisher: stopping after its maximum life of %g s\n", maxLife);
                break;
            }
            timespec slice{0, 200 * 1000 * 1000};
            int sig = sigtimedwait(&stopSignals, nullptr, &slice);
            if (sig == SIGTERM || sig == SIGINT) {
                std::fprintf(stderr, "publisher: stopping on %s\n", sig == SIGTERM ? "SIGTERM" : "SIGINT");
                break;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "publisher: %s\n", e.what());
        return 1;
    }
    return 0;
}
