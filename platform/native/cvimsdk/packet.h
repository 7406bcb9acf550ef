// A packet of numbered fields: the one data shape of the voice library's requests and answers.
// Elements keep the order they were set in; a field may repeat, and a read names the field and
// the index among that field's elements. Every add checks its size against the caps of
// cvimsdk.h and refuses what does not fit, leaving the packet as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace cvim {

class Packet {
public:
    enum class Kind : uint8_t { UInt8, Integer, String, Object, Buffer };

    struct Element {
        uint8_t field;
        Kind kind;
        int32_t number = 0;                    // UInt8 and Integer
        std::string bytes;                     // String and Buffer
        std::shared_ptr<const Packet> object;  // Object: a frozen copy
    };

    bool AddUInt8(uint8_t field, uint8_t value);
    bool AddInteger(uint8_t field, int32_t value);
    // A null text is stored as the empty text; a text without a NUL within the cap is refused.
    bool AddString(uint8_t field, const char* text);
    bool AddString(uint8_t field, const std::string& text);
    bool AddBuffer(uint8_t field, const void* data, int32_t length);
    // Stores a copy of `object`; refused past the nesting depth or the size caps.
    bool AddObject(uint8_t field, const Packet& object);

    // The element at (field, index), or null when there is none (a negative index included).
    const Element* Find(uint8_t field, int32_t index) const;
    // Convenience reads of the common kinds; null or false when absent or of another kind.
    const std::string* String(uint8_t field, int32_t index = 0) const;
    bool Integer(uint8_t field, int32_t* out, int32_t index = 0) const;

    // The fields as text in set order, as the test journal shows them.
    std::string Describe() const;

    void Clear();
    void CopyFrom(const Packet& other);
    size_t elementCount() const { return _elements.size(); }
    size_t byteCount() const { return _bytes; }
    int depth() const { return _depth; }

private:
    bool Admit(size_t payload, int depth) const;
    void Append(Element e, size_t payload, int depth);

    std::deque<Element> _elements;  // a deque: elements never move, so text reads stay valid
    size_t _bytes = 0;
    int _depth = 1;  // 1 for a packet without objects
};

}  // namespace cvim
