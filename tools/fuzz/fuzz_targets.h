// The fuzz targets: one per reader of outside input. Each has a set-up, run once per process,
// and a step run on every input, which reads the input as the shell would and goes on to do
// what the shell does with what it read, checking the promises of the code on the way. A step
// never fails on bad input: the code under test must refuse it; a broken promise aborts (Fail).
//
// Each target is built twice: as a libFuzzer program of its own in the fuzz tree (fuzz_main.cpp,
// tools/fuzz/run), and into the replay program of the regular build (replay_main.cpp), which
// ctest runs over the seeds and over the inputs kept in regressions/<target>/.
#pragma once

#include <cstddef>
#include <cstdint>

#define SHELL_FUZZ_DECLARE(target)              \
    namespace shellfuzz::target {               \
    void SetUp();                               \
    void Run(const uint8_t* data, size_t size); \
    }

// The bundle reader: any bytes open as a bundle or are refused; what opens loads every asset.
SHELL_FUZZ_DECLARE(bundle_reader)
// The file-list line reader, and the path and number checks of the path cache and the
// comparison on each entry; the packaged list read by the path cache from its file.
SHELL_FUZZ_DECLARE(file_list)
// The server-list reply into the server configuration, the update addresses taken from it,
// and the version reply read as the new version.
SHELL_FUZZ_DECLARE(server_reply)
// "config.game" loaded into the client configuration and read through its typed getters.
SHELL_FUZZ_DECLARE(config_game)
// The mark-up scanners, the rich text and the underline component on a text.
SHELL_FUZZ_DECLARE(markup)
// A byte stream from a peer through the network session's frame reader.
SHELL_FUZZ_DECLARE(session_frames)
// Voice SDK answer packets read into the response records and handed to waiting requests.
SHELL_FUZZ_DECLARE(voice_answer)
// ZIP bytes read entry by entry through the in-memory reader.
SHELL_FUZZ_DECLARE(zip_reader)

#undef SHELL_FUZZ_DECLARE
