// Function and table references, their release, protected calls through them, and callbacks.
#include <thread>

#include "lua_fixture.h"
#include "platform/lua/callback.h"
#include "platform/lua/value.h"

using scriptbind::FunctionRef;
using scriptbind::TableRef;

namespace {

struct ReferencesTest : LuaTest {
    FunctionRef kept;
    void TearDown() override {
        // The reference is dropped while the server is still open; the base TearDown closes it.
        kept = FunctionRef();
        LuaTest::TearDown();
    }
    // Fetches a global as a reference type. The value is popped right after FromStack, so the
    // result must hold the value through the registry and not through its stack slot.
    template <class R>
    R Global(const char* name) {
        lua_getglobal(L, name);
        R r = R::FromStack(L, -1);
        lua_pop(L, 1);
        return r;
    }
    // Whether the registry slot still holds a value of that type.
    bool SlotHolds(int ref, int type) {
        // The type is compared, not just tested for nil, because a slot released with luaL_unref
        // can hold a number from the free list.
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        bool holds = lua_type(L, -1) == type;
        lua_pop(L, 1);
        return holds;
    }
};

struct Point {
    float x = 0, y = 0;
};

// Has no Class registration, so it cannot be turned into a script value; the tests use it as an
// argument that must be refused.
struct NotBound {};

}  // namespace

TEST_F(ReferencesTest, CallsPassArgumentsAndConvertResults) {
    scriptbind::Class<Point>(L, "Point").Field("x", &Point::x);
    Run(R"(
        function add(a, b) return a + b end
        function describe(s, t, p, v) return s .. #t .. p.x .. tostring(v) end
        function many() return 1, 'two', {3} end
        function none() end)");
    EXPECT_EQ(Global<FunctionRef>("add").Call<int>(2, 3), 5);
    TableRef t = TableRef::Create(L);
    t.Set(1, "a");
    t.Set(2, "b");
    // Traced through describe: "n", then #t = 2, then p.x = 1.5, then "true", joined to
    // "n21.5true".
    EXPECT_EQ(
        Global<FunctionRef>("describe").Call<std::string>(std::string("n"), t, Point{1.5f, 0}, scriptbind::Value(true)),
        "n21.5true");
    EXPECT_TRUE(Global<FunctionRef>("none").Call());

    auto results = Global<FunctionRef>("many").CallForResults();
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 3u);
    EXPECT_EQ(*(*results)[0].As<lua_Integer>(), 1);
    EXPECT_EQ(*(*results)[1].As<std::string>(), "two");
    // The vector of results counts from zero, while the table inside it keeps Lua's keys, so its
    // first element is at 1.
    EXPECT_EQ((*results)[2].As<TableRef>()->Get<int>(1), 3);
    // A function that returns nothing gives a set optional with an empty vector; an unset optional
    // is kept for failure.
    EXPECT_EQ(Global<FunctionRef>("none").CallForResults()->size(), 0u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ReferencesTest, AScriptErrorInACallIsReportedNotThrown) {
    std::vector<std::string> hooked;
    scriptbind::SetErrorHook([&](const std::string& text) { hooked.push_back(text); });
    Run("function fails(x) error('failed with ' .. x) end function text() return 'not a number' end");
    EXPECT_FALSE(Global<FunctionRef>("fails").Call(7));
    EXPECT_FALSE(Global<FunctionRef>("fails").Call<int>(7).has_value());
    EXPECT_FALSE(Global<FunctionRef>("fails").CallForResults(7).has_value());
    // All three forms of call go through the hook, once each, and the text carries the traceback
    // as well as the message.
    ASSERT_EQ(hooked.size(), 3u);
    EXPECT_NE(hooked[0].find("failed with 7"), std::string::npos);
    EXPECT_NE(hooked[0].find("stack traceback:"), std::string::npos);
    // A result that does not convert is logged, and no script error.
    EXPECT_FALSE(Global<FunctionRef>("text").Call<int>().has_value());
    EXPECT_TRUE(Logged(engine::LogType::Error, "result of a script function: number expected, got string"));
    EXPECT_EQ(hooked.size(), 3u);
    EXPECT_EQ(lua_gettop(L), 0);
    // An argument that cannot be passed is logged, and the function is not called.
    Run("calls = 0 function counts() calls = calls + 1 end");
    // The first argument converts and the second does not, so a value may already be on the stack
    // when the call is given up. The lua_gettop check below makes sure nothing stays behind.
    EXPECT_FALSE(Global<FunctionRef>("counts").Call(1, NotBound{}));
    EXPECT_FALSE(Global<FunctionRef>("counts").CallForResults(NotBound{}).has_value());
    EXPECT_TRUE(Logged(engine::LogType::Error, "cannot pass an argument to a script function"));
    EXPECT_EQ(RunAs<lua_Integer>("return calls"), 0);
    EXPECT_EQ(hooked.size(), 3u);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ReferencesTest, TheRegistrySlotGoesWithTheLastCopy) {
    Run("function f() end");
    FunctionRef f = Global<FunctionRef>("f");
    int ref = f.RegistryRef();
    ASSERT_TRUE(SlotHolds(ref, LUA_TFUNCTION));
    {
        // A copy shares the slot instead of taking its own. Clearing f therefore leaves the slot
        // in place, and only the end of this block, where the last copy goes, frees it. The global
        // f keeps the function itself alive throughout, so the check concerns the registry slot
        // alone.
        FunctionRef copy = f;
        EXPECT_EQ(copy.RegistryRef(), ref);
        f = FunctionRef();
        EXPECT_TRUE(SlotHolds(ref, LUA_TFUNCTION));
    }
    EXPECT_FALSE(SlotHolds(ref, LUA_TFUNCTION));
}

