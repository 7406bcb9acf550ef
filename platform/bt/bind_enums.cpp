// The enumerations as script classes.
#include "platform/bt/attachments.h"
#include "platform/bt/bind_support.h"
#include "platform/bt/composites.h"
#include "platform/bt/decorators.h"
#include "platform/bt/definition.h"
#include "platform/bt/operand.h"
#include "platform/bt/operators.h"
#include "platform/bt/status.h"
#include "platform/bt/workspace_config.h"

namespace engine::bt {

// RegisterEnum casts the indices 0 to EnumCount - 1 to the enumeration, so each type listed here
// must number its values from 0 without gaps, in the order of its kNames. EffectorPhase, for
// instance, has Success 0, Failure 1 and Both 2, and kNames has the same order. Inserting a value
// in the middle of one without the other would shift the names that scripts see.
void AddEnumClasses(ClassList& list) {
    Add(list, "bt.Status", RegisterEnum<Status>);
    Add(list, "bt.ValueType", RegisterEnum<ValueType>);
    Add(list, "bt.CompareOperator", RegisterEnum<CompareOperator>);
    Add(list, "bt.ComputeOperator", RegisterEnum<ComputeOperator>);
    Add(list, "bt.SuccessPolicy", RegisterEnum<SuccessPolicy>);
    Add(list, "bt.FailurePolicy", RegisterEnum<FailurePolicy>);
    Add(list, "bt.ExitPolicy", RegisterEnum<ExitPolicy>);
    Add(list, "bt.ChildFinishPolicy", RegisterEnum<ChildFinishPolicy>);
    Add(list, "bt.EffectorPhase", RegisterEnum<EffectorPhase>);
    Add(list, "bt.LogLevel", RegisterEnum<LogLevel>);
    Add(list, "bt.FileFormat", RegisterEnum<FileFormat>);
    Add(list, "bt.TimeSource", RegisterEnum<TimeSource>);
    Add(list, "bt.FrameSource", RegisterEnum<FrameSource>);
    Add(list, "bt.OperandKind", RegisterEnum<OperandKind>);
    Add(list, "bt.LoadResult", RegisterEnum<LoadResult>);
}

}  // namespace engine::bt
