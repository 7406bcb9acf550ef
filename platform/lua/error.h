// Errors of the binding layer.
//
// Lua 5.3 built as C++ raises a Lua error by throwing an internal type that is no
// std::exception. The layer therefore catches std::exception (every error below derives from
// it) and never catch (...), which would swallow Lua's own errors. Every bound function turns
// the C++ errors it sees into Lua errors carrying the same text.
#pragma once

#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include <lua.h>

namespace scriptbind {

// A failure of the binding layer itself: a class that was never registered, a reference used
// after its state closed, a value that cannot be converted.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A script argument that does not fit the parameter. `index` is the argument's stack index; the
// bound function names itself when it turns this into a Lua error ("bad argument #2 to ...").
class ArgumentError : public Error {
public:
    ArgumentError(int index, std::string problem);
    int index() const { return _index; }
    const std::string& problem() const { return _problem; }

private:
    int _index;
    std::string _problem;
};

// The type name of the value at `index` as Lua reports it ("number", "no value", or the
// __name of a userdata's metatable).
std::string TypeNameAt(lua_State* L, int index);

// Throws ArgumentError "<expected> expected, got <type at index>".
[[noreturn]] void ThrowTypeMismatch(lua_State* L, int index, std::string_view expected);

// The binding layer's error result, for raw functions that report failure instead of raising:
// pushes false and the error's text, returns 2 (the number of results).
int ErrorResult(lua_State* L, std::string_view text);
int ErrorResult(lua_State* L, const std::exception& e);

}  // namespace scriptbind
