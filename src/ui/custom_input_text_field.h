// An input field that can put its caret at the end of the text one frame later: after the
// engine's own handling of a new selection or text, which places the caret itself in the frame
// it happens.
#pragma once

#include "platform/engine/task.h"
#include "platform/ui/input_field.h"

class CustomInputTextField : public engine::ui::InputField {
public:
    const char* TypeName() const override { return "CustomInputTextField"; }

    // On the next frame the caret goes to the end of the text, selecting nothing.
    void DoForceMoveTextEnd();

private:
    engine::Task MoveTextEndNextFrame();
};
