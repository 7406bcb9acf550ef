// The general types of the shell's class registry (its entries 205 to 209): a list of integers
// "ListInt", a map from integer to text "DictIntStr", the text type "String", and the two tweener
// types that the tweening library's own list leaves to it: the tween of a 3D vector
// ("engine.tween.Vector3Tweener", what DOMove and DOScale give) and the tween of a rotation given
// as Euler angles ("engine.tween.RotationTweener", what DORotate and DOLookAt give).
//
// The registration functions are meant for the shell's registry, which lists them in that order.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <lua.h>

// A list of integers held by a script (ListInt.New() or ListInt.New({1, 2, 3})). Indices count
// from 0, as the shell's own lists do; one out of range raises std::out_of_range.
class ListInt {
public:
    ListInt() = default;
    explicit ListInt(std::vector<int> items) : _items(std::move(items)) {}

    int Count() const { return static_cast<int>(_items.size()); }
    int Get(int index) const;
    void Set(int index, int value);
    void Add(int value) { _items.push_back(value); }
    // At an index from 0 to Count().
    void Insert(int index, int value);
    void RemoveAt(int index);
    // Removes the first equal value; false when there is none.
    bool Remove(int value);
    void Clear() { _items.clear(); }
    bool Contains(int value) const { return IndexOf(value) >= 0; }
    // The first index of the value, or -1.
    int IndexOf(int value) const;
    const std::vector<int>& items() const { return _items; }

private:
    std::vector<int> _items;
    void Check(int index, int limit) const;
};

// A map from integers to texts held by a script, in ascending key order.
class DictIntStr {
public:
    DictIntStr() = default;
    explicit DictIntStr(std::map<int, std::string> items) : _items(std::move(items)) {}

    int Count() const { return static_cast<int>(_items.size()); }
    // Raises std::invalid_argument when the key is present already.
    void Add(int key, std::string value);
    void Set(int key, std::string value) { _items[key] = std::move(value); }
    // Raises std::out_of_range when the key is absent.
    const std::string& Get(int key) const;
    bool TryGetValue(int key, std::string& value) const;
    bool ContainsKey(int key) const { return _items.count(key) != 0; }
    bool ContainsValue(const std::string& value) const;
    bool Remove(int key) { return _items.erase(key) != 0; }
    void Clear() { _items.clear(); }
    std::vector<int> Keys() const;
    std::vector<std::string> Values() const;
    const std::map<int, std::string>& items() const { return _items; }

private:
    std::map<int, std::string> _items;
};

namespace engine::script {

void BindListInt(lua_State* L);
void BindDictIntStr(lua_State* L);
// "String": static helpers on texts. Lengths and positions count UTF-16 code units, as the UI
// layer's texts do; scripts pass UTF-8.
void BindString(lua_State* L);
void BindVector3Tweener(lua_State* L);
void BindRotationTweener(lua_State* L);

}  // namespace engine::script