TEST_F(ReferencesTest, AReferenceDroppedOnAnotherThreadIsReleasedOnTheMainThread) {
    Run("t = {} function g() return 1 end");
    // The unique_ptr lets the one reference move into the thread's closure without leaving a copy
    // here, so the last release really happens on the other thread. The join makes sure it has
    // happened before the slot is checked.
    auto table = std::make_unique<TableRef>(Global<TableRef>("t"));
    int ref = table->RegistryRef();
    std::thread([moved = std::move(table)]() mutable { moved.reset(); }).join();
    EXPECT_TRUE(SlotHolds(ref, LUA_TTABLE));  // queued, not touched off the main thread
    server->ReleasePendingReferences();
    EXPECT_FALSE(SlotHolds(ref, LUA_TTABLE));

    // A call is a main-thread point too.
    auto again = std::make_unique<TableRef>(Global<TableRef>("t"));
    ref = again->RegistryRef();
    std::thread([moved = std::move(again)]() mutable { moved.reset(); }).join();
    // Calling an unrelated function is enough to empty the queue; ReleasePendingReferences is not
    // called this time.
    EXPECT_EQ(Global<FunctionRef>("g").Call<int>(), 1);
    EXPECT_FALSE(SlotHolds(ref, LUA_TTABLE));
}

TEST_F(ReferencesTest, UseOffTheMainThreadIsRefusedWithoutTouchingTheState) {
    Run("function f() return 1 end t = {x = 1}");
    FunctionRef f = Global<FunctionRef>("f");
    TableRef t = Global<TableRef>("t");
    // Both start as true, so a false afterwards can only have been written by the thread.
    bool called = true, found = true;
    std::thread([&] {
        called = f.Call<int>().has_value();
        found = t.Find<int>("x").has_value();
        t.Set("x", 2);
    }).join();
    EXPECT_FALSE(called);
    EXPECT_FALSE(found);
    // Still 1, not 2: the Set from the thread was dropped, and the same reference goes on working
    // on the main thread.
    EXPECT_EQ(t.Find<int>("x"), 1);
    EXPECT_TRUE(Logged(engine::LogType::Error, "used off the main thread"));
}

TEST_F(ReferencesTest, AReferenceOutlivingItsServerReadsEmpty) {
    Run("function f() return 1 end t = {}");
    FunctionRef f = Global<FunctionRef>("f");
    TableRef t = Global<TableRef>("t");
    // Closes the Lua state while f and t still exist. L must not be used from here on; the rest of
    // the test goes through the references alone.
    server.reset();
    EXPECT_FALSE(f);
    EXPECT_FALSE(f.Call<int>().has_value());
    EXPECT_FALSE(t.Find<int>("x").has_value());
    EXPECT_TRUE(Logged(engine::LogType::Error, "used after its script server closed"));
}

