// Engine functions that the application serves itself.
//
// An application may serve a static function of an engine class with a raw script function of
// its own: it names the class, the function and the raw function before a script server starts,
// and the engine's list registers that function in place of its plain one when it registers the
// class. The functions that may be overridden:
//
//   engine.Object.Destroy            plain: Destroy(obj[, delay]) as Object::Destroy
//   engine.NavMesh.SamplePosition    plain: SamplePosition(point, maxDistance, areaMask) -> point or nil
//   engine.NavMesh.CalculatePath     plain: CalculatePath(from, to, areaMask) -> corners or nil
//
// Naming another function raises std::invalid_argument; naming one again replaces the earlier
// override. Main thread, before the servers that are to see the override start.
#pragma once

#include <string_view>

#include <lua.h>

namespace engine::script {

void SetOverride(std::string_view className, std::string_view function, lua_CFunction f);
// Back to the engine's plain functions for servers started later.
void ClearOverrides();

}  // namespace engine::script
