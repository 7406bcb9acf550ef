// Makes the image graphic on its object ignore touches on its transparent parts: when it wakes
// it sets the image's alpha hit-test threshold to 0.5, so pixels whose alpha is below one half
// are not hit.
#pragma once

#include "platform/engine/component.h"

class IrregularEventImage : public engine::MonoBehaviour {
public:
    const char* TypeName() const override { return "IrregularEventImage"; }
    static constexpr float kAlphaThreshold = 0.5f;

protected:
    void Awake() override;
};
