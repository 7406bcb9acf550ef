/*
 * Applies the class's alpha threshold to the image beside it.
 */
#include "ui/irregular_event_image.h"

#include "platform/ui/image.h"

// Without an Image on the object, nothing happens.
void IrregularEventImage::Awake() {
    if (auto* image = GetComponent<engine::ui::Image>()) image->SetAlphaHitTestMinimumThreshold(kAlphaThreshold);
}
