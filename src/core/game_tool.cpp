#include "core/game_tool.h"

#include <arpa/inet.h>
#include <malloc.h>
#include <netdb.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <locale>
#include <stdexcept>

#include "build_settings.h"
#include "core/android_bridge.h"
#include "core/app_interface.h"
#include "core/file_utils.h"
#include "core/file_writer.h"
#include "core/game_tool_dll.h"
#include "platform/bundles/image_encode.h"
#include "platform/engine/application.h"
#include "platform/engine/utf8.h"
#include "platform/render/texture.h"

namespace GameClient {

using engine::android::JavaArgs;
using engine::android::JavaObject;
using GamePlugins::GameToolDll;

std::string GameTool::HttpSecretKey = build_settings::kHttpSecretKey;
std::function<void(const std::string&)> GameTool::ScreenshotTaken;
std::string GameTool::CameraFolder;

namespace {

std::string Md5Of(const uint8_t* data, size_t size) {
    // The native function takes the size as an int, so a larger one is refused before the cast
    // could change it.
    if (size > static_cast<size_t>(INT32_MAX)) throw std::length_error("GetMD5: the data is too large");
    const char* hex = GameToolDll::GameTool_GetMD5(data, static_cast<int>(size));
    // A null result from the native core becomes an empty string.
    return hex ? std::string(hex) : std::string();
}

// One '?' for each UTF-16 code unit outside ASCII, as an ASCII encoder replaces the characters
// of a script's text: a character above U+FFFF is two units and gives two, and each ill-formed
// part of the UTF-8 reads as one U+FFFD and gives one.
std::string AsciiBytes(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = engine::ReadUtf8(utf8, i);
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out.append(c >= 0x10000 ? 2 : 1, '?');
    }
    return out;
}

void CheckLength(const std::vector<uint8_t>& data, int64_t len, const char* what) {
    // The sign is tested first, since a negative length cast to unsigned would become huge. For an
    // array of 10 bytes, 0 to 10 pass, while -1 and 11 raise.
    if (len < 0 || static_cast<uint64_t>(len) > data.size())
        throw std::out_of_range(std::string(what) + ": length " + std::to_string(len) + " is outside the array of " +
                                std::to_string(data.size()) + " bytes");
}

}  // namespace

std::string GameTool::GetMD5(const std::vector<uint8_t>& data) { return Md5Of(data.data(), data.size()); }

std::string GameTool::GetMD5(const std::string& content) {
    // Plain ASCII text gives the same digest here as in GetMD5FromUtf8. Any other text does not:
    // "é" is hashed as the single byte '?' here and as its two UTF-8 bytes there.
    std::string ascii = AsciiBytes(content);
    return Md5Of(reinterpret_cast<const uint8_t*>(ascii.data()), ascii.size());
}

std::string GameTool::GetMD5FromUtf8(const std::string& content) {
    return Md5Of(reinterpret_cast<const uint8_t*>(content.data()), content.size());
}

void GameTool::EncryptData(std::vector<uint8_t>& data, int64_t dataLen, uint32_t seed) {
    CheckLength(data, dataLen, "EncryptData");
    GameToolDll::GameTool_EncryptData(data.data(), static_cast<uint32_t>(dataLen), seed);
}

void GameTool::DecryptData(std::vector<uint8_t>& data, int64_t dataLen, uint32_t seed) {
    CheckLength(data, dataLen, "DecryptData");
    GameToolDll::GameTool_DecryptData(data.data(), static_cast<uint32_t>(dataLen), seed);
}

int64_t GameTool::RoundTimeStamp(double secondsSince1970) {
    return static_cast<int64_t>(std::nearbyint(secondsSince1970));  // the default mode rounds half to even
}

int64_t GameTool::GetTimeStamp() {
    using namespace std::chrono;
    double now = duration<double>(system_clock::now().time_since_epoch()).count();
    return RoundTimeStamp(now);
}

void GameTool::GetIpAddress(const std::string& hostName, std::optional<std::string>& ipv4,
                            std::optional<std::string>& ipv6) {
    // Both results are emptied before the lookup, so a family without an address stays none and a
    // failed lookup leaves no older value behind.
    ipv4.reset();
    ipv6.reset();
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the resolver from listing the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    int rc = getaddrinfo(hostName.c_str(), nullptr, &hints, &list);
    if (rc != 0) throw std::runtime_error("GetIpAddress: " + hostName + ": " + gai_strerror(rc));
    // Sized for the longest IPv6 text, which also leaves room for any IPv4 address.
    char text[INET6_ADDRSTRLEN];
    for (addrinfo* a = list; a; a = a->ai_next) {
        if (a->ai_family == AF_INET6) {
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text);
            ipv6 = text;
        } else if (a->ai_family == AF_INET) {
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text);
            ipv4 = text;
        }
    }
    freeaddrinfo(list);
}

