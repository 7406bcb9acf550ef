// The stand-in SDK's entries as the tests reach them: by name, through the same resolver the
// bridge uses, so the tests talk to the very library the bridge loaded. That library is the
// test build of the SDK, which adds the hooks of test_hooks.h to the shipped entries; it lies
// in a folder of its own, as the shipped library has no hooks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/native/cvimsdk/cvimsdk.h"
#include "platform/native/resolver.h"

namespace cvimtest {

// Set before main, so that the bridge, too, loads the test build.
inline const bool kTestHooksBuild = (native::Module::Get("CvImSdk").UseFolder(CVIMSDK_TEST_HOOKS_DIR), true);

inline native::Entry<int32_t(CloudVoiceCallBack, uint32_t, uint32_t, const char*, int32_t)> Init{"CvImSdk",
                                                                                                 "CloudVoice_IM_Init"};
inline native::Entry<void()> Release{"CvImSdk", "CloudVoice_IM_Release"};
inline native::Entry<int32_t(int32_t, uint32_t, uint32_t)> SendCmd{"CvImSdk", "CloudVoice_IM_SendCmd"};
inline native::Entry<uint32_t()> GetParser{"CvImSdk", "cloudvoice_packet_get_parser"};
inline native::Entry<uint32_t(uint32_t)> GetParserObject{"CvImSdk", "cloudvoice_packet_get_parser_object"};
inline native::Entry<void(uint32_t, uint8_t, uint32_t)> SetObject{"CvImSdk", "parser_set_object"};
inline native::Entry<void(uint32_t, uint8_t, int32_t)> SetUInt8{"CvImSdk", "parser_set_uint8"};
inline native::Entry<void(uint32_t, uint8_t, int32_t)> SetInteger{"CvImSdk", "parser_set_integer"};
inline native::Entry<void(uint32_t, uint8_t, const char*)> SetString{"CvImSdk", "parser_set_string"};
inline native::Entry<void(uint32_t, uint8_t, const void*, int32_t)> SetBuffer{"CvImSdk", "parser_set_buffer"};
inline native::Entry<void(uint32_t, uint8_t, uint32_t, int32_t)> GetObject{"CvImSdk", "parser_get_object"};
inline native::Entry<uint8_t(uint32_t, uint8_t, int32_t)> GetUInt8{"CvImSdk", "parser_get_uint8"};
inline native::Entry<int32_t(uint32_t, uint8_t, int32_t)> GetInteger{"CvImSdk", "parser_get_integer"};
inline native::Entry<const char*(uint32_t, uint8_t, int32_t)> GetString{"CvImSdk", "parser_get_string"};
inline native::Entry<int32_t(uint32_t, uint8_t, int32_t)> IsEmpty{"CvImSdk", "parser_is_empty"};

inline native::Entry<void(uint32_t, int32_t)> FailSend{"CvImSdk", "cloudvoice_test_fail_send"};
inline native::Entry<void(uint32_t, int32_t, const char*)> FailAnswer{"CvImSdk", "cloudvoice_test_fail_answer"};
inline native::Entry<int32_t(int32_t, uint32_t, uint32_t)> Notify{"CvImSdk", "cloudvoice_test_notify"};
inline native::Entry<int32_t(int32_t)> WaitIdle{"CvImSdk", "cloudvoice_test_wait_idle"};
inline native::Entry<int32_t()> RequestCount{"CvImSdk", "cloudvoice_test_request_count"};
inline native::Entry<int32_t(int32_t, int32_t*, uint32_t*, char*, int32_t)> Request{"CvImSdk",
                                                                                    "cloudvoice_test_request"};
inline native::Entry<void()> Reset{"CvImSdk", "cloudvoice_test_reset"};

// One request as the library received it.
struct Sent {
    int32_t type;
    uint32_t cmdid;
    std::string fields;
    bool operator==(const Sent&) const = default;
};

inline std::vector<Sent> Journal() {
    std::vector<Sent> out;
    for (int32_t i = 0, n = RequestCount(); i < n; ++i) {
        Sent s{};
        char buf[4096];
        Request(i, &s.type, &s.cmdid, buf, sizeof buf);
        s.fields = buf;
        out.push_back(s);
    }
    return out;
}

// Builds a packet field by field; Notify hands it to the library as an answer it sends.
class PacketBuilder {
public:
    PacketBuilder() : _h(GetParser()) {}
    PacketBuilder& S(uint8_t f, const char* v) {
        SetString(_h, f, v);
        return *this;
    }
    PacketBuilder& I(uint8_t f, int32_t v) {
        SetInteger(_h, f, v);
        return *this;
    }
    PacketBuilder& U8(uint8_t f, int32_t v) {
        SetUInt8(_h, f, v);
        return *this;
    }
    int32_t Notify(int32_t type, uint32_t cmdid) { return cvimtest::Notify(type, cmdid, _h); }
    uint32_t handle() const { return _h; }

private:
    uint32_t _h;
};

// The library's entries of these names, served as a table while this lives (the library serves
// again when it goes), so that a test can take one entry away and give it back.
class EntryTable {
public:
    explicit EntryTable(std::initializer_list<const char*> names) : _module(native::Module::Get("CvImSdk")) {
        for (const char* name : names) _entries[name] = _module.Resolve(name);
    }
    ~EntryTable() { _module.UseLibrary(); }
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;

    void ServeWithout(const std::string& missing) {
        auto without = _entries;
        without.erase(missing);
        _module.UseTable(std::move(without));
    }
    void ServeAll() { _module.UseTable(_entries); }
    // Serves every entry, this one by `entry` in place of the library's.
    void ServeWith(const std::string& name, void* entry) {
        auto with = _entries;
        with[name] = entry;
        _module.UseTable(std::move(with));
    }
    // The library's own entry of that name.
    void* Entry(const std::string& name) const { return _entries.at(name); }

private:
    native::Module& _module;
    std::unordered_map<std::string, void*> _entries;
};

}  // namespace cvimtest
