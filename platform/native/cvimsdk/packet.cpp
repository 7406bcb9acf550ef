/*
 * Builds, searches and copies packets of typed fields while holding them to limits on element
 * count, size and nesting. Each add method validates its input, asks Admit whether the element
 * fits and only then calls Append, which also updates the byte and depth totals. Admit relies on
 * those totals, so whatever changes the elements must change them too. Nested packets are stored
 * as copies that are not altered afterwards, which lets copies of a packet share them.
 */
#include "platform/native/cvimsdk/packet.h"

#include <algorithm>
#include <cstring>

#include "platform/native/cvimsdk/cvimsdk.h"

namespace cvim {

namespace {
// What one element costs beyond its payload, so that many empty elements still add up.
constexpr size_t kElementOverhead = 8;
}  // namespace

// Counts the fixed cost as well as the payload. Three texts of 65536 bytes take 3 * 65544 = 196632
// bytes; a fourth would make 262176, over the cap of 262144, and is refused.
bool Packet::Admit(size_t payload, int depth) const {
    return _elements.size() < CVIM_MAX_PACKET_ELEMENTS && depth <= CVIM_MAX_OBJECT_DEPTH &&
           _bytes + payload + kElementOverhead <= CVIM_MAX_PACKET_BYTES;
}

void Packet::Append(Element e, size_t payload, int depth) {
    _elements.push_back(std::move(e));
    _bytes += payload + kElementOverhead;
    _depth = std::max(_depth, depth);
}

bool Packet::AddUInt8(uint8_t field, uint8_t value) {
    if (!Admit(0, 1)) return false;
    Append({field, Kind::UInt8, value, {}, {}}, 0, 1);
    return true;
}

bool Packet::AddInteger(uint8_t field, int32_t value) {
    if (!Admit(0, 1)) return false;
    Append({field, Kind::Integer, value, {}, {}}, 0, 1);
    return true;
}

bool Packet::AddString(uint8_t field, const char* text) {
    if (!text) text = "";
    // The caller promises a NUL; we look no further than the cap for it.
    size_t len = strnlen(text, CVIM_MAX_STRING_BYTES + 1);
    // The scan stops one byte past the cap, so a length of cap + 1 means that no NUL was found in
    // time. A text of exactly the cap is accepted.
    if (len > CVIM_MAX_STRING_BYTES || !Admit(len, 1)) return false;
    Append({field, Kind::String, 0, std::string(text, len), {}}, len, 1);
    return true;
}

bool Packet::AddString(uint8_t field, const std::string& text) {
    // An inner NUL is refused because the other overload would cut the text there and store only
    // its start.
    if (text.size() > CVIM_MAX_STRING_BYTES || text.find('\0') != std::string::npos) return false;
    return AddString(field, text.c_str());
}

bool Packet::AddBuffer(uint8_t field, const void* data, int32_t length) {
    // The negative check must come before the cast to size_t below. Null data is fine only with
    // length 0.
    if (length < 0 || length > CVIM_MAX_BUFFER_BYTES || (length > 0 && !data)) return false;
    size_t len = static_cast<size_t>(length);
    if (!Admit(len, 1)) return false;
    Append({field, Kind::Buffer, 0, std::string(static_cast<const char*>(data), len), {}}, len, 1);
    return true;
}

bool Packet::AddObject(uint8_t field, const Packet& object) {
    // A packet without objects has depth 1, so storing it needs depth 2. With a cap of 4, objects
    // can nest three levels below the outermost packet.
    int depth = object._depth + 1;
    if (!Admit(object._bytes, depth)) return false;
    auto copy = std::make_shared<Packet>();
    copy->CopyFrom(object);  // `object` may be this packet itself: copy before appending
    // The whole size of the object is charged to this packet, so nesting cannot be used to exceed
    // the byte cap.
    Append({field, Kind::Object, 0, {}, std::move(copy)}, object._bytes, depth);
    return true;
}

const Packet::Element* Packet::Find(uint8_t field, int32_t index) const {
    if (index < 0) return nullptr;
    int32_t seen = 0;
    for (const Element& e : _elements) {
        // Only elements of the same field advance the index. With fields 3, 1, 3 in set order,
        // Find(3, 1) returns the third element.
        if (e.field != field) continue;
        if (seen++ == index) return &e;
    }
    return nullptr;
}

const std::string* Packet::String(uint8_t field, int32_t index) const {
    const Element* e = Find(field, index);
    return (e && e->kind == Kind::String) ? &e->bytes : nullptr;
}

bool Packet::Integer(uint8_t field, int32_t* out, int32_t index) const {
    const Element* e = Find(field, index);
    if (!e || (e->kind != Kind::Integer && e->kind != Kind::UInt8)) return false;
    *out = e->number;
    return true;
}

// An integer 5 in field 1 and the text "ab" in field 2 give "1:i=5;2:s=ab". Texts are not escaped,
// and a buffer shows only its size.
std::string Packet::Describe() const {
    std::string out;
    for (const Element& e : _elements) {
        if (!out.empty()) out += ';';
        out += std::to_string(e.field);
        switch (e.kind) {
            case Kind::UInt8: out += ":u=" + std::to_string(e.number); break;
            case Kind::Integer: out += ":i=" + std::to_string(e.number); break;
            case Kind::String: out += ":s=" + e.bytes; break;
            case Kind::Buffer: out += ":b#" + std::to_string(e.bytes.size()); break;
            case Kind::Object: out += ":o{" + e.object->Describe() + "}"; break;
        }
    }
    return out;
}

void Packet::Clear() {
    _elements.clear();
    _bytes = 0;
    _depth = 1;
}

void Packet::CopyFrom(const Packet& other) {
    if (this == &other) return;
    // `other` may live inside one of our own elements: copy it all out before replacing them.
    std::deque<Element> elements = other._elements;  // objects are frozen, so sharing is copying
    size_t bytes = other._bytes;
    int depth = other._depth;
    _elements = std::move(elements);
    // `other` may have been destroyed by the assignment above, so only the local copies are read
    // from here on.
    _bytes = bytes;
    _depth = depth;
}

}  // namespace cvim
