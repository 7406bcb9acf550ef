// The player program launched against a file list of a few hundred bytes that decompresses to
// 300 MiB: the list is refused at its cap over its three tries, the launch goes on with what is
// installed, and the whole process's peak memory, as the kernel counts it, stays small.
#include <bzlib.h>

#include <filesystem>

#include "common/program.h"
#include "launch_fixture.h"

using namespace GameClient;

namespace {

// One bzip2 stream of `size` zero bytes, made a megabyte at a time.
std::string Bzip2OfZeros(size_t size) {
    bz_stream s{};
    if (BZ2_bzCompressInit(&s, 9, 0, 0) != BZ_OK) return {};
    std::vector<char> zeros(size_t{1} << 20, 0);
    std::string out;
    char chunk[65536];
    size_t left = size;
    int rc = BZ_RUN_OK;
    do {
        if (s.avail_in == 0 && left > 0) {
            size_t n = std::min(left, zeros.size());
            s.next_in = zeros.data();
            s.avail_in = static_cast<unsigned>(n);
            left -= n;
        }
        s.next_out = chunk;
        s.avail_out = sizeof chunk;
        rc = BZ2_bzCompress(&s, left == 0 ? BZ_FINISH : BZ_RUN);
        out.append(chunk, sizeof chunk - s.avail_out);
    } while (rc == BZ_RUN_OK || rc == BZ_FINISH_OK);
    BZ2_bzCompressEnd(&s);
    return rc == BZ_STREAM_END ? out : std::string();
}

constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#else
    false;
#endif

}  // namespace

TEST_F(LaunchTest, AFileListThatClaimsHundredsOfMegabytesIsRefusedWithoutTheProcessGrowing) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory is no measure of the shell's";
    const std::string bomb = Bzip2OfZeros(size_t{300} << 20);
    ASSERT_FALSE(bomb.empty());
    ASSERT_LT(bomb.size(), 4096u);
    publisher->server().SetBody("/res/android/filelist_2.db", bomb);
    std::string secret = dir.Write("secret.txt", install->signingKey() + "\n");
    const std::filesystem::path& root = dir.path();
    toolstest::ProgramResult run = toolstest::RunProgram(
        GAMESHELL_PROGRAM,
        {"--streaming", (root / "streaming").string(), "--persistent", (root / "persistent").string(), "--data",
         (root / "data").string(), "--resources", (root / "resources").string(), "--secret-file", secret, "--root-url",
         "dev=" + ServerListUrl(), "--screen", "320x180", "--until", "Playing+5", "--frames", "3000"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(publisher->server().RequestCount("/res/android/filelist_2.db"), 3);
    EXPECT_NE(run.out.find("GameClient PlayingState Enter!"), std::string::npos);
    EXPECT_NE((run.out + run.err).find("decompresses to more than"), std::string::npos) << run.err;
    // 160 MB for everything the process holds, the engine's frame buffer and the scripts included.
    EXPECT_LT(run.peakRssKilobytes * 1024, 160'000'000) << run.peakRssKilobytes << " KiB";
}
