/*
 * Implements a list of integers and an integer-to-text map for scripts, together with text helpers
 * and the functions that register all of these and two tweener types with Lua. The list and the
 * map wrap standard containers and throw standard exceptions for bad indices and keys. Each Bind
 * function takes the Lua state and ties script names to C++ members or small lambdas. Text helpers
 * that take or give positions convert UTF-8 to UTF-16 first, while the searching and cutting ones
 * work on the bytes directly.
 */
#include "platform/lua_engine/registry_types.h"

#include <algorithm>
#include <stdexcept>

#include "platform/lua/class.h"
#include "platform/tween/tween.h"
#include "platform/ui/utf.h"

int ListInt::Get(int index) const {
    Check(index, Count() - 1);
    return _items[index];
}

void ListInt::Set(int index, int value) {
    Check(index, Count() - 1);
    _items[index] = value;
}

void ListInt::Insert(int index, int value) {
    // Count() itself is allowed here, unlike in the other methods: begin() + Count() is end(), so
    // the value is appended.
    Check(index, Count());
    _items.insert(_items.begin() + index, value);
}

void ListInt::RemoveAt(int index) {
    Check(index, Count() - 1);
    _items.erase(_items.begin() + index);
}

bool ListInt::Remove(int value) {
    int i = IndexOf(value);
    if (i < 0) return false;
    // IndexOf has just found this position, so it needs no Check.
    _items.erase(_items.begin() + i);
    return true;
}

int ListInt::IndexOf(int value) const {
    auto it = std::find(_items.begin(), _items.end(), value);
    return it == _items.end() ? -1 : static_cast<int>(it - _items.begin());
}

// The limit is the highest index the caller accepts. With three items Get takes 0 to 2 and Insert
// 0 to 3; on an empty list Get passes -1, so every index is refused.
void ListInt::Check(int index, int limit) const {
    if (index < 0 || index > limit)
        throw std::out_of_range("index " + std::to_string(index) + " is out of range for a list of " +
                                std::to_string(Count()));
}

void DictIntStr::Add(int key, std::string value) {
    // emplace leaves the map alone when the key exists, so a refused Add keeps the old text. Set
    // is the method that overwrites.
    if (!_items.emplace(key, std::move(value)).second)
        throw std::invalid_argument("key " + std::to_string(key) + " is present already");
}

const std::string& DictIntStr::Get(int key) const {
    auto it = _items.find(key);
    if (it == _items.end()) throw std::out_of_range("key " + std::to_string(key) + " is not present");
    return it->second;
}

bool DictIntStr::TryGetValue(int key, std::string& value) const {
    auto it = _items.find(key);
    // On a miss `value` is left untouched, so it means something only after a true result.
    if (it == _items.end()) return false;
    value = it->second;
    return true;
}

bool DictIntStr::ContainsValue(const std::string& value) const {
    return std::any_of(_items.begin(), _items.end(), [&](const auto& kv) { return kv.second == value; });
}

std::vector<int> DictIntStr::Keys() const {
    std::vector<int> keys;
    // Keys and Values walk the same ordered map, so as long as the map does not change between the
    // calls, equal positions in the two results belong together.
    for (const auto& kv : _items) keys.push_back(kv.first);
    return keys;
}

std::vector<std::string> DictIntStr::Values() const {
    std::vector<std::string> values;
    for (const auto& kv : _items) values.push_back(kv.second);
    return values;
}

namespace engine::script {

namespace {

using scriptbind::Class;

// A range of code units [start, start + length) of a text, checked against its length.
std::u16string_view Units(const std::u16string& s, int start, int length) {
    // Negative numbers are refused before the casts, which would turn them into huge sizes, and
    // adding as size_t keeps the sum from overflowing an int. In a text of 5 units, start 3 allows
    // a length up to 2 and start 5 only a length of 0.
    if (start < 0 || length < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > s.size())
        throw std::out_of_range("code units " + std::to_string(start) + " to " + std::to_string(start + length) +
                                " lie outside a text of " + std::to_string(s.size()));
    // The view points into `s`, so the caller must keep that string alive while it uses the
    // result.
    return std::u16string_view(s).substr(start, length);
}

std::string Trim(const std::string& s) {
    const char* space = " \t\r\n\v\f";
    size_t from = s.find_first_not_of(space);
    if (from == std::string::npos) return {};
    // A character other than a space exists by now, so the second search cannot fail. For "  ab "
    // the bounds are 2 and 3, which gives a length of 2.
    return s.substr(from, s.find_last_not_of(space) - from + 1);
}

std::vector<std::string> Split(const std::string& s, const std::string& separator) {
    // An empty separator would match at `from` without moving it on, and the loop would never end.
    if (separator.empty()) throw std::invalid_argument("the separator is empty");
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = s.find(separator, from)) != std::string::npos; from = at + separator.size())
        parts.push_back(s.substr(from, at - from));
    // The rest after the last separator counts as a part even when it is empty. "a,,b" gives "a",
    // "" and "b", and an empty text gives one empty part.
    parts.push_back(s.substr(from));
    return parts;
}

