// publisher: the demo's server list, version file and resource files on 127.0.0.1
// (publisher.h).
//
//   publisher --secret-file FILE --resources DIR --version N [--port P] [--version-file FILE]
//             [--extra FILE] [--time-window SECONDS] [--max-life SECONDS]
//
//   --secret-file   the server-list signing key (keygen's http_secret.txt)
//   --resources     the folder served under /res/android/
//   --version       the resource version served at start
//   --port          0 (the default) for an ephemeral port
//   --version-file  read at every version request; a number in it switches the version
//   --extra         a flat JSON object of text pairs added to each good server-list reply
//   --time-window   how far a request's time may lie from our clock (default 300 s)
//   --max-life      the publisher stops by itself after this (default 900 s)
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

#include "core/file_utils.h"
#include "publisher/publisher.h"

namespace {

void Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s --secret-file FILE --resources DIR --version N [--port P] [--version-file FILE]\n"
                 "          [--extra FILE] [--time-window SECONDS] [--max-life SECONDS]\n",
                 program);
}

int64_t Integer(const std::string& option, const std::string& text, int64_t low, int64_t high) {
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < low || value > high)
        throw std::invalid_argument(option + " wants a whole number from " + std::to_string(low) + " to " +
                                    std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

double Seconds(const std::string& option, const std::string& text) {
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !(value >= 1 && value <= 7 * 86400.0))
        throw std::invalid_argument(option + " wants seconds from 1 to a week, not \"" + text + "\"");
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    tools::Publisher::Options options;
    double maxLife = options.maxLifeSeconds;
    try {
        std::optional<std::string> secretFile, resources, version, extraFile;
        for (int i = 1; i < argc; ++i) {
            std::string option = argv[i];
            if (i + 1 >= argc) throw std::invalid_argument(option + " wants a value");
            std::string value = argv[++i];
            if (option == "--secret-file") secretFile = value;
            else if (option == "--resources") resources = value;
            else if (option == "--version") version = value;
            else if (option == "--port") options.port = static_cast<uint16_t>(Integer(option, value, 0, 65535));
            else if (option == "--version-file") options.versionFile = value;
            else if (option == "--extra") extraFile = value;
            else if (option == "--time-window") options.timeWindowSeconds = Integer(option, value, 0, 86400);
            else if (option == "--max-life") maxLife = Seconds(option, value);
            else throw std::invalid_argument("unknown option " + option);
        }
        if (!secretFile || !resources || !version) {
            Usage(argv[0]);
            return 2;
        }
        options.signingKey = tools::ReadSigningKey(*secretFile);
        options.resourceFolder = *resources;
        options.version = static_cast<int32_t>(Integer("--version", *version, INT32_MIN, INT32_MAX));
        if (extraFile) {
            std::optional<std::string> text = GameClient::FileUtils::GetStringFromFile(*extraFile);
            if (!text) throw std::invalid_argument("cannot read the extra pairs file " + *extraFile);
            options.extraPairs = tools::ParseExtraPairs(*text);
        }
        // The server's own life a little longer than ours, so that we are the one who stops.
        options.maxLifeSeconds = maxLife + 5;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "publisher: %s\n", e.what());
        Usage(argv[0]);
        return 2;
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
