// Engine objects as weak handles, and plain objects owned by scripts.
#include "lua_fixture.h"

using scriptbind::Class;

namespace {

struct Probe : engine::MonoBehaviour {
    const char* TypeName() const override { return "Probe"; }
    int hits = 0;
    int Hit() { return ++hits; }
};
// Has no Class registration in any test here, so scripts can see it only through the type of the
// pointer that carries it.
struct Unregistered : engine::MonoBehaviour {};

// The return type is deliberately the base: the binding gets a Component* and has to find out by
// itself that the object is a Probe.
engine::Component* AddProbe(engine::GameObject* go) { return go->AddComponent<Probe>(); }
engine::Component* AddUnregistered(engine::GameObject* go) { return go->AddComponent<Unregistered>(); }
// Takes a raw pointer, so the test can see what a bound function receives for a destroyed object;
// the text "null" stands for a null pointer.
std::string NameOrNull(engine::Object* o) { return o ? o->name() : "null"; }
bool RefIsSet(engine::Ref<engine::GameObject> r) { return static_cast<bool>(r); }

struct ObjectsTest : LuaTest {
    void SetUp() override {
        LuaTest::SetUp();
        // Bases are registered before the classes that name them. Probe names engine.Component as
        // its script base, because MonoBehaviour itself is not registered here.
        Class<engine::Object>(L, "engine.Object")
            .Property("name", &engine::Object::name)
            .Function("Destroy", [](engine::Object* o) { engine::Object::Destroy(o); })
            .Function("DestroyImmediate", [](engine::Object* o) { engine::Object::DestroyImmediate(o); })
            .Function("NameOrNull", &NameOrNull);
        Class<engine::Component, engine::Object>(L, "engine.Component");
        Class<engine::Transform, engine::Component>(L, "engine.Transform");
        Class<engine::GameObject, engine::Object>(L, "engine.GameObject")
            .Function("Create", [](std::string name) { return engine::GameObject::Create(std::move(name)); })
            .Function("RefIsSet", &RefIsSet)
            .Method("SetName", &engine::GameObject::SetName)
            .Property("transform", &engine::GameObject::transform)
            .Method("AddProbe", &AddProbe)
            .Method("AddUnregistered", &AddUnregistered);
        Class<Probe, engine::Component>(L, "Probe").Method("Hit", &Probe::Hit);
    }
};

}  // namespace

TEST_F(ObjectsTest, HandlesReadNullOnceTheObjectIsDestroyed) {
    // The transform handle t is taken before the destruction, so the test can check that it turns
    // null along with its game object.
    Run("go = engine.GameObject.Create('a') t = go.transform engine.Object.Destroy(go)");
    // Destroy waits for the end of the frame.
    EXPECT_EQ(RunAs<bool>("return IsNull(go)"), false);
    Step();
    // nil counts as null, but 5 does not: a value that is no object at all is not a null object.
    EXPECT_EQ(RunAs<std::string>(
                  "return tostring(IsNull(go)) .. tostring(IsNull(t)) .. tostring(IsNull(nil)) .. tostring(IsNull(5))"),
              "truetruetruefalse");
    EXPECT_EQ(RunAs<std::string>("return tostring(go)"), "null");
    // A destroyed object passed where a pointer is taken reads as null, as in C++.
    EXPECT_EQ(RunAs<std::string>("return engine.Object.NameOrNull(go)"), "null");
    EXPECT_EQ(RunAs<bool>("return engine.GameObject.RefIsSet(go)"), false);
}

TEST_F(ObjectsTest, UsingADestroyedObjectRaises) {
    Run("go = engine.GameObject.Create('a') engine.Object.DestroyImmediate(go)");
    EXPECT_NE(ErrorOf("go:SetName('b')")
                  .find("calling 'engine.GameObject.SetName' on bad self (the engine.GameObject has been destroyed)"),
              std::string::npos);
    // The message names engine.Object.name although go is a GameObject, because the property was
    // registered on the base class.
    EXPECT_NE(ErrorOf("return go.name").find("cannot access 'engine.Object.name' of bad self"), std::string::npos);
    // Looking a method up still works: the call is what fails.
    EXPECT_EQ(RunAs<std::string>("return type(go.SetName)"), "function");
}

TEST_F(ObjectsTest, ALiveObjectIsOneUserdataAndSeenAsItsOwnClass) {
    Run("go = engine.GameObject.Create('a') p = go:AddProbe()");
    // Two reads of the same live object must give the identical userdata. Without that, rawequal
    // would fail, and an object used as a table key could not be found again through a second
    // read.
    EXPECT_EQ(RunAs<bool>("return rawequal(go.transform, go.transform)"), true);
    EXPECT_EQ(RunAs<bool>("local keys = {[go.transform] = 1} return keys[go.transform] == 1"), true);
    // AddProbe returns a Component*; scripts see the Probe it is.
    EXPECT_EQ(RunAs<lua_Integer>("p:Hit() return p:Hit()"), 2);
    EXPECT_EQ(RunAs<std::string>("return tostring(go)"), "a (GameObject)");
    // An object of an unregistered class shows as the class of the pointer's type.
    EXPECT_EQ(RunAs<std::string>("local u = go:AddUnregistered() return getmetatable(u).__name"), "engine.Component");
}

