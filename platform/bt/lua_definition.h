// Tree definitions written as script tables: the same structure as the JSON form (loader.h),
// with lists as tables keyed 1..n, and script functions allowed wherever a method is named:
//
//   ws:LoadTable{name = "ai", agentType = "Monster", root = {type = "Action",
//                method = function(agent) return bt.Status.Running end}}
//
// A table must not contain itself (that is a Cycle, not an endless tree); nesting is bounded
// as for text definitions. Tables are read raw, so no script code runs while one is read.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/bt/agent.h"
#include "platform/bt/definition.h"
#include "platform/lua/reference.h"

namespace engine::bt {

class Workspace;

// The document of the table at `index`; its functions become inline-function references
// ({"$function": i}) with the methods appended to `functions`. Throws LoadError.
nlohmann::json ReadDefinitionTable(lua_State* L, int index, int maxNesting, std::vector<Method>& functions);

// Reads `table` and loads it into `workspace`.
LoadResult LoadDefinitionTable(Workspace& workspace, const scriptbind::TableRef& table, std::string& error);

}  // namespace engine::bt
