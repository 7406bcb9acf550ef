// A text-to-text map that remembers the order its keys were added in, as the configuration
// and server maps must when they are written back or walked.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace GameClient {

class TextMap {
public:
    using Pair = std::pair<std::string, std::string>;

    bool Contains(const std::string& key) const { return _index.count(key) != 0; }
    size_t size() const { return _pairs.size(); }
    bool empty() const { return _pairs.empty(); }

    // The value, or none when the key is missing.
    std::optional<std::string> Get(const std::string& key) const {
        auto it = _index.find(key);
        if (it == _index.end()) return std::nullopt;
        return _pairs[it->second].second;
    }
    // Replaces the value of a present key, else adds the pair at the end.
    void Set(const std::string& key, std::string value) {
        auto it = _index.find(key);
        if (it != _index.end()) {
            _pairs[it->second].second = std::move(value);
            return;
        }
        _index.emplace(key, _pairs.size());
        _pairs.emplace_back(key, std::move(value));
    }
    // Adds a pair; a key already present raises a duplicate-key error.
    void Add(const std::string& key, std::string value) {
        if (Contains(key)) throw std::invalid_argument("An item with the same key has already been added. Key: " + key);
        Set(key, std::move(value));
    }
    void Clear() {
        _pairs.clear();
        _index.clear();
    }
    auto begin() const { return _pairs.begin(); }
    auto end() const { return _pairs.end(); }

private:
    std::vector<Pair> _pairs;
    std::unordered_map<std::string, size_t> _index;
};

}  // namespace GameClient
