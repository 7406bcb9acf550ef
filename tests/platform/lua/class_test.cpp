// What classes look like to scripts: names, members, overloads, out parameters, raw
// functions, singletons, hidden members and base classes.
#include "lua_fixture.h"

using scriptbind::Class;

namespace {

// Has one member of each sort that can be registered, so that one registration serves many of the
// tests below.
struct Counter {
    int value = 0;
    std::string label = "c";
    // Being const makes the field read-only for scripts too, without anything said at
    // registration.
    const int kind = 7;
    static inline int total = 0;
    static inline const char* const kVersion = "1.0";

    Counter() = default;
    explicit Counter(int v) : value(v) {}
    Counter(std::string l, int v) : value(v), label(std::move(l)) {}

    int Add(int n) { return value += n; }
    int Get() const { return value; }
    void Set(int v) { value = v; }
    static int Twice(int x) { return 2 * x; }
};

enum class Mode { Off = 0, On = 1, Auto = 5 };

// Constructors become New, with one overload for each line. Methods and properties belong to
// instances; functions, static fields and the enum belong to the class table. A property with a
// getter alone, such as Doubled, is read-only, and a plain lambda that takes the object can serve
// as the getter.
void RegisterCounter(lua_State* L) {
    Class<Counter>(L, "GameClient.Counter")
        .Constructor<>()
        .Constructor<int>()
        .Constructor<std::string, int>()
        .Method("Add", &Counter::Add)
        .Method("Get", &Counter::Get)
        .Function("Twice", &Counter::Twice)
        .Property("Value", &Counter::Get, &Counter::Set)
        .Property("Doubled", [](Counter* c) { return c->value * 2; })
        .Field("label", &Counter::label)
        .Field("kind", &Counter::kind)
        .StaticField("total", &Counter::total)
        .StaticProperty("Version", [] { return std::string(Counter::kVersion); })
        .Enum("Mode", {std::pair{"Off", Mode::Off}, {"On", Mode::On}, {"Auto", Mode::Auto}});
}

using ClassTest = LuaTest;

}  // namespace

// Nothing makes a GameClient table beforehand; registering the dotted name does. The enum becomes
// a table inside the class, and its values are plain integers, so Auto reads as 5.
TEST_F(ClassTest, DottedNamesMakeTheTablesOnTheWay) {
    RegisterCounter(L);
    EXPECT_EQ(RunAs<std::string>("return type(GameClient.Counter)"), "table");
    EXPECT_EQ(RunAs<lua_Integer>("return GameClient.Counter.Twice(21)"), 42);
    EXPECT_EQ(RunAs<lua_Integer>("return GameClient.Counter.Mode.Auto"), 5);
}

TEST_F(ClassTest, ANestedClassLivesInItsOuterClassWhicheverRegistersFirst) {
    struct Outer {
        static int Answer() { return 42; }
    };
    struct Inner {
        static std::string Name() { return "inner"; }
    };
    struct Other {};
    // The inner class comes first, when its outer class is not yet known. Registering the outer
    // one afterwards must add to the table at that place and not replace it, or SdkEvent would be
    // lost.
    Class<Inner>(L, "GameClient.SdkHelper.SdkEvent").Function("Name", &Inner::Name);
    Class<Outer>(L, "GameClient.SdkHelper").Function("Answer", &Outer::Answer);
    EXPECT_EQ(RunAs<lua_Integer>("return GameClient.SdkHelper.Answer()"), 42);
    EXPECT_EQ(RunAs<std::string>("return GameClient.SdkHelper.SdkEvent.Name()"), "inner");
    // A name already taken by another class, or a path through a non-table, is refused.
    EXPECT_THROW(Class<Other>(L, "GameClient.SdkHelper"), scriptbind::Error);
    Run("Taken = 5");
    // Taken holds a number, so there is no table to put the class in.
    EXPECT_THROW(Class<Other>(L, "Taken.Other"), scriptbind::Error);
    // Outer already has a name, and a second one for the same type is refused.
    EXPECT_THROW(Class<Outer>(L, "GameClient.Elsewhere"), scriptbind::Error);
}

