// The shell's static toolbox: MD5 digests computed by the native core, the download checksum,
// time stamps, the host-name lookup, the device id, calls of named methods on the Android
// activity, the screen brightness and the screenshot.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/android/java.h"
#include "platform/engine/task.h"

namespace GameClient {

class GameTool {
public:
    // The server-list signing key: 32 lowercase hexadecimal digits. A setting of the build,
    // replaced at run time from a file (the player's --secret-file); never logged.
    static std::string HttpSecretKey;

    // The most-significant-bit-first table of the polynomial 0x04C11DB7: entry 1 is
    // 0x04C11DB7, entry 128 0x690CE0EE, entry 255 0xB1F740B4.
    static const std::array<uint32_t, 256> CrcTable;

    // Continues the download checksum over the first `len` bytes from the caller's value:
    // for each byte b, crc = (crc >> 8) ^ CrcTable[(crc ^ b) & 0xFF] on a 64-bit register, with
    // no final inversion. The table is MSB-first while the step shifts right, so this is not the
    // common CRC-32; file lists hold this value. Callers start from 0xFFFFFFFF, which keeps the
    // value within 32 bits; a larger start shifts its high bits down into the low word.
    // Chained calls over pieces give the same value as one call over the whole.
    // A negative `len` or one beyond the array raises std::out_of_range.
    static uint64_t GetCRC32(const std::vector<uint8_t>& bytes, int len, uint64_t crc);
    // The same over a whole buffer of any size.
    static uint64_t GetCRC32(std::span<const uint8_t> bytes, uint64_t crc);

    // Hexadecimal MD5 of the bytes, from the native core.
    static std::string GetMD5(const std::vector<uint8_t>& data);
    // The same over the text's ASCII bytes: every UTF-16 code unit outside ASCII becomes '?'
    // (a character above U+FFFF gives two), the UTF-8 read as everywhere (platform/engine/utf8.h).
    static std::string GetMD5(const std::string& content);
    static std::string GetMD5FromUtf8(const std::string& content);
    // Encipher or decipher the first dataLen bytes in place, in the native core. A length
    // beyond the array raises std::out_of_range.
    static void EncryptData(std::vector<uint8_t>& data, int64_t dataLen, uint32_t seed);
    static void DecryptData(std::vector<uint8_t>& data, int64_t dataLen, uint32_t seed);

    // Whole seconds since 1970-01-01 00:00 UTC, to the nearest (a half to the even neighbour).
    // 64 bits wide: right past 2038.
    static int64_t GetTimeStamp();
    // The same rounding of a time given in seconds since 1970.
    static int64_t RoundTimeStamp(double secondsSince1970);
    // Resolves a host name; the last address of each family wins; an error raises.
    static void GetIpAddress(const std::string& hostName, std::optional<std::string>& ipv4,
                             std::optional<std::string>& ipv6);
    static std::string GetDeviceID();
    // The locale's comparison of two texts: negative, 0 or positive.
    static int CompareString(const std::string& str1, const std::string& str2);
    // The value widened to signed 64 bits and read as unsigned: -1 gives 18446744073709551615.
    static std::string ToU64String(int val);
    // Gives memory that is free back to the system (there is no managed collector here).
    static void RunGC();
    static int GetDevicePerformanceLevel() { return 3; }

    static void ShowQuitAlert();
    static void SetCrashReportAppInfo(const std::string& channel, const std::string& appVersion);
    // Sets the window brightness on the activity's user-interface thread.
    static void SetScreenBrightValue(float val);
    static float GetScreenBrightValue();
    // Starts the screenshot task with the file name "Screenshot.jpg".
    static void CaptureScreenshot();

    // The activity's method of that name with the arguments; the result is dropped.
    static void CallAndroidFunc(const std::string& funcName, const engine::android::JavaArgs& paramArr = {});
    // The same, returning the method's result as T.
    template <class T>
    static T CallAndroidFunc(const std::string& funcName, const engine::android::JavaArgs& paramArr = {}) {
        return engine::android::JavaCast<T>(CallActivity(funcName, paramArr), funcName);
    }

    // The screenshot task: at the end of the frame, copies the screen, writes it as PNG data to
    // the camera folder (a platform setting) under `filename`, tells `ScreenshotTaken`, and asks
    // the media scanner to scan the file.
    static engine::Task TakeSnapshot(std::string filename);
    static void ScanFile(const std::vector<std::string>& path);
    // Told of each screenshot written, with its path (the SDK bridge queues its event here).
    static std::function<void(const std::string& path)> ScreenshotTaken;
    // The folder screenshots go to, a setting of the platform; empty means "DCIM" in the
    // engine's persistent folder (this host has no camera folder of its own).
    static std::string CameraFolder;

private:
    static engine::android::JavaValue CallActivity(const std::string& funcName, const engine::android::JavaArgs& args);
};

}  // namespace GameClient