TEST_F(ObjectsTest, AnEngineObjectWithoutAnyRegisteredClassIsAnError) {
    struct Lonely : engine::Object {};
    // Class without a name adds to the engine.GameObject table that SetUp registered. Lonely's
    // base, engine.Object, is registered too, yet returning a Lonely still raises: a registered
    // C++ base does not stand in for the missing class.
    Class<engine::GameObject>(L).Function("MakeLonely", [] { return engine::Object::New<Lonely>(); });
    EXPECT_NE(ErrorOf("engine.GameObject.MakeLonely()").find("no script class is registered for the engine type"),
              std::string::npos);
}

namespace {
// Counts live instances. Declaring the copy constructor and destructor suppresses the implicit
// move constructor, so a move would go through the counted copy as well and the balance stays
// exact.
struct Tracked {
    static inline int alive = 0;
    int v;
    explicit Tracked(int x) : v(x) { ++alive; }
    Tracked(const Tracked& o) : v(o.v) { ++alive; }
    ~Tracked() { --alive; }
    int Value() const { return v; }
    static std::shared_ptr<Tracked> MakeShared(int x) { return std::make_shared<Tracked>(x); }
    // Sends a shared pointer from the script into C++ and back, so both directions of the
    // conversion run in one call.
    static std::shared_ptr<Tracked> Keep(std::shared_ptr<Tracked> p) { return p; }
};
}  // namespace

TEST_F(ObjectsTest, ScriptOwnedObjectsAreReleasedByTheCollector) {
    Class<Tracked>(L, "Tracked")
        .Constructor<int>()
        .Method("Value", &Tracked::Value)
        .Function("MakeShared", &Tracked::MakeShared)
        .Function("Keep", &Tracked::Keep);
    Run("a = Tracked.New(1) b = Tracked.MakeShared(2)");
    // One instance belongs to the userdata made by New, the other to the shared pointer from
    // MakeShared.
    EXPECT_EQ(Tracked::alive, 2);
    EXPECT_EQ(RunAs<lua_Integer>("return a:Value() + Tracked.Keep(b):Value()"), 3);
    // An object made by New is held without a shared_ptr, so it is refused where a function wants
    // to share ownership.
    EXPECT_NE(ErrorOf("Tracked.Keep(a)").find("shared Tracked expected, got Tracked"), std::string::npos);
    std::shared_ptr<Tracked> held;
    Class<Tracked>(L).Function("Hold", [&held](std::shared_ptr<Tracked> p) { held = std::move(p); });
    // Both globals have to be cleared first, since a reachable userdata is never collected. The
    // result of the earlier Keep call also shares ownership of b, but nothing refers to it any
    // more, so it goes in the same collection.
    Run("Tracked.Hold(b) a = nil b = nil collectgarbage() collectgarbage()");
    EXPECT_EQ(Tracked::alive, 1);  // the shared one lives on in C++
    // held is the last owner left, so the count drops to 0 at once, without the collector.
    held.reset();
    EXPECT_EQ(Tracked::alive, 0);
}

namespace {
// The virtual members make the type polymorphic, so the class of an object can be told at run time
// from a Shape pointer.
struct Shape {
    virtual ~Shape() = default;
    virtual int Sides() const = 0;
};
struct Square final : Shape {
    int Sides() const override { return 4; }
    int Diagonals() const { return 2; }
};
struct Unlisted final : Shape {
    int Sides() const override { return 9; }
};
}  // namespace

TEST_F(ObjectsTest, ASharedObjectIsSeenAsItsOwnRegisteredClass) {
    Class<Shape>(L, "Shape")
        .Method("Sides", &Shape::Sides)
        .Function("MakeSquare", []() -> std::shared_ptr<Shape> { return std::make_shared<Square>(); })
        .Function("MakeUnlisted", []() -> std::shared_ptr<const Shape> { return std::make_shared<Unlisted>(); })
        .Function("SidesOf", [](std::shared_ptr<Shape> s) { return s->Sides(); });
    // Square is registered after MakeSquare was bound but before it is called, so the class must
    // be looked up when an object is returned, not when the function is registered.
    Class<Square, Shape>(L, "Square").Method("Diagonals", &Square::Diagonals);
    // 2 diagonals * 10 + 4 sides = 24. The tens need Square's own method on a value returned as
    // Shape; the units need that same value accepted again as a shared Shape.
    EXPECT_EQ(RunAs<lua_Integer>("local s = Shape.MakeSquare() return s:Diagonals() * 10 + Shape.SidesOf(s)"), 24);
    // The pattern keeps only the leading letters of the text, which are the class name, and drops
    // whatever follows.
    EXPECT_EQ(RunAs<std::string>("return tostring(Shape.MakeSquare()):match('^%a+')"), "Square");
    // A class never registered falls back to the static type.
    EXPECT_EQ(RunAs<std::string>("local u = Shape.MakeUnlisted() return tostring(u):match('^%a+') .. u:Sides()"),
              "Shape9");
}