TEST_F(ClassTest, ConstructorsMethodsPropertiesFieldsAndStatics) {
    RegisterCounter(L);
    // Kept in a global, so the object carries its state from one script to the next: 5 plus 3 is
    // 8, then Value sets 20 and Doubled reads 40.
    Run("c = GameClient.Counter.New('x', 5)");
    EXPECT_EQ(RunAs<lua_Integer>("return c:Add(3)"), 8);
    EXPECT_EQ(RunAs<lua_Integer>("c.Value = 20 return c:Get()"), 20);
    EXPECT_EQ(RunAs<lua_Integer>("return c.Doubled"), 40);
    EXPECT_EQ(RunAs<std::string>("c.label = 'y' return c.label"), "y");
    EXPECT_EQ(RunAs<lua_Integer>("return c.kind"), 7);
    // The two constructors give 0 and 4, so the sum tells that each was chosen by its argument
    // count.
    EXPECT_EQ(RunAs<lua_Integer>("return GameClient.Counter.New():Get() + GameClient.Counter.New(4):Get()"), 4);
    // Writes straight to the C++ variable. It keeps the 9 after this test, since it belongs to the
    // process and not to the Lua state; no other test here reads it.
    Run("GameClient.Counter.total = 9");
    EXPECT_EQ(Counter::total, 9);
    EXPECT_EQ(RunAs<std::string>("return GameClient.Counter.Version"), "1.0");
    // Reading an unknown member gives nil, whereas assigning to one raises, as a later test shows.
    EXPECT_TRUE(Run("return c.NoSuchMember").IsNil());
    EXPECT_TRUE(Run("return c.Twice").IsNil());  // statics are not members of instances
}

TEST_F(ClassTest, AValueClassFieldReadsAsACopy) {
    struct Vec {
        float x = 0;
    };
    struct Holder {
        Vec position;
        Vec Moved(Vec v) const { return Vec{v.x + position.x}; }
    };
    Class<Vec>(L, "Vec").Constructor<>().Field("x", &Vec::x);
    Class<Holder>(L, "Holder").Constructor<>().Field("position", &Holder::position).Method("Moved", &Holder::Moved);
    Run("h = Holder.New() h.position.x = 5");  // changes a copy, as with value types elsewhere
    EXPECT_EQ(RunAs<double>("return h.position.x"), 0.0);
    // To change the field a script assigns a whole value. The field is then 3, which Moved adds to
    // the 1 it is given to make 4.
    EXPECT_EQ(RunAs<double>("local v = Vec.New() v.x = 3 h.position = v return h.position.x"), 3.0);
    EXPECT_EQ(RunAs<double>("local v = Vec.New() v.x = 1 return h:Moved(v).x"), 4.0);
}

