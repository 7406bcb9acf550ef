#include "core/json_converter.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/engine/log.h"

namespace GameClient {

namespace {

// Gives the shortest text that reads back as the same double, whatever the locale: 1.0 becomes
// "1". That always fits in 64 characters, so the error code is not looked at.
std::string NumberText(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Walks the tokens as they come; see ParseJson.
class FlatReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit FlatReader(TextMap& data) : _data(data) {}
    bool ok() const { return _ok; }
    const std::string& error() const { return _error; }

    bool null() override { return true; }
    bool boolean(bool v) override { return Value(v ? "True" : "False"); }
    bool number_integer(number_integer_t v) override { return Value(std::to_string(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Value(std::to_string(v)); }
    bool number_float(number_float_t v, const string_t&) override { return Value(NumberText(v)); }
    bool string(string_t& v) override { return Value(v); }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    // The name stays in force until the next one; the end of an object or array does not clear it.
    // In {"a":[1,2]} the 1 is stored under a and the 2 is rejected as a duplicate.
    bool key(string_t& k) override {
        _key = k;
        return true;
    }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        _error = e.what();
        return false;
    }

private:
    bool Value(std::string text) {
        // An empty property name counts as no key, so {"":1} is rejected too.
        if (_key.empty() || _data.Contains(_key)) {
            engine::Debug::LogError("JsonConverter: Key " + _key + " Error!");
            _ok = false;
        } else {
            _data.Set(_key, std::move(text));
        }
        return true;  // go on: every key is looked at
    }
    TextMap& _data;
    std::string _key;
    bool _ok = true;
    std::string _error;
};

}  // namespace

bool JsonConverter::ParseJson(const std::string& jsonStr, TextMap& data) {
    FlatReader reader(data);
    // The final false turns strict mode off: parsing stops after the first complete value, and
    // text behind it is not an error.
    bool parsed = nlohmann::json::sax_parse(jsonStr, &reader, nlohmann::json::input_format_t::json, false);
    if (!parsed) {
        engine::Debug::LogError("[JsonConverter.ParseJson]: " + reader.error());
        return false;
    }
    return reader.ok();
}

bool JsonConverter::ParseJson(const std::optional<Bytes>& jsonData, TextMap& data) {
    if (!jsonData) return false;
    std::string text(jsonData->begin(), jsonData->end());
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);  // UTF-8 BOM
    return ParseJson(text, data);
}

std::string JsonConverter::ToJsonString(const TextMap& data) {
    nlohmann::ordered_json obj = nlohmann::ordered_json::object();
    for (const auto& [k, v] : data) obj[k] = v;
    // Invalid UTF-8 is written as the replacement character; the default handler would throw
    // instead.
    return obj.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace GameClient
