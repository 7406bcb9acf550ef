/*
 * Keeps agent types and trees by name and loads new trees. LoadText, LoadJson and LoadDefinition
 * differ in the parse step they hand to Load, which builds the tree, refuses a reference cycle,
 * freezes the agent type and then stores the tree. The clocks read the configuration on each call,
 * so a change through SetConfig applies from the next one.
 */
#include "platform/bt/workspace.h"

#include <functional>
#include <stdexcept>

#include "platform/bt/loader.h"
#include "platform/bt/tree.h"
#include "platform/engine/time.h"

namespace engine::bt {

std::string WorkspaceConfig::Check() const {
    if (maxDepth < 1 || maxDepth > kMaxDepthLimit)
        return "maxDepth must be from 1 to " + std::to_string(kMaxDepthLimit) + ", got " + std::to_string(maxDepth);
    // An enum variable can hold a number beyond its named values, for instance after a cast, so
    // the three enums are range-checked too.
    if (static_cast<size_t>(fileFormat) >= EnumCount<FileFormat>()) return "unknown file format";
    if (static_cast<size_t>(timeSource) >= EnumCount<TimeSource>()) return "unknown time source";
    if (static_cast<size_t>(frameSource) >= EnumCount<FrameSource>()) return "unknown frame source";
    return {};
}

std::shared_ptr<Workspace> Workspace::Create(WorkspaceConfig config) {
    if (std::string problem = config.Check(); !problem.empty()) throw std::invalid_argument(problem);
    // make_shared needs a public constructor; the private Key type marks that constructor as meant
    // for Create.
    return std::make_shared<Workspace>(Key{}, config);
}

bool Workspace::SetConfig(const WorkspaceConfig& config, std::string& error) {
    error = config.Check();
    if (!error.empty()) return false;
    _config = config;
    return true;
}

void Workspace::AddAgentMeta(std::shared_ptr<AgentMeta> meta) {
    if (!meta) throw std::invalid_argument("no agent type given");
    if (_metas.count(meta->name()))
        throw std::invalid_argument("agent type " + meta->name() + " is registered already");
    _metas.emplace(meta->name(), std::move(meta));
}

std::shared_ptr<AgentMeta> Workspace::FindAgentMeta(std::string_view name) const {
    auto it = _metas.find(name);
    return it == _metas.end() ? nullptr : it->second;
}

LoadResult Workspace::LoadText(std::string_view bytes, std::string& error) {
    return Load([&] { return ParseDefinition(bytes, _config.fileFormat, MaxNesting(_config.maxDepth)); }, error, {});
}

LoadResult Workspace::LoadJson(std::string_view text, std::string& error) {
    return Load([&] { return ParseDefinition(text, FileFormat::Json, MaxNesting(_config.maxDepth)); }, error, {});
}

LoadResult Workspace::LoadDefinition(const nlohmann::json& definition, std::string& error,
                                     std::span<const Method> functions) {
    return Load([&] { return definition; }, error, functions);
}

// `parse` runs inside the try, so a LoadError from parsing, building or the cycle check ends as a
// result code and a message. Other exception types pass through to the caller.
LoadResult Workspace::Load(const std::function<nlohmann::json()>& parse, std::string& error,
                           std::span<const Method> functions) {
    error.clear();
    try {
        // The tree stays local until the checks have passed, so a refused one never replaces the
        // tree stored under its name.
        std::shared_ptr<BehaviorTree> tree = BuildTree(parse(), *this, functions);
        if (std::vector<std::string> cycle = CycleThrough(*tree); !cycle.empty()) {
            std::string chain;
            for (const auto& name : cycle) chain += (chain.empty() ? "" : " -> ") + name;
            throw LoadError(LoadResult::Cycle, "tree '" + tree->name() + "': subtrees run each other: " + chain);
        }
        tree->meta()->Freeze();  // its slots are what the tree's nodes were checked against
        _trees.insert_or_assign(tree->name(), std::move(tree));
        return LoadResult::Ok;
    } catch (const LoadError& e) {
        error = e.what();
        return e.result();
    }
}

// If A runs B, B runs C and C runs A, loading A gives A, B, C, A; a tree that runs itself gives A,
// A.
std::vector<std::string> Workspace::CycleThrough(const BehaviorTree& tree) const {
    // Depth first from the new tree along the references of the loaded trees, the new tree
    // standing in for the one it replaces. The graph was acyclic before, so a cycle must pass
    // through the new tree.
    std::vector<std::string> path{tree.name()};
    // Names already entered. Going into one again could find nothing new, so each is expanded once
    // even when many trees share it.
    std::vector<std::string> done;
    std::function<bool(const std::vector<std::string>&)> reaches = [&](const std::vector<std::string>& refs) {
        for (const auto& ref : refs) {
            path.push_back(ref);
            // Tested before the lookup in `_trees`, so the old tree of this name, whose references
            // are about to be replaced, is not walked.
            if (ref == tree.name()) return true;
            bool seen = false;
            for (const auto& d : done) seen = seen || d == ref;
            if (!seen) {
                done.push_back(ref);
                // A name that is not loaded is a dead end here; loading that tree later runs the
                // check from its side.
                auto it = _trees.find(ref);
                if (it != _trees.end() && reaches(it->second->references())) return true;
            }
            // Reached only when `ref` led nowhere. On success the names stay in `path`, which is
            // the chain returned.
            path.pop_back();
        }
        return false;
    };
    return reaches(tree.references()) ? path : std::vector<std::string>{};
}

std::shared_ptr<const BehaviorTree> Workspace::FindTree(std::string_view name) const {
    auto it = _trees.find(name);
    return it == _trees.end() ? nullptr : it->second;
}

// Drops the workspace's own reference; a task or caller that still holds the shared_ptr keeps the
// tree alive.
bool Workspace::Unload(std::string_view name) {
    auto it = _trees.find(name);
    if (it == _trees.end()) return false;
    _trees.erase(it);
    return true;
}

std::vector<std::string> Workspace::TreeNames() const {
    std::vector<std::string> names;
    for (const auto& [name, tree] : _trees) names.push_back(name);
    return names;
}

double Workspace::Now() const {
    switch (_config.timeSource) {
        case TimeSource::UnscaledTime: return engine::Time::unscaledTime();
        case TimeSource::RealTime: return engine::Time::realtimeSinceStartup();
        case TimeSource::GameTime: break;
    }
    // GameTime leaves the switch and ends here.
    return engine::Time::timeAsDouble();
}

// With EngineFrames the agent is not consulted, so all agents read the same count.
int64_t Workspace::Frame(const Agent& agent) const {
    return _config.frameSource == FrameSource::AgentTicks ? agent.ticks() : engine::Time::frameCount();
}

}  // namespace engine::bt