// Three ways to be read-only (no setter, a const field, a static property without a setter), then
// an unknown name and a value of the wrong type. The messages give the full class and member name,
// so a script author can find the spot.
TEST_F(ClassTest, AssignmentsThatCannotBeMadeRaise) {
    RegisterCounter(L);
    Run("c = GameClient.Counter.New()");
    EXPECT_NE(ErrorOf("c.Doubled = 1").find("property 'GameClient.Counter.Doubled' is read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("c.kind = 1").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("GameClient.Counter.Version = 'x'").find("read-only"), std::string::npos);
    EXPECT_NE(ErrorOf("c.whatever = 1").find("GameClient.Counter has no property 'whatever' to set"),
              std::string::npos);
    EXPECT_NE(ErrorOf("c.Value = 'ten'").find("bad value for 'GameClient.Counter.Value' (number expected, got string)"),
              std::string::npos);
}

namespace {
// Every overload returns the name of its own signature, so the result tells which one was picked.
struct Picker {
    std::string F() { return "none"; }
    std::string F(int) { return "int"; }
    std::string F(double) { return "double"; }
    std::string F(const std::string&) { return "string"; }
    std::string F(Counter&) { return "counter"; }
    std::string F(int, int) { return "int,int"; }
    std::string F(const std::string&, bool) { return "string,bool"; }
    static std::string S(int) { return "static int"; }
    static std::string S(scriptbind::TableRef) { return "static table"; }
};
}  // namespace

// The argument count narrows the choice first, then the Lua types decide among what is left.
// Overload spells out a signature because the address of an overloaded function is ambiguous by
// itself.
TEST_F(ClassTest, OverloadsAreChosenByCountThenByScriptType) {
    RegisterCounter(L);
    Class<Picker>(L, "Picker")
        .Constructor<>()
        .Method("F", scriptbind::Overload<std::string (Picker::*)()>(&Picker::F))
        .Method("F", scriptbind::Overload<std::string (Picker::*)(int)>(&Picker::F))
        .Method("F", scriptbind::Overload<std::string (Picker::*)(double)>(&Picker::F))
        .Method("F", scriptbind::Overload<std::string (Picker::*)(const std::string&)>(&Picker::F))
        .Method("F", scriptbind::Overload<std::string (Picker::*)(Counter&)>(&Picker::F))
        .Method("F", scriptbind::Overload<std::string (Picker::*)(int, int)>(&Picker::F))
        .Method("F", scriptbind::Overload<std::string (Picker::*)(const std::string&, bool)>(&Picker::F))
        .Function("S", scriptbind::Overload<std::string (*)(int)>(&Picker::S))
        .Function("S", scriptbind::Overload<std::string (*)(scriptbind::TableRef)>(&Picker::S));
    Run("p = Picker.New()");
    // Lua keeps integers and floats apart, so 1 and 2.0 go to different overloads although both
    // would convert to an int.
    const std::pair<const char*, const char*> cases[] = {
        {"p:F()", "none"},
        {"p:F(1)", "int"},
        {"p:F(1.5)", "double"},
        {"p:F(2.0)", "double"},  // an integral float fits an int, but a double better
        {"p:F('1')", "string"},  // a numeric string is a string
        {"p:F('x')", "string"},
        {"p:F(GameClient.Counter.New())", "counter"},
        {"p:F(1, 2)", "int,int"},
        {"p:F('a', true)", "string,bool"},
        {"Picker.S(3)", "static int"},
        {"Picker.S({})", "static table"},
    };
    // The call is printed with a failure, since all cases share this one line.
    for (auto& [call, expected] : cases) EXPECT_EQ(RunAs<std::string>(std::string("return ") + call), expected) << call;

    // Two different messages: some overload takes one argument but none accepts a table, while no
    // overload takes three arguments at all.
    EXPECT_NE(ErrorOf("p:F({})").find("no overload of 'Picker.F' matches the arguments (table)"), std::string::npos);
    EXPECT_NE(ErrorOf("p:F(1, 2, 3)").find("no overload of 'Picker.F' takes 3 argument(s)"), std::string::npos);
    EXPECT_NE(ErrorOf("Picker.S('x')").find("no overload of 'Picker.S' matches the arguments (string)"),
              std::string::npos);
    // The only overload taking that many arguments reports its own conversion error.
    EXPECT_NE(ErrorOf("GameClient.Counter.New('x', 'y')")
                  .find("bad argument #2 to 'GameClient.Counter.New' (number expected, got string)"),
              std::string::npos);
}

TEST_F(ClassTest, OutParametersComeBackAsExtraResultsInOrder) {
    struct Parser {
        // References that are not const are results, not arguments: the script passes the text
        // alone and gets the bool first, then number and rest in the order of the parameters.
        static bool TryParse(const std::string& text, int& number, std::string& rest) {
            size_t used = 0;
            try {
                // Stops at the first character that is not part of the number and stores how many
                // it read: for '12ab' the number is 12, used is 2, and the rest is 'ab'.
                number = std::stoi(text, &used);
            } catch (const std::exception&) {
                // Neither output has been written at this point. The script still gets them, as 0
                // and an empty string, which is why 'zz' gives "false0".
                return false;
            }
            rest = text.substr(used);
            return true;
        }
        // With no return value of its own, the function gives the script just the two outputs:
        // 1234 becomes 12 and 34.
        static void Split(int v, int& high, int& low) {
            high = v / 100;
            low = v % 100;
        }
    };
    Class<Parser>(L, "Parser").Function("TryParse", &Parser::TryParse).Function("Split", &Parser::Split);
    EXPECT_EQ(RunAs<std::string>("local ok, n, rest = Parser.TryParse('12ab') return tostring(ok)..n..rest"),
              "true12ab");
    EXPECT_EQ(RunAs<std::string>("local ok, n, rest = Parser.TryParse('zz') return tostring(ok)..n..rest"), "false0");
    EXPECT_EQ(RunAs<lua_Integer>("return select('#', Parser.Split(1234))"), 2);
    EXPECT_EQ(RunAs<std::string>("local h, l = Parser.Split(1234) return h..':'..l"), "12:34");
}

namespace {
struct Agent {
    int id = 3;
    // Raw member: the object stays at index 1.
    int Describe(lua_State* L) {
        // Read before the results are pushed, so it counts the arguments alone. With 'a' and 'b'
        // it is 3, since the object counts as well.
        int n = lua_gettop(L);
        lua_pushboolean(L, 1);
        lua_pushinteger(L, id);
        lua_pushinteger(L, n);
        // As in any Lua C function, the return value says how many of the pushed values are
        // results.
        return 3;
    }
    static int Sum(lua_State* L) {
        lua_Number sum = 0;
        // Nothing is pushed inside the loop, so the top stays the argument count. A value that is
        // not a number raises a Lua error from luaL_checknumber.
        for (int i = 1; i <= lua_gettop(L); ++i) sum += luaL_checknumber(L, i);
        lua_pushboolean(L, 1);
        lua_pushnumber(L, sum);
        return 2;
    }
    static int Plain(int x) { return x; }
    // Raw instance member that checks its object itself: a wrong one is a result, not an error.
    static int Checked(lua_State* L) {
        // The lookup gives null for a nil instead of raising, so the function can answer with
        // false and a message.
        if (!scriptbind::Get<Agent*>(L, 1)) return scriptbind::ErrorResult(L, "no agent");
        lua_pushboolean(L, 1);
        // The true pushed just before is on the stack already and is subtracted: the object, two
        // arguments and the flag make 4, so the script sees 3.
        lua_pushinteger(L, lua_gettop(L) - 1);
        return 2;
    }
};
}  // namespace

// The raw Sum takes the place of the typed one under the same name and does not join it as an
// overload: three arguments reach it, and a string fails with its own number check.
TEST_F(ClassTest, RawFunctionsSeeTheCallingStateAndReplaceTheName) {
    Class<Agent>(L, "Agent")
        .Constructor<>()
        .RawMethod("Describe", &Agent::Describe)
        .Function("Sum", &Agent::Plain)
        .RawFunction("Sum", &Agent::Sum)
        .RawMethod("Checked", &Agent::Checked);
    EXPECT_EQ(RunAs<std::string>("local ok, id, n = Agent.New():Describe('a', 'b') return tostring(ok)..id..n"),
              "true33");
    EXPECT_EQ(RunAs<double>("local ok, s = Agent.Sum(1, 2, 3.5) return s"), 6.5);
    EXPECT_NE(ErrorOf("Agent.Sum('x')").find("number expected, got string"), std::string::npos);
    EXPECT_EQ(RunAs<std::string>("local ok, n = Agent.New():Checked(1, 2) return tostring(ok)..n"), "true3");
    // Called with a dot and nil to get past the usual object. The result is an ordinary false with
    // a message, so no error is raised.
    EXPECT_EQ(RunAs<std::string>("local a = Agent.New() local ok, e = a.Checked(nil) return tostring(ok)..e"),
              "falseno agent");
    // Checked is a static function in C++, but RawMethod makes it a member of instances, so the
    // class table does not have it.
    EXPECT_EQ(RunAs<bool>("return Agent.Checked == nil"), true) << "a member, not a static";
}

namespace {
struct Manager {
    static Manager& Instance() {
        // Lives until the process ends, so a pointer to it held by a Lua state stays valid.
        static Manager m;
        return m;
    }
    int calls = 0;
    int Touch() { return ++calls; }
};
}  // namespace

TEST_F(ClassTest, ASingletonIsTheSameUserdataEveryTime) {
    Class<Manager>(L, "GameClient.Manager")
        .Singleton()
        .Function("GetInstance", &Manager::Instance)
        .Method("Touch", &Manager::Touch);
    RegisterCounter(L);
    // Uses rawequal because it compares the userdata themselves and ignores any equality the
    // binding defines.
    EXPECT_EQ(RunAs<bool>("return rawequal(GameClient.Manager.GetInstance(), GameClient.Manager.GetInstance())"), true);
    // Even after the scripts let go of it and the collector ran.
    EXPECT_EQ(RunAs<bool>(R"(
        local weak = setmetatable({}, {__mode = 'k'})
        weak[GameClient.Manager.GetInstance()] = true
        collectgarbage() collectgarbage()
        return rawequal(next(weak), GameClient.Manager.GetInstance()))"),
              true);
    // An ordinary object pushed twice by pointer is two userdata of one object.
    static Counter shared;
    // Giving no name reopens the class already registered for the type, so RegisterCounter has to
    // run before this. The object is static because the script gets a pointer to it, not a copy.
    Class<Counter>(L).Function("Shared", [] { return &shared; });
    // The two userdata are different values to rawequal, yet == finds them equal because they
    // stand for the same object.
    EXPECT_EQ(
        RunAs<bool>(
            "local C = GameClient.Counter return not rawequal(C.Shared(), C.Shared()) and C.Shared() == C.Shared()"),
        true);
}

namespace {
// Who is not virtual and Kind is, which lets a test see whether a call through a base binding
// still reaches the override.
struct Base {
    virtual ~Base() = default;
    int baseField = 3;
    std::string Who() const { return "base"; }
    virtual std::string Kind() const { return "base"; }
    std::string Secret() const { return "secret"; }
    static std::string StaticOfBase() { return "static of base"; }
};
struct Derived : Base {
    std::string Kind() const override { return "derived"; }
    std::string Own() const { return "own"; }
};
// Taking a pointer lets a script pass nil, which arrives as null. OwnOf takes a reference to the
// derived class and so has no such case.
std::string KindOf(Base* b) { return b ? b->Kind() : "null"; }
std::string OwnOf(Derived& d) { return d.Own(); }
}  // namespace

TEST_F(ClassTest, DerivedInstancesSeeBaseMembersAndConvertToTheBase) {
    Class<Base>(L, "Base")
        .Constructor<>()
        .Method("Who", &Base::Who)
        .Method("Kind", &Base::Kind)
        .Method("Secret", &Base::Secret)
        .Field("baseField", &Base::baseField)
        .Function("StaticOfBase", &Base::StaticOfBase)
        .Function("KindOf", &KindOf)
        .Function("OwnOf", &OwnOf);
    // Naming the base as the second type is what gives instances and the class table of Derived
    // the members of Base. Base's OwnOf was registered before this class was known, and works all
    // the same.
    Class<Derived, Base>(L, "Derived").Constructor<>().Method("Own", &Derived::Own);
    Run("d = Derived.New() b = Base.New()");
    // All three calls are on a Derived: Who is found through the base, Kind is bound from Base but
    // dispatches to the override, and Own is its own.
    EXPECT_EQ(RunAs<std::string>("return d:Who() .. d:Kind() .. d:Own()"), "basederivedown");
    EXPECT_EQ(RunAs<lua_Integer>("d.baseField = 8 return d.baseField"), 8);
    EXPECT_EQ(RunAs<std::string>("return Base.KindOf(d) .. Base.KindOf(nil)"), "derivednull");
    // Static functions are inherited as well, not just instance members.
    EXPECT_EQ(RunAs<std::string>("return Derived.StaticOfBase()"), "static of base");
    // Conversion goes from derived to base and not back, so a Base is refused where a Derived is
    // expected.
    EXPECT_NE(ErrorOf("Base.OwnOf(b)").find("bad argument #1 to 'Base.OwnOf' (Derived expected, got Base)"),
              std::string::npos);
    EXPECT_NE(ErrorOf("b.Own(b)").find("attempt to call a nil value"), std::string::npos);
    // A base's method called on a value of the wrong kind names itself and the bad self.
    EXPECT_NE(ErrorOf("d.Who(5)").find("calling 'Base.Who' on bad self (Base expected, got number)"),
              std::string::npos);
}

TEST_F(ClassTest, HiddenMembersAreAbsentAlsoWhenABaseHasThem) {
    Class<Base>(L, "Base")
        .Constructor<>()
        .Method("Who", &Base::Who)
        .Method("Secret", &Base::Secret)
        .Function("StaticOfBase", &Base::StaticOfBase);
    Class<Derived, Base>(L, "Derived")
        .Hidden({"Secret", "StaticOfBase", "Own"})
        .Constructor<>()
        .Method("Own", &Derived::Own);  // hidden first: registering it does nothing
    EXPECT_TRUE(Run("return Derived.New().Secret").IsNil());
    EXPECT_TRUE(Run("return Derived.New().Own").IsNil());
    EXPECT_TRUE(Run("return Derived.StaticOfBase").IsNil());
    // Hiding names on Derived leaves the rest of what it inherits, and Base itself still offers
    // Secret.
    EXPECT_EQ(RunAs<std::string>("return Derived.New():Who() .. Base.New():Secret()"), "basesecret");
    // Hiding after registering removes it too.
    Class<Base>(L).Hidden({"Who"});
    // Here the member was registered long before, so hiding has to take it out of a class that is
    // already in use.
    EXPECT_TRUE(Run("return Base.New().Who").IsNil());
}

TEST_F(ClassTest, MethodsCanBeAddedToAnEngineClassLater) {
    struct TransformExtension {
        // The first parameter is the object and becomes self, which is how a static function can
        // serve as a method. One helper takes a plain pointer and the other a Ref, and both accept
        // the same script object.
        static void SetVisible(engine::Transform* t, bool visible) { t->gameObject()->SetActive(visible); }
        static bool IsVisible(const engine::Ref<engine::Transform>& t) { return t->gameObject()->activeSelf(); }
    };
    Class<engine::GameObject>(L, "engine.GameObject")
        .Function("Create", [](std::string name) { return engine::GameObject::Create(std::move(name)); })
        .Property("transform", &engine::GameObject::transform);
    // Registered with a name and no members, so that the methods below can only come from the
    // second list.
    Class<engine::Transform>(L, "engine.Transform");
    // A later registration list offers the operations as methods of the engine type.
    Class<engine::Transform>(L)
        .Method("SetVisible", &TransformExtension::SetVisible)
        .Method("IsVisible", &TransformExtension::IsVisible);
    // The object is kept in a global, so the last check can ask the same one again through the
    // script.
    Run("go = engine.GameObject.Create('a') go.transform:SetVisible(false)");
    auto all = engine::GameObject::All();
    // The script's object has to be the only one, since the next line relies on it being first in
    // the list. Reading its state in C++ shows that the call reached the engine itself.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_FALSE(all[0]->activeSelf());
    EXPECT_EQ(RunAs<bool>("return go.transform:IsVisible()"), false);
}
