/*
 * Exercises the file helpers on a scratch folder: joining paths, reading packaged files at once or
 * by callback, and replacing local files as a whole. Reads report a missing file as an empty
 * optional, while writes raise FileWriteError. FileWriter works through a temporary beside the
 * target, and the last two tests check that neither a failed write nor a sweep harms other files.
 */
#include "core/file_utils.h"

#include <sys/stat.h>

#include "core/file_writer.h"
#include "core_fixture.h"

using namespace GameClient;

using FilesTest = CoreTest;

TEST_F(FilesTest, CombinePathRules) {
    struct Case {
        const char* a;
        const char* b;
        const char* want;
    };
    // A second part with a leading slash replaces the first. Only a forward slash counts as a
    // separator already in place: "a\" gets a slash added and its backslash turned into another,
    // which gives "a//c".
    for (auto c : {Case{"a\\b", "c", "a/b/c"}, Case{"a", "/c", "/c"}, Case{"", "c", "c"}, Case{"a", "", "a"},
                   Case{"a/", "c", "a/c"}, Case{"a\\", "c", "a//c"}, Case{"x", "y\\z", "x/y/z"}})
        EXPECT_EQ(FileUtils::CombinePath(c.a, c.b), c.want) << c.a << " + " << c.b;
}

TEST_F(FilesTest, PackagedReadsGiveTheBytesOrNoneWithALog) {
    // The length is passed because the text holds a zero byte; without it the string would end
    // after "a" and the size below would be 1.
    std::string path = dir.Write("streaming/x.bin", std::string("a\0b", 3));
    auto bytes = FileUtils::GetFileData(path);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 3u);
    EXPECT_FALSE(FileUtils::GetFileData(dir / "missing"));
    EXPECT_TRUE(Logged(engine::LogType::Error, "[FileUtils.GetFileData]"));
    EXPECT_FALSE(FileUtils::GetFileData(dir.str()));  // a folder is not readable as a file
}

// A packaged read is done at once, yet the callback comes on the next frame, never inside the
// call, as a per-frame task's does: a script that sets its "waiting" flag after starting the
// read sees it cleared.
TEST_F(FilesTest, AsyncPackagedReadCallsBackOnALaterFrame) {
    std::string path = dir.Write("streaming/y.txt", "hello");
    for (const std::string& file : {path, dir / "streaming/missing.txt"}) {
        SCOPED_TRACE(file);
        std::optional<Bytes> got;
        int calls = 0;
        FileUtils::GetFileDataAsync(file, [&](std::optional<Bytes> b) {
            ++calls;
            got = std::move(b);
        });
        // Nothing may have run yet. The callback writes to this iteration's locals, which is why
        // Step() has to run it before the iteration ends.
        EXPECT_EQ(calls, 0);
        Step();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(got.has_value(), file == path);
    }
    ASSERT_TRUE(FileUtils::GetFileData(path));
}

TEST_F(FilesTest, HooksUsedBeforeTheyAreBoundGiveAClearError) {
    AppInterface::Unbind();
    // The missing hook is noticed in the call itself, so the null callback is never reached.
    EXPECT_THROW(FileUtils::GetFileDataAsync(dir / "x", nullptr), HookNotBoundError);
    EXPECT_THROW(AppInterface::Add(engine::ComponentType{}), HookNotBoundError);
}

TEST_F(FilesTest, LocalReadsAndAtomicWrites) {
    std::string path = dir / "persistent/out.txt";
    EXPECT_FALSE(FileUtils::GetStringFromFile(path));
    FileUtils::WriteStringToFile(path, "첫째");
    EXPECT_EQ(FileUtils::GetStringFromFile(path), "첫째");
    FileUtils::WriteStringToFile(path, "second");
    EXPECT_EQ(FileUtils::GetStringFromFile(path), "second");
    // The writer does not create missing parent folders.
    EXPECT_THROW(FileUtils::WriteStringToFile(dir / "no/such/folder/f", "x"), FileWriteError);
}

TEST_F(FilesTest, AFailedWriteAtAnyStepKeepsTheOldFileAndLeavesNoTemporary) {
    std::string path = dir / "persistent/keep.txt";
    FileUtils::WriteStringToFile(path, "old");
    for (const char* step : {"open", "write", "sync", "rename"}) {
        // The injector is asked before each step by name, and an error number makes that step fail
        // as if the system had returned it; nullopt lets it go on.
        FileWriter::SetFaultInjector([step](std::string_view s, const std::string&) -> std::optional<int> {
            return s == step ? std::optional<int>(ENOSPC) : std::nullopt;
        });
        EXPECT_THROW(FileUtils::WriteStringToFile(path, "new content"), FileWriteError) << step;
        EXPECT_EQ(FileUtils::GetStringFromFile(path), "old") << step;
    }
    // The injector is static and outlives the test, so leaving it set would make later writes fail
    // at "rename".
    FileWriter::SetFaultInjector(nullptr);
    size_t entries = 0;
    for (auto& e : std::filesystem::directory_iterator(dir / "persistent")) {
        (void)e;
        ++entries;
    }
    // The one entry is keep.txt: a temporary left by any of the four failures would raise the
    // count.
    EXPECT_EQ(entries, 1u);
}

// Only what our writers leave behind goes: the game's scripts keep their own "*.part" files.
TEST_F(FilesTest, SweepRemovesOnlyTheWritersOwnStaleTemporaries) {
    const std::string stale = FileWriter::TemporaryPath(dir / "persistent/a/b.ab");
    // dir.Write takes a path relative to the scratch folder, while TemporaryPath was given a full
    // one.
    dir.Write(std::filesystem::relative(stale, dir.path()).string(), "half");
    dir.Write("persistent/a/b.ab", "whole");
    // Near misses of the writer's naming: ending in ".part" is not enough, even with numbers
    // before it or beside a real target.
    const char* const kept[] = {"persistent/part", "persistent/save.part", "persistent/dl/chunk.1.2.part",
                                "persistent/a/b.ab.123.0.part", "persistent/a/b.ab.~tmp.part"};
    for (const char* file : kept) dir.Write(file, "the scripts'");
    // The stale file lies one folder down, so the count of 1 also shows that the sweep enters
    // subfolders.
    EXPECT_EQ(FileWriter::SweepTemporaries(dir / "persistent"), 1u);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(dir / "persistent/a/b.ab"));
    for (const char* file : kept) EXPECT_TRUE(std::filesystem::exists(dir / file)) << file;
}
