// Writes the seed corpus of every fuzz target but the bundle reader's (make_seeds.cpp) into a
// folder, one sub-folder per target: small sound inputs, and a few of the shapes each reader
// must refuse, so that fuzzing starts from the paths that matter.
//
//   fuzz_seeds <folder>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/zip_error.h"
#include "core/zip_utility.h"
#include "core/zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Write and Zip clear this on a failure and nothing sets it back, so the remaining seeds are still
// tried and main returns 1 at the end.
bool g_ok = true;
// Set by main before the first seed; Write and Zip build their paths from it.
fs::path g_root;

// An existing folder is no error and an existing file is truncated, so a second run replaces seeds
// of the same name and leaves other files alone.
void Write(const std::string& target, const std::string& name, const std::string& bytes) {
    fs::create_directories(g_root / target);
    std::ofstream out(g_root / target / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", (g_root / target / name).c_str());
        g_ok = false;
    }
}

std::string Bzip2(const std::string& text) {
    std::vector<uint8_t> packed = GameClient::ZipUtility::ZipData(std::vector<uint8_t>(text.begin(), text.end()));
    return std::string(packed.begin(), packed.end());
}

// Seven lines, five of them entries. The line ends are mixed: "\r\n" counts as one end, the bare
// "\n" after it makes an empty line, and the lone "\r" ends the sound.ab line. "../outside.ab" has
// five fields but climbs out of the folder, "four|fields|only|1" has only four, and the second
// ui/main.ab repeats a name whose first entry stands.
const char kFileList[] =
    "ui/main.ab|android/ui/main.ab|2048|3735928559|0\n"
    "ui/emoji.ab|android/ui/emoji.ab|512|0123|1\r\n"
    "\n"
    "sound.ab|android/sound.ab| 77 |12|-1\r"
    "bad.ab|../outside.ab|1|1|0\n"
    "four|fields|only|1\n"
    "ui/main.ab|android/other.ab|1|2|3\n";

void FileLists() {
    Write("file_list", "list.txt", kFileList);
    // The literal is split after the byte order mark because a hex escape takes every hex digit
    // that follows: joined up, "\xBFda" would be read as one escape. The line has no line end, so
    // the end of the text must close it.
    Write("file_list", "bom.txt",
          "\xEF\xBB\xBF"
          "data.ab|data.ab|10|99|5");
    // The stream begins with "BZh", so the target reads it twice: as raw text, then unpacked.
    Write("file_list", "list.bz2", Bzip2(kFileList));
}

void ServerReplies() {
    Write("server_reply", "servers.json",
          R"({"info":"1","res_url":"http://127.0.0.1:7800/res/","version_url":"http://127.0.0.1:7800/ver/",)"
          R"("server":{"name":"Alpha","port":7000,"open":true,"load":0.25},"notice":null})");
    Write("server_reply", "refused.json", R"({"info":"0","msg":"maintenance"})");
    Write("server_reply", "version.txt", "12");
    Write("server_reply", "version_spaces.txt", "  -3\n");
}

void ConfigGames() {
    // Strings, numbers and truths are mixed on purpose of the typed getters: "DitchID" is a number
    // in quotes, "FPS" a bare one. "GameMode" is in none of the target's key lists, but its loop
    // over all loaded pairs still reads it.
    Write("config_game", "config.game",
          R"({"AppVersion":"1.0.0","AppDate":"2026-12-26","RootUrlMode":"dev","DitchID":"1001",)"
          R"("ResRawMode":false,"UpdateResEnable":true,"DownloadPriority":0,"CustomResMode":false,)"
          R"("ScriptRawMode":false,"ScriptPublicKey":"ab12","LogEnable":true,"LogMode":1,"LogLevel":1,)"
          R"("ShowFPS":false,"FPS":45,"GameMode":"dev"})");
    // "FPS" appears at the top with blanks around its digits and again inside "Limits", next to a
    // list of mixed values.
    Write("config_game", "nested.game",
          "\xEF\xBB\xBF"
          R"({"FPS":" 60 ","Limits":{"FPS":30},"List":[1,2.5e3,"x"]})");
}

void Markup() {
    Write("markup", "emoji.txt", "Hi [1] [2][3] [007] [9] [] [x]");
    Write("markup", "underline.txt", "<under=#ff0000>link</under> and [1]\n<under=#00aa11>two</under>");
    Write("markup", "cut_span.txt", "<under=#ff0000>a<b>b</b></under>[2] after");
    Write("markup", "links.txt", "see <link color=#00ff00>here</link> or <link color=#zz>there\n</link>");
    Write("markup", "nested.txt", "<link color=#112233><link color=#445566>x</link></link>");
    // Each Korean letter takes three bytes in UTF-8, so the two before the first blank fill six
    // bytes and byte offsets run ahead of character counts.
    Write("markup", "korean.txt", "\xEC\x95\x88\xEB\x85\x95 [2] <under=#0000ff>\xEC\xB9\x9C\xEA\xB5\xAC</under>");
}

// The length and the command go out highest byte first, and the length is taken as given rather
// than from the payload, so a frame can lie about its size. Length 5 gives 00 00 00 05; command -7
// gives FF FF FF F9.
std::string FrameBytes(uint32_t length, int32_t cmd, const std::string& payload) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(length >> (24 - 8 * i));
    for (int i = 0; i < 4; ++i) out += static_cast<char>(static_cast<uint32_t>(cmd) >> (24 - 8 * i));
    return out + payload;
}