TEST_F(ReferencesTest, TablesAreReadAndWrittenRaw) {
    // The __index handler raises, so a lookup that ran metamethods would show up as an error
    // instead of a plain miss.
    Run("t = setmetatable({n = 3, s = 'x', list = {1, 2}}, {__index = function() error('no metamethods') end})");
    TableRef t = Global<TableRef>("t");
    EXPECT_EQ(t.Find<int>("n"), 3);
    EXPECT_FALSE(t.Find<int>("s").has_value());        // another type
    EXPECT_FALSE(t.Find<int>("missing").has_value());  // absent, and __index is not run
    EXPECT_FALSE(t.Find<FunctionRef>("n").has_value());
    EXPECT_EQ(t.Get<std::vector<int>>("list"), (std::vector<int>{1, 2}));
    // Find gives an empty optional for a value of the wrong type, whereas Get throws.
    EXPECT_THROW(t.Get<int>("s"), scriptbind::Error);
    t.Set("added", 5);
    t.Set(1, "first");
    EXPECT_EQ(RunAs<lua_Integer>("return rawget(t, 'added')"), 5);
    // Only the entry at key 1 counts towards the length; the string keys do not.
    EXPECT_EQ(t.Length(), 1u);
    EXPECT_THROW(TableRef::FromStack(L, 1), scriptbind::Error);  // nothing there
    EXPECT_EQ(lua_gettop(L), 0);
}

namespace {
struct Listener {
    scriptbind::Callback<void(float, float)> onClick;
    scriptbind::Callback<int(int)> onCount;
};
}  // namespace

TEST_F(ReferencesTest, CallbacksHoldAScriptFunctionOrANativeOne) {
    scriptbind::Class<Listener>(L, "Listener")
        .Constructor<>()
        .Field("onClick", &Listener::onClick)
        .Field("onCount", &Listener::onCount);
    Run("l = Listener.New() clicks = '' l.onClick = function(x, y) clicks = clicks .. x .. ',' .. y end "
        "l.onCount = function(n) if n < 0 then error('negative') end return n * 2 end");
    Listener* l = nullptr;
    lua_getglobal(L, "l");
    // The pointer leads into the object that the userdata owns. It stays valid after the pop
    // because the global l still refers to that userdata.
    l = scriptbind::Get<Listener*>(L, -1);
    lua_pop(L, 1);
    ASSERT_NE(l, nullptr);
    ASSERT_TRUE(l->onClick.IsScript());
    l->onClick(1.5f, 2.0f);
    // 2.0 arrives as a Lua float, so it is printed with its fraction.
    EXPECT_EQ(RunAs<std::string>("return clicks"), "1.5,2.0");
    EXPECT_EQ(l->onCount(4), 8);
    EXPECT_EQ(l->onCount(-1), 0);  // a script error gives the default result
    EXPECT_TRUE(Logged(engine::LogType::Error, "negative"));

    // Native callbacks, as the start-up screens set them; scripts can still call them.
    float seen = 0;
    // Assigning a native function replaces the script one, and the script's call with 3 and 4 then
    // reaches this lambda and sets seen to 7.
    l->onClick = [&seen](float x, float y) { seen = x + y; };
    EXPECT_FALSE(l->onClick.IsScript());
    Run("l.onClick(3, 4)");
    EXPECT_EQ(seen, 7.0f);
    Run("l.onClick = nil");
    EXPECT_FALSE(l->onClick);
    l->onClick(1, 1);  // an empty callback does nothing
    // If the old lambda had still run for (1, 1), seen would be 2.
    EXPECT_EQ(seen, 7.0f);
}

TEST_F(ReferencesTest, BoundFunctionsAndReferencesWorkFromCoroutines) {
    scriptbind::Class<Point>(L, "Point").Constructor<>().Field("x", &Point::x);
    // The function is handed over while the coroutine runs, so the reference is made from the
    // coroutine's own state. It must not depend on that state later, since the coroutine is
    // collected before kept is called.
    scriptbind::Class<Point>(L).Function("Keep", [this](FunctionRef f) { kept = std::move(f); });
    Run(R"(
        local co = coroutine.create(function()
            local p = Point.New()
            p.x = 2
            coroutine.yield()
            local captured = p.x * 10
            Point.Keep(function() return captured end)
        end)
        coroutine.resume(co)
        coroutine.resume(co)
        co = nil
        collectgarbage()
        collectgarbage())");
    // p.x was set to 2 before the yield and is read after it, so captured is 2 * 10 = 20.
    EXPECT_EQ(kept.Call<int>(), 20);  // the coroutine is gone; its function lives on
}
