// Which listed paths a downloaded file may be written to.
#include <gtest/gtest.h>

#include "startup/download_path.h"

using GameClient::CheckDownloadPath;

TEST(DownloadPathTest, OnlyRelativePathsOutsideTheShellsOwnFilesPass) {
    struct Case {
        // A view carries its own length, which lets one case hold a zero byte in the middle.
        std::string_view listed;
        const char* normalised;  // null: refused
    };
    // Backslashes and doubled slashes are normalised, but a "." or ".." segment is refused
    // outright. Reserved names match in any letter case, so USER.QDB fails like user.qdb, and
    // game.qdb-wal is refused while game.qdb.ab passes.
    const Case cases[] = {
        {"ui/a.ab", "ui/a.ab"},
        {"ui\\b.ab", "ui/b.ab"},
        {"ui//c.ab", "ui/c.ab"},
        {"game.qdb.ab", "game.qdb.ab"},
        {"sub/user.qdb", "sub/user.qdb"},  // only the shell's own files at the top are kept back
        {"", nullptr},
        {"../x.ab", nullptr},
        {"a/../../x.ab", nullptr},
        {"/etc/passwd", nullptr},
        {"C:/x.ab", nullptr},
        {"a/./b.ab", nullptr},
        {std::string_view("nul\0byte", 8), nullptr},
        {"user.qdb", nullptr},
        {"USER.QDB", nullptr},
        {"game.qdb", nullptr},
        {"game.qdb-journal", nullptr},
        {"game.qdb-wal", nullptr},
        {"Game.qdb-shm", nullptr},
        {"outLog.txt", nullptr},
        {"ImageCache/imageRecords", nullptr},
        {"imagecache", nullptr},
        {"ui/a.ab.part", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listed));
        // Declared anew for each case, so a reason left by an earlier refusal cannot satisfy the
        // check below.
        std::string why;
        auto path = CheckDownloadPath(c.listed, &why);
        if (c.normalised) {
            // Stops the test here, because reading an empty optional on the next line would be
            // undefined.
            ASSERT_TRUE(path.has_value());
            EXPECT_EQ(*path, c.normalised);
        } else {
            EXPECT_FALSE(path.has_value());
            EXPECT_FALSE(why.empty());
        }
    }
}