void SessionFrames() {
    Write("session_frames", "one.bin", FrameBytes(5, 1, "hello"));
    // The explicit size 3 keeps the zero byte inside "a\0b". The last frame is 12 bytes cut to 6:
    // its whole length and half of its command.
    Write("session_frames", "several.bin",
          FrameBytes(0, 2, "") + FrameBytes(3, -7, std::string("a\0b", 3)) + FrameBytes(4, 9, "tail").substr(0, 6));
    Write("session_frames", "oversized.bin", FrameBytes(2, 3, "ok") + FrameBytes(0xFFFFFFFF, 4, ""));
}

// The voice target's little language (voice_answer_fuzz.cpp): op, field, then the op's operands.
struct VoiceProgram {
    // The calls append here and return the object, so a chain reads as the program does: Op(5,
    // 0).Byte(5).Text("f1") gives 05 00 05 02 66 31.
    std::string bytes;
    VoiceProgram& Op(uint8_t op, uint8_t field) {
        bytes += static_cast<char>(op);
        bytes += static_cast<char>(field);
        return *this;
    }
    // The length is a single byte, so a text may have at most 255 bytes; a longer one would have
    // its length cut and its tail read as further ops.
    VoiceProgram& Text(const std::string& s) {
        bytes += static_cast<char>(s.size());
        bytes += s;
        return *this;
    }
    // Highest byte first, the order InputReader::U32 reads: 100 gives 00 00 00 64.
    VoiceProgram& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (24 - 8 * i));
        return *this;
    }
    VoiceProgram& Byte(uint8_t b) {
        bytes += static_cast<char>(b);
        return *this;
    }
};

void VoiceAnswers() {
    // A download, then its answer (IM_DOWNLOAD_FILE_RESP, index 9 of the answers) on channel 9.
    VoiceProgram download;
    download.Op(5, 0).Byte(5).Text("f1");
    download.Op(1, 1).U32(0).Op(2, 2).Text("ok").Op(2, 3).Text("/voice/down").Op(2, 4).Text("f1").Op(1, 5).U32(100);
    download.Op(6, 9).Byte(9).Op(7, 0);
    Write("voice_answer", "download.bin", download.bytes);

    // A recording with recognition stopped, then its three answers, the texts with bad UTF-8.
    VoiceProgram record;
    record.Op(5, 0).Byte(1).Text("rec").Byte(1);
    record.Op(1, 1).U32(3).Op(2, 2).Text("/voice/record").Op(2, 3).Text("rec").Op(1, 4).U32(0).Op(6, 9).Byte(5);
    // C0 AF is never valid UTF-8. The text in the next answer holds one whole three-byte
    // character, then a four-byte one cut after two bytes.
    record.Op(1, 1).U32(0).Op(2, 3).Text("id-\xC0\xAF").Op(1, 5).U32(100).Op(6, 9).Byte(8);
    record.Op(1, 1).U32(0).Op(2, 3).Text("\xE4\xBD\xA0\xF0\x9F").Op(2, 4).Text("rec").Op(6, 9).Byte(7).Op(7, 0);
    Write("voice_answer", "record.bin", record.bytes);

    // A channel login answer with wild cards, an object, a buffer and an 8-bit field.
    VoiceProgram channel;
    channel.Op(1, 1).U32(0).Op(2, 3).Text("w1").Op(2, 3).Text("w2").Op(4, 6).Byte(1).Text("inner");
    // Without the explicit size the text would end at its leading zero byte and be empty.
    channel.Op(3, 7).Text(std::string("\0\1\2", 3)).Op(0, 8).Byte(200).Op(6, 6).Byte(4).Op(6, 1).Byte(255).U32(69651);
    Write("voice_answer", "channel.bin", channel.bytes);
}

// Stream buffer iterators take the bytes as they are; formatted reading would drop white space and
// damage the archive.
std::string ReadBack(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// An entry whose name ends in '/' becomes a folder and its content is ignored.
void Zip(const std::string& name, int level, const std::string& password,
         const std::vector<std::pair<std::string, std::string>>& entries) {
    // The archive is built beside the target folders, not in one, so the unfinished file is never
    // among the seeds.
    const fs::path temp = g_root / (name + ".tmp");
    try {
        GameClient::ZipWriter zip(temp.string(), level, password);
        for (const auto& [entry, content] : entries) {
            if (!entry.empty() && entry.back() == '/')
                zip.AddFolder(entry);
            else
                zip.AddFile(entry, {reinterpret_cast<const uint8_t*>(content.data()), content.size()});
        }
        // Finish stays inside the try so that a ZipError from it is reported too, and the writer
        // is gone before the file is read back.
        zip.Finish();
    } catch (const GameClient::ZipError& e) {
        std::fprintf(stderr, "fuzz_seeds: %s: %s\n", name.c_str(), e.what());
        g_ok = false;
        return;
    }
    Write("zip_reader", name, ReadBack(temp));
    fs::remove(temp);
}

void ZipArchives() {
    Zip("scripts.zip", 6, "",
        {{"main.lua", "local util = require('lib.util')\nfunction Init() util.go() end\n"},
         {"lib/", ""},
         {"lib/util.lua", std::string(300, 'x') + "\nreturn {}\n"},
         {"LIB/Util.lua", "-- the same name in another letter case\n"}});
    Zip("stored.zip", 0, "", {{"a.txt", "plain"}, {"empty.txt", ""}});
    Zip("encrypted.zip", 6, "secret", {{"main.lua", "print('hidden')\n"}});
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 is a wrong call, 1 a folder or seed that could not be made, 0 a full corpus.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    g_root = argv[1];
    std::error_code ec;
    fs::create_directories(g_root, ec);
    if (ec) {
        std::fprintf(stderr, "fuzz_seeds: cannot make %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    FileLists();
    ServerReplies();
    ConfigGames();
    Markup();
    SessionFrames();
    VoiceAnswers();
    ZipArchives();
    return g_ok ? 0 : 1;
}