std::string Replace(const std::string& s, const std::string& from, const std::string& to) {
    if (from.empty()) throw std::invalid_argument("the text to replace is empty");
    std::string out;
    size_t pos = 0;
    // The search goes on behind the match in the source text, so inserted text is not searched
    // again. Replacing "aa" by "a" in "aaa" gives "aa": one match at 0, then the tail from 2.
    for (size_t at; (at = s.find(from, pos)) != std::string::npos; pos = at + from.size())
        out += s.substr(pos, at - pos) + to;
    return out + s.substr(pos);
}

std::string Join(const std::string& separator, const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
    return out;
}

}  // namespace

void BindListInt(lua_State* L) {
    // The quoted strings are the names scripts use. A C++ member can be renamed without touching
    // scripts, a string cannot.
    Class<ListInt>(L, "ListInt")
        .Constructor<>()
        .Constructor<std::vector<int>>()
        .Property("Count", &ListInt::Count)
        .Method("Get", &ListInt::Get)
        .Method("Set", &ListInt::Set)
        .Method("Add", &ListInt::Add)
        .Method("Insert", &ListInt::Insert)
        .Method("RemoveAt", &ListInt::RemoveAt)
        .Method("Remove", &ListInt::Remove)
        .Method("Clear", &ListInt::Clear)
        .Method("Contains", &ListInt::Contains)
        .Method("IndexOf", &ListInt::IndexOf)
        .Method("ToTable", &ListInt::items);
}

void BindDictIntStr(lua_State* L) {
    Class<DictIntStr>(L, "DictIntStr")
        .Constructor<>()
        .Constructor<std::map<int, std::string>>()
        .Property("Count", &DictIntStr::Count)
        .Method("Add", &DictIntStr::Add)
        .Method("Set", &DictIntStr::Set)
        .Method("Get", &DictIntStr::Get)
        .Method("TryGetValue", &DictIntStr::TryGetValue)
        .Method("ContainsKey", &DictIntStr::ContainsKey)
        .Method("ContainsValue", &DictIntStr::ContainsValue)
        .Method("Remove", &DictIntStr::Remove)
        .Method("Clear", &DictIntStr::Clear)
        .Method("Keys", &DictIntStr::Keys)
        .Method("Values", &DictIntStr::Values)
        .Method("ToTable", &DictIntStr::items);
}

// Names a class that only holds static functions; it is never made.
struct String {};

void BindString(lua_State* L) {
    using ui::Utf16ToUtf8;
    using ui::Utf8ToUtf16;
    Class<String>(L, "String")
        .StaticProperty("Empty", [] { return std::string(); })
        .Function("IsNullOrEmpty", [](std::optional<std::string> s) { return !s || s->empty(); })
        .Function("IsNullOrWhiteSpace", [](std::optional<std::string> s) { return !s || Trim(*s).empty(); })
        .Function("Length", [](const std::string& s) { return static_cast<int>(Utf8ToUtf16(s).size()); })
        .Function("Substring",
                  [](const std::string& s, int start, std::optional<int> length) {
                      std::u16string units = Utf8ToUtf16(s);
                      // Without a length the rest of the text is taken: 5 units from start 2 leave
                      // 3. A start past the end makes this negative, which Units refuses.
                      int n = length.value_or(static_cast<int>(units.size()) - start);
                      return Utf16ToUtf8(Units(units, start, n));
                  })
        .Function("IndexOf",
                  [](const std::string& s, const std::string& part) {
                      // Both texts are converted so that the result counts UTF-16 units: in "éa"
                      // the "a" is at 1, although it is byte 2 in UTF-8. An empty `part` is found
                      // at 0.
                      std::u16string units = Utf8ToUtf16(s);
                      size_t at = units.find(Utf8ToUtf16(part));
                      return at == std::u16string::npos ? -1 : static_cast<int>(at);
                  })
        .Function("Contains",
                  [](const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; })
        .Function("StartsWith", [](const std::string& s, const std::string& part) { return s.starts_with(part); })
        .Function("EndsWith", [](const std::string& s, const std::string& part) { return s.ends_with(part); })
        .Function("Trim", &Trim)
        .Function("Split", &Split)
        .Function("Join", &Join)
        .Function("Replace", &Replace)
        .Function("ToUpper",
                  [](std::string s) {
                      // Only ASCII letters change, 'a' (97) to 'A' (65) for example. The bytes of
                      // multi-byte UTF-8 characters lie outside the tested range and pass through
                      // as they are.
                      for (char& c : s) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
                      return s;
                  })
        .Function("ToLower", [](std::string s) {
            for (char& c : s) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
            return s;
        });
}

void BindVector3Tweener(lua_State* L) {
    using T = tween::Tweener<Vector3>;
    Class<T, tween::Tween>(L, "engine.tween.Vector3Tweener")
        .Property("startValue", &T::startValue)
        .Property("endValue", &T::endValue);
}

void BindRotationTweener(lua_State* L) {
    using T = tween::RotationTweener;
    Class<T, tween::Tween>(L, "engine.tween.RotationTweener")
        .Property("startEuler", &T::startEuler)
        .Property("endEuler", &T::endEuler)
        .Property("change", &T::change)
        .Property("mode", &T::mode);
}

}  // namespace engine::script
