// The exported C entries: thin forwarders to the service and its packets.
#include "platform/native/cvimsdk/cvimsdk.h"
#include "platform/native/cvimsdk/service.h"

using cvim::Packet;
using cvim::Service;

CVIM_API int32_t CloudVoice_IM_Init(CloudVoiceCallBack callback, uint32_t context, uint32_t appid, const char* path,
                                    int32_t test) {
    // Get makes the service on first use, so any entry may be the first one called.
    return Service::Get().Init(callback, context, appid, path, test);
}

CVIM_API void CloudVoice_IM_Release(void) { Service::Get().Release(); }

CVIM_API int32_t CloudVoice_IM_SendCmd(int32_t type, uint32_t cmdid, uint32_t parser) {
    return Service::Get().SendCmd(type, cmdid, parser);
}

CVIM_API uint32_t cloudvoice_packet_get_parser(void) { return Service::Get().NewPacket(); }

CVIM_API uint32_t cloudvoice_packet_get_parser_object(uint32_t parser) { return Service::Get().NewChildPacket(parser); }

CVIM_API void parser_set_object(uint32_t parser, uint8_t field, uint32_t value) {
    // The setters return nothing, so a refused add shows only when the field is read back, for
    // instance with parser_is_empty.
    Service::Get().WithTwo(parser, value, [&](Packet& p, Packet& v) { p.AddObject(field, v); });
}

CVIM_API void parser_set_uint8(uint32_t parser, uint8_t field, int32_t value) {
    // The mask keeps the low 8 bits: 300 is stored as 44 and -1 as 255.
    Service::Get().With(parser, [&](Packet& p) { p.AddUInt8(field, static_cast<uint8_t>(value & 0xFF)); });
}

CVIM_API void parser_set_integer(uint32_t parser, uint8_t field, int32_t value) {
    Service::Get().With(parser, [&](Packet& p) { p.AddInteger(field, value); });
}

CVIM_API void parser_set_string(uint32_t parser, uint8_t field, const char* value) {
    Service::Get().With(parser, [&](Packet& p) { p.AddString(field, value); });
}

CVIM_API void parser_set_buffer(uint32_t parser, uint8_t field, const void* data, int32_t length) {
    Service::Get().With(parser, [&](Packet& p) { p.AddBuffer(field, data, length); });
}

CVIM_API void parser_get_object(uint32_t parser, uint8_t field, uint32_t obj, int32_t index) {
    Service::Get().WithTwo(parser, obj, [&](Packet& p, Packet& out) {
        const Packet::Element* e = p.Find(field, index);
        // `out` is changed only when an object is found; otherwise it keeps its former content.
        if (e && e->kind == Packet::Kind::Object) out.CopyFrom(*e->object);
    });
}

CVIM_API uint8_t parser_get_uint8(uint32_t parser, uint8_t field, int32_t index) {
    uint8_t value = 0;
    Service::Get().With(parser, [&](Packet& p) {
        const Packet::Element* e = p.Find(field, index);
        // Stricter than parser_get_integer: an Integer element reads as 0 here, while that entry
        // accepts both kinds.
        if (e && e->kind == Packet::Kind::UInt8) value = static_cast<uint8_t>(e->number);
    });
    return value;
}

CVIM_API int32_t parser_get_integer(uint32_t parser, uint8_t field, int32_t index) {
    // Integer leaves this alone when it fails, so 0 stands for an absent element or one of another
    // kind. A stored 0 looks the same; parser_is_empty tells an absent element apart.
    int32_t value = 0;
    Service::Get().With(parser, [&](Packet& p) { p.Integer(field, &value, index); });
    return value;
}

CVIM_API const char* parser_get_string(uint32_t parser, uint8_t field, int32_t index) {
    const char* text = nullptr;
    // The element stays where it is until the packet goes: elements are never moved.
    Service::Get().With(parser, [&](Packet& p) {
        // An empty stored text gives a non-null pointer. Filling this same packet through
        // parser_get_object replaces its elements, so a pointer taken before that must not be used
        // after it.
        if (const std::string* s = p.String(field, index)) text = s->c_str();
    });
    return text;
}

CVIM_API int32_t parser_is_empty(uint32_t parser, uint8_t field, int32_t index) {
    // Starts as empty, so a handle that leads to no packet reads as empty too. An element of
    // whatever kind counts, even an empty text.
    int32_t empty = 1;
    Service::Get().With(parser, [&](Packet& p) { empty = p.Find(field, index) ? 0 : 1; });
    return empty;
}
