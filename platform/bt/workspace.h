// The workspace: the agent types and behaviour trees of one game, by name, with the
// configuration that says how definitions are read and which clocks agents tick by.
//
//   auto ws = Workspace::Create();
//   ws->AddAgentMeta(monster);                    // an AgentMeta declaring properties, methods
//   ws->LoadText(textAssetBytes, error);          // a tree definition (loader.h)
//   auto orc = Agent::Create(ws, "Monster", "orc");
//
// Loading a tree under a name already loaded replaces it: agents running the old one keep it
// until they set their tree again, and subtrees pick the new one up when they next start.
// A load that fails changes nothing. Subtree references must not form a cycle among the loaded
// trees: the load that would close one is refused.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bt/agent.h"
#include "platform/bt/definition.h"
#include "platform/bt/random_source.h"
#include "platform/bt/workspace_config.h"

namespace engine::bt {

class BehaviorTree;

class Workspace : public std::enable_shared_from_this<Workspace> {
    struct Key {};

public:
    static std::shared_ptr<Workspace> Create(WorkspaceConfig config = {});
    Workspace(Key, WorkspaceConfig config) : _config(config) {}

    const WorkspaceConfig& config() const { return _config; }
    // False, with `error` set, for a configuration that fails its Check; nothing changes then.
    bool SetConfig(const WorkspaceConfig& config, std::string& error);

    RandomSource& random() const { return *_random; }
    const std::shared_ptr<RandomSource>& randomPtr() const { return _random; }

    // Registers an agent type; throws std::invalid_argument when the name is taken.
    void AddAgentMeta(std::shared_ptr<AgentMeta> meta);
    std::shared_ptr<AgentMeta> FindAgentMeta(std::string_view name) const;

    // Loads a tree definition encoded in the configured file format.
    LoadResult LoadText(std::string_view bytes, std::string& error);
    LoadResult LoadJson(std::string_view text, std::string& error);
    // Loads a parsed definition; `functions` are the inline functions it refers to.
    LoadResult LoadDefinition(const nlohmann::json& definition, std::string& error,
                              std::span<const Method> functions = {});

    std::shared_ptr<const BehaviorTree> FindTree(std::string_view name) const;
    // False when no such tree was loaded.
    bool Unload(std::string_view name);
    // The names of the loaded trees, sorted.
    std::vector<std::string> TreeNames() const;

    // The clocks agents tick by (see WorkspaceConfig).
    double Now() const;
    int64_t Frame(const Agent& agent) const;

private:
    LoadResult Load(const std::function<nlohmann::json()>& parse, std::string& error,
                    std::span<const Method> functions);
    // The chain of names that adding `tree` would make a cycle of, or empty.
    std::vector<std::string> CycleThrough(const BehaviorTree& tree) const;

    WorkspaceConfig _config;
    std::shared_ptr<RandomSource> _random = std::make_shared<RandomSource>();
    std::map<std::string, std::shared_ptr<AgentMeta>, std::less<>> _metas;
    std::map<std::string, std::shared_ptr<const BehaviorTree>, std::less<>> _trees;
};

}  // namespace engine::bt
