// The workspace, its configuration and its random source for scripts.
#include "platform/bt/bind_support.h"
#include "platform/bt/lua_definition.h"
#include "platform/bt/tree.h"
#include "platform/bt/workspace.h"

namespace engine::bt {

namespace {

using scriptbind::Class;

// The config setter goes through SetConfig and hands its outcome and error text to Require, so a
// refused config is reported instead of dropped. The random property has no setter: scripts can
// draw from or reseed the workspace's source but not swap it through this binding. New accepts a
// missing config and falls back to a default-built WorkspaceConfig.
void RegisterWorkspace(lua_State* L, const std::string& name) {
    Class<Workspace>(L, name)
        .Function(
            "New",
            [](std::optional<WorkspaceConfig> config) { return Workspace::Create(config.value_or(WorkspaceConfig{})); })
        .Property("config", &Workspace::config,
                  [](Workspace* ws, const WorkspaceConfig& config) {
                      // Filled by SetConfig with the reason for a refusal, so it has to outlive
                      // the Require call that reports it.
                      std::string error;
                      Require(ws->SetConfig(config, error), error);
                  })
        .Property("random", &Workspace::randomPtr)
        .Method("AddAgentMeta", &Workspace::AddAgentMeta)
        .Method("GetAgentMeta", &Workspace::FindAgentMeta)
        // Each load gives its LoadResult and, when it failed, the reason.
        .Method("LoadText",
                [](Workspace* ws, const std::string& bytes, std::string& error) { return ws->LoadText(bytes, error); })
        .Method("LoadJson",
                [](Workspace* ws, const std::string& text, std::string& error) { return ws->LoadJson(text, error); })
        .Method("LoadTable", [](Workspace* ws, scriptbind::TableRef table,
                                std::string& error) { return LoadDefinitionTable(*ws, table, error); })
        .Method("GetTree", &Workspace::FindTree)
        .Method("Unload", &Workspace::Unload)
        .Method("GetTreeNames", &Workspace::TreeNames)
        .Method("Now", &Workspace::Now);
}

// Fields are bound straight to the members, so nothing is validated on assignment here; scripts
// can call Check themselves before handing the config to a workspace.
void RegisterWorkspaceConfig(lua_State* L, const std::string& name) {
    Class<WorkspaceConfig>(L, name)
        .Constructor<>()
        .Field("fileFormat", &WorkspaceConfig::fileFormat)
        .Field("timeSource", &WorkspaceConfig::timeSource)
        .Field("frameSource", &WorkspaceConfig::frameSource)
        .Field("maxDepth", &WorkspaceConfig::maxDepth)
        .Method("Check", &WorkspaceConfig::Check);
}

// New builds the source in a shared_ptr, so a script can own one independently of any workspace.
// The seed property is read-only and changes go through Seed.
void RegisterRandomSource(lua_State* L, const std::string& name) {
    Class<RandomSource>(L, name)
        .Function("New", [](uint32_t seed) { return std::make_shared<RandomSource>(seed); })
        .Method("Seed", &RandomSource::Seed)
        .Property("seed", &RandomSource::seed)
        .Method("Next", &RandomSource::Next)
        .Method("NextDouble", &RandomSource::NextDouble);
}

}  // namespace

// The register functions above have internal linkage, so other code reaches them only through the
// entries added here.
void AddWorkspaceClasses(ClassList& list) {
    Add(list, "bt.Workspace", RegisterWorkspace);
    Add(list, "bt.WorkspaceConfig", RegisterWorkspaceConfig);
    Add(list, "bt.RandomSource", RegisterRandomSource);
}

}  // namespace engine::bt
