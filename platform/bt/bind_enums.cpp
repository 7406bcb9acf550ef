// The enumerations as script classes.
#include "bt/attachments.h"
#include "bt/bind_support.h"
#include "bt/composites.h"
#include "bt/decorators.h"
#include "bt/definition.h"
#include "bt/operand.h"
#include "bt/operators.h"
#include "bt/status.h"
#include "bt/workspace_config.h"

namespace engine::bt {

// Each entry uses RegisterEnum, which casts the positions from 0 to EnumCount - 1 to enumerators.
// An enumeration listed here therefore needs values that count up from zero without gaps and an
// EnumNames table in the same order. EffectorPhase::Both, for example, has value 2 and takes its
// script name from kNames[2], which is "Both".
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
