// What the fuzz targets share: a check that stops the run with the input's fault named, a reader
// of structured inputs, and a scratch folder standing in for the engine's folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shellfuzz {

// A broken promise of the code under test: printed, then the process aborts, which libFuzzer
// reports as a crash and keeps the input of.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
}

// Reads an input as a little program: bytes, integers and short texts taken from the front.
// Past the end every read gives zero or the empty text, so any input is a whole program.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : _data(data), _size(size) {}
    bool empty() const { return _pos >= _size; }
    uint8_t Byte() { return empty() ? 0 : _data[_pos++]; }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    // A text of up to `max` bytes, its length in the first byte.
    std::string Text(size_t max = 255);
    // Everything not read yet.
    std::string_view Rest();

private:
    const uint8_t* _data;
    size_t _size;
    size_t _pos = 0;
};

// A fresh folder made at first use and removed when the process ends; the engine's four folders
// point into it, with the packaged "android" folder and the writable folder made.
const std::string& ScratchFolder();
void UseScratchFolderAsEngineFolders();
// Writes the whole file, replacing what was there.
void WriteFile(const std::string& path, std::string_view bytes);

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

}  // namespace shellfuzz
