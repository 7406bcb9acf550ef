// A script server started with the engine's three registration lists and, at order 3, the
// registry's general types, as the shell starts it; plus `show(...)`, a script helper that puts
// a call's results into one text ("true,false", "true,true,1.5,2", tables of points as
// "[(x y z) ...]").
#pragma once

#include "../lua/lua_fixture.h"
#include "platform/lua_engine/registration_lists.h"
#include "platform/lua_engine/registry_types.h"
#include "platform/nav/nav_mesh.h"

class EngineScriptTest : public LuaTest {
protected:
    void SetUp() override {
        engine::script::InstallRegistrationLists();
        static const int registryList = scriptbind::AddRegistrationList(3, [] {
            using namespace engine::script;
            return std::vector<scriptbind::RegisterFunction>{BindListInt, BindDictIntStr, BindString,
                                                             BindVector3Tweener, BindRotationTweener};
        });
        (void)registryList;
        LuaTest::SetUp();
        server->Init({});
        for (const auto& m : logs) ADD_FAILURE() << "logged while starting: " << m.message;
        Run(R"(
            function show(...)
                local out = {}
                for i = 1, select('#', ...) do
                    local v = select(i, ...)
                    if type(v) == 'table' then
                        local points = {}
                        for j, p in ipairs(v) do points[j] = string.format('(%g %g %g)', p.x, p.y, p.z) end
                        v = '[' .. table.concat(points, ' ') .. ']'
                    elseif type(v) == 'number' then
                        v = string.format('%g', v)
                    end
                    out[i] = tostring(v)
                end
                return table.concat(out, ',')
            end)");
    }
    void TearDown() override {
        engine::NavMesh::RemoveAllNavMeshData();
        LuaTest::TearDown();
    }
    std::string Show(const std::string& call) { return RunAs<std::string>("return show(" + call + ")"); }
};