std::string GameTool::GetDeviceID() {
    // The machine's id stands in for the phone's; it is hashed so that it is not given out as is.
    auto id = FileUtils::GetStringFromFile("/etc/machine-id");
    std::string source = id && !id->empty() ? *id : "";
    if (source.empty()) {
        // The host name is used when the id file is missing or empty. The zeroed buffer and the
        // size less one keep the text terminated even if the name is cut short.
        char host[256] = {0};
        gethostname(host, sizeof host - 1);
        source = host;
    }
    // The prefix is part of the hashed text, so changing it changes the id of every device.
    return GetMD5FromUtf8("device:" + source);
}

int GameTool::CompareString(const std::string& str1, const std::string& str2) {
    std::locale loc;
    try {
        // The empty name selects the locale of the user's environment. The constructor raises when
        // that locale is not installed, and the classic one, which compares by character code,
        // takes over.
        loc = std::locale("");
    } catch (const std::runtime_error&) {
        loc = std::locale::classic();
    }
    // The facet belongs to the locale, so loc must live as long as this reference is used.
    const auto& coll = std::use_facet<std::collate<char>>(loc);
    return coll.compare(str1.data(), str1.data() + str1.size(), str2.data(), str2.data() + str2.size());
}

std::string GameTool::ToU64String(int val) { return std::to_string(static_cast<uint64_t>(static_cast<int64_t>(val))); }

void GameTool::RunGC() { malloc_trim(0); }

engine::android::JavaValue GameTool::CallActivity(const std::string& funcName, const JavaArgs& args) {
    return AndroidBridge::Call(funcName, args);
}

void GameTool::CallAndroidFunc(const std::string& funcName, const JavaArgs& paramArr) {
    CallActivity(funcName, paramArr);
}

void GameTool::ShowQuitAlert() { CallAndroidFunc("ShowQuitAlert"); }

void GameTool::SetCrashReportAppInfo(const std::string& channel, const std::string& appVersion) {
    CallAndroidFunc(build_settings::kAndroidCrashReportMethod, {channel, appVersion});
}

void GameTool::SetScreenBrightValue(float val) {
    // The value is captured by copy because the closure may run after this function has returned.
    AndroidBridge::RunOnUiThread([val](JavaObject& activity) {
        auto window = activity.Call<std::shared_ptr<JavaObject>>("getWindow");
        auto attributes = window->Call<std::shared_ptr<JavaObject>>("getAttributes");
        attributes->Set("screenBrightness", val);
        // Android applies changed window attributes only once they are handed back to the window.
        window->Call("setAttributes", {attributes});
    });
}

float GameTool::GetScreenBrightValue() { return CallAndroidFunc<float>("GetScreenBrightness"); }

void GameTool::CaptureScreenshot() { AppInterface::Start(TakeSnapshot("Screenshot.jpg")); }

// The name is taken by value so that the coroutine holds its own copy; a reference to the caller's
// temporary would dangle after the first suspension.
engine::Task GameTool::TakeSnapshot(std::string filename) {
    // Waits until the frame has been drawn, so that ReadPixels copies a finished picture.
    co_await engine::WaitForEndOfFrame();
    int w = engine::Screen::width(), h = engine::Screen::height();
    engine::Texture2D picture("Screenshot", w, h);
    picture.ReadPixels(engine::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)}, 0, 0);
    std::vector<uint8_t> png;
    std::string error;
    // PNG data, whatever the file name says, as the platform's screenshot call writes it.
    if (!engine::EncodePng(picture.width(), picture.height(), picture.pixels(), png, error))
        throw std::runtime_error("[GameTool.TakeSnapshot]: " + error);
    std::string folder = CameraFolder.empty() ? engine::Application::persistentDataPath() + "/DCIM" : CameraFolder;
    // Creates missing parent folders as well and accepts a folder that is already there; the file
    // writer itself creates none.
    std::filesystem::create_directories(folder);
    std::string path = folder + "/" + filename;
    FileWriter::WriteAtomic(path, png.data(), png.size());
    // Told only after the write has succeeded, and before the scan, so an error raised by the
    // scanner does not hold the event back.
    if (ScreenshotTaken) ScreenshotTaken(path);
    ScanFile({path});
}

void GameTool::ScanFile(const std::vector<std::string>& path) {
    auto activity = AndroidBridge::Activity();
    auto connection = engine::android::JavaClass::New("android.media.MediaScannerConnection",
                                                      {std::shared_ptr<JavaObject>(activity), {}});
    // The two empty arguments stand in the places of the MIME types and the completion callback of
    // Android's scanFile.
    engine::android::JavaClass("android.media.MediaScannerConnection")
        .CallStatic("scanFile", {std::shared_ptr<JavaObject>(activity), path, {}, {}});
}

}  // namespace GameClient
