#include <string_view>
#include <vector>

#include <lauxlib.h>
#include <lua.h>
#include <nlohmann/json.hpp>

#include "core/json_converter.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

namespace {

// Builds the script value on the stack as the reader's tokens come: each open object or array
// is a table on the stack with, in an object, the pending key above it. Nothing here recurses,
// so the depth is bounded only by kMaxJsonDepth and the stack checks.
class LuaValueBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    explicit LuaValueBuilder(lua_State* L) : _L(L) {}
    const std::string& error() const { return _error; }

    bool null() override {
        return Scalar([this] { lua_pushnil(_L); });
    }
    bool boolean(bool v) override {
        return Scalar([&] { lua_pushboolean(_L, v); });
    }
    bool number_integer(number_integer_t v) override {
        return Scalar([&] { lua_pushinteger(_L, v); });
    }
    bool number_unsigned(number_unsigned_t v) override {
        return Scalar([&] {
            if (v <= static_cast<number_unsigned_t>(LUA_MAXINTEGER))
                lua_pushinteger(_L, static_cast<lua_Integer>(v));
            else
                lua_pushnumber(_L, static_cast<lua_Number>(v));
        });
    }
    bool number_float(number_float_t v, const string_t&) override {
        return Scalar([&] { lua_pushnumber(_L, v); });
    }
    bool string(string_t& v) override {
        return Scalar([&] { lua_pushlstring(_L, v.data(), v.size()); });
    }
    bool binary(binary_t&) override { return Fail("binary values are not JSON"); }
    bool key(string_t& k) override {
        lua_pushlstring(_L, k.data(), k.size());
        return true;
    }
    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) override {
        if (_error.empty()) _error = e.what();
        return false;
    }

private:
    struct Level {
        bool isArray;
        lua_Integer count;
    };

    bool Fail(std::string why) {
        _error = std::move(why);
        return false;
    }
    // Room for an array index, the value and a table below them.
    bool BeforeValue() {
        if (!lua_checkstack(_L, 4)) return Fail("the JSON value does not fit on the script stack");
        if (!_levels.empty() && _levels.back().isArray) lua_pushinteger(_L, ++_levels.back().count);
        return true;
    }
    // Stores the key and value on top into the table below; a nil value leaves no entry and a
    // repeated key keeps the last value.
    void AfterValue() {
        if (!_levels.empty()) lua_rawset(_L, -3);
    }
    template <class F>
    bool Scalar(F push) {
        if (!BeforeValue()) return false;
        push();
        AfterValue();
        return true;
    }
    bool Open(bool isArray) {
        if (_levels.size() >= static_cast<size_t>(ScriptRaw::kMaxJsonDepth))
            return Fail("JSON nesting deeper than " + std::to_string(ScriptRaw::kMaxJsonDepth) + " levels");
        if (!BeforeValue()) return false;
        lua_newtable(_L);
        _levels.push_back({isArray, 0});
        return true;
    }
    bool Close() {
        _levels.pop_back();
        AfterValue();
        return true;
    }

    lua_State* _L;
    std::vector<Level> _levels;
    std::string _error;
};

bool IsBlank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

int ScriptRaw::ParseJsonToLua(lua_State* L) {
    size_t len = 0;
    const char* s = luaL_checklstring(L, 1, &len);
    std::string_view text(s, len);
    luaL_checkstack(L, 4, nullptr);
    int base = lua_gettop(L);
    lua_pushboolean(L, 1);
    if (IsBlank(text)) {
        lua_pushnil(L);
        return 2;
    }
    LuaValueBuilder builder(L);
    if (!nlohmann::json::sax_parse(text.begin(), text.end(), &builder, nlohmann::json::input_format_t::json, true)) {
        lua_settop(L, base);
        return scriptbind::ErrorResult(L, "[JsonConverter.ParseJsonToLua]: " + builder.error());
    }
    return 2;
}

void BindJsonConverter(lua_State* L) {
    scriptbind::Class<JsonConverter>(L, "GameClient.JsonConverter")
        .RawFunction("ParseJsonToLua", &ScriptRaw::ParseJsonToLua)
        .Hidden({"ParseJson", "ToJsonString"});
}

}  // namespace GameClient
