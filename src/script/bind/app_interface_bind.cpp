#include <memory>
#include <string>

#include "core/app_interface.h"
#include "platform/lua/callback.h"
#include "platform/lua/class.h"
#include "script/bind/core_bind.h"

namespace GameClient {

namespace {

// The hooks' forms in scripts. A task, a running task's handle and a component type reach
// scripts as opaque objects (a type shows its name): a script that replaces a hook passes them
// on to the hook it replaced, which it read first.
using Task = std::shared_ptr<engine::Task>;
using StartHook = scriptbind::Callback<engine::TaskHandle(Task)>;
using StopHook = scriptbind::Callback<void(engine::TaskHandle)>;
using AddHook = scriptbind::Callback<engine::Component*(engine::ComponentType)>;

// A hook set by a script. The shell calls it like any hook; reading the hook gives the script's
// own function back.
struct ScriptStart {
    StartHook fn;
    engine::TaskHandle operator()(engine::Task task) const {
        return fn(std::make_shared<engine::Task>(std::move(task)));
    }
};
struct ScriptStop {
    StopHook fn;
    void operator()(const engine::TaskHandle& handle) const { fn(handle); }
};
struct ScriptAdd {
    AddHook fn;
    engine::Component* operator()(const engine::ComponentType& type) const { return fn(type); }
};

// A task handed to a script can be started once: starting moves it out of its object.
engine::Task TakeTask(const Task& task) {
    if (!task || !task->valid()) throw scriptbind::Error("the task has been started already");
    return std::move(*task);
}

// The current hook as scripts see it: the script's function, the shell's hook, or nil.
template <class Script, class Hook, class Native>
auto Read(const std::function<Native>& hook) -> decltype(Script::fn) {
    if (const auto* set = hook.template target<Script>()) return set->fn;
    if (!hook) return {};
    return Hook()(hook);
}

}  // namespace

void BindAppInterface(lua_State* L) {
    scriptbind::Class<engine::Task>{L};
    scriptbind::Class<engine::TaskHandle>{L};
    scriptbind::Class<engine::ComponentType>(L).Property("name", [](engine::ComponentType* t) { return t->name; });
    struct NativeStart {
        StartHook operator()(AppInterface::StartCouroutineFunc hook) const {
            return StartHook([hook](Task task) { return hook(TakeTask(task)); });
        }
    };
    struct NativeStop {
        StopHook operator()(AppInterface::StopCoroutineFunc hook) const {
            return StopHook([hook](engine::TaskHandle handle) { hook(handle); });
        }
    };
    struct NativeAdd {
        AddHook operator()(AppInterface::AddComponentFunc hook) const {
            return AddHook([hook](engine::ComponentType type) { return hook(type); });
        }
    };
    // Assigning a function replaces the hook; assigning nil unbinds it.
    scriptbind::Class<AppInterface>(L, "GameClient.AppInterface")
        .StaticProperty(
            "StartCoroutine", [] { return Read<ScriptStart, NativeStart>(AppInterface::StartCoroutine); },
            [](StartHook fn) {
                AppInterface::StartCoroutine = fn ? AppInterface::StartCouroutineFunc(ScriptStart{fn}) : nullptr;
            })
        .StaticProperty(
            "StopCoroutine", [] { return Read<ScriptStop, NativeStop>(AppInterface::StopCoroutine); },
            [](StopHook fn) {
                AppInterface::StopCoroutine = fn ? AppInterface::StopCoroutineFunc(ScriptStop{fn}) : nullptr;
            })
        .StaticProperty(
            "AddComponent", [] { return Read<ScriptAdd, NativeAdd>(AppInterface::AddComponent); },
            [](AddHook fn) {
                AppInterface::AddComponent = fn ? AppInterface::AddComponentFunc(ScriptAdd{fn}) : nullptr;
            });
}

}  // namespace GameClient
