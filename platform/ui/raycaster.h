// Raycasters find what lies under a screen point, for the event system. Each enabled raycaster
// adds its hits; the event system orders them all front-most first (EventSystem::RaycastAll).
//
// GraphicRaycaster sits on a canvas and hits the graphics that canvas draws: raycast targets
// that have been drawn (depth above -1), contain the point, and pass the raycast filters above
// them; ordered by depth, the front-most first. PhysicsRaycaster sits on a camera and hits the
// colliders on the layers of the camera's culling mask and its own event mask, nearest first.
#pragma once

#include <climits>
#include <vector>

#include "platform/render/camera.h"
#include "platform/ui/event_data.h"
#include "platform/ui/ui_behaviour.h"

namespace engine::ui {

class Canvas;

class BaseRaycaster : public UIBehaviour {
public:
    virtual void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) = 0;
    virtual Camera* eventCamera() const = 0;
    // Orders raycasters whose hits are not compared by camera: greater goes first.
    virtual int sortOrderPriority() const { return INT_MIN; }
    virtual int renderOrderPriority() const { return INT_MIN; }
    // The outermost raycaster at or above this object; depths compare only under the same one.
    BaseRaycaster* rootRaycaster() const;

    // Enabled raycasters, in the order they were enabled.
    static std::vector<BaseRaycaster*> all();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _registered = false;
};

class GraphicRaycaster : public BaseRaycaster {
public:
    const char* TypeName() const override { return "GraphicRaycaster"; }
    // Graphics turned away from the camera are not hit.
    bool ignoreReversedGraphics() const { return _ignoreReversed; }
    void SetIgnoreReversedGraphics(bool v) { _ignoreReversed = v; }

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;
    int sortOrderPriority() const override;
    int renderOrderPriority() const override;
    Canvas* canvas() const;

private:
    bool _ignoreReversed = true;
};

class PhysicsRaycaster : public BaseRaycaster {
public:
    const char* TypeName() const override { return "PhysicsRaycaster"; }
    int eventMask() const { return _eventMask; }
    void SetEventMask(int mask) { _eventMask = mask; }
    int finalEventMask() const;

    void Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) override;
    Camera* eventCamera() const override;

private:
    int _eventMask = -1;
};

}  // namespace engine::ui
