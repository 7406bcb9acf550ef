// Registers the descriptor assets as asset kinds with the bundle layer, so that they load from
// bundle files and from the built-in resources folder alike. Each kind's fields are described
// in its class's header: "UIAtlasDesc", "UIPrefabDesc", "ModelPrefabDesc", "ParticleDesc",
// "ShaderDesc", "AudioDesc", "MaterialDesc", "ShaderRuleDesc".
#pragma once

namespace GameClient {

// Registers the kinds that are not registered yet; calling it again changes nothing.
void RegisterDescriptorKinds();

}  // namespace GameClient
