/*
 * Collects the class registrars of all groups into one list and checks it against kClassNames
 * before handing it out. The Add calls must follow the order of the names there, since the
 * comparison goes position by position. A mismatch throws, so no partly built list is returned.
 */
#include "platform/bt/registry.h"

#include <stdexcept>

#include "platform/bt/bind_support.h"

namespace engine::bt {

namespace {

std::vector<scriptbind::RegisterFunction> MakeFunctions() {
    ClassList list;
    AddEnumClasses(list);
    AddAgentClasses(list);
    AddValueClasses(list);
    AddNodeClasses(list);
    AddTaskClasses(list);
    AddWorkspaceClasses(list);
    // The groups and the documented order must agree: the order is the block's interface.
    if (list.size() != kClassNames.size())
        throw std::logic_error("bt: " + std::to_string(list.size()) + " classes, " +
                               std::to_string(kClassNames.size()) + " documented");
    std::vector<scriptbind::RegisterFunction> functions;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].name != kClassNames[i])
            throw std::logic_error("bt: class " + std::to_string(i + 1) + " is " + list[i].name + ", documented as " +
                                   std::string(kClassNames[i]));
        functions.push_back(std::move(list[i].registrar));
    }
    return functions;
}

}  // namespace

const std::vector<scriptbind::RegisterFunction>& GetRegistrationFunctions() {
    // Built on first use; if MakeFunctions throws, the static stays uninitialised and the next
    // call tries again.
    static const std::vector<scriptbind::RegisterFunction> functions = MakeFunctions();
    return functions;
}

}  // namespace engine::bt
