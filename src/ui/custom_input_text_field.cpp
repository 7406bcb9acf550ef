/*
 * Starts a coroutine that waits one frame before it calls MoveTextEnd.
 */
#include "ui/custom_input_text_field.h"

void CustomInputTextField::DoForceMoveTextEnd() { StartCoroutine(MoveTextEndNextFrame()); }

engine::Task CustomInputTextField::MoveTextEndNextFrame() {
    co_await engine::WaitForNextFrame();
    MoveTextEnd(false);
}
