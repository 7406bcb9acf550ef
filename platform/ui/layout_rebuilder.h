// Layout rebuilds. Marking a rectangle for rebuild walks up to the outermost layout group above
// it (through parents that are layout groups) and queues that root for the next canvas pass. A
// rebuild of a root runs four sweeps over its subtree: horizontal sizes bottom-up (children report
// before their parents), horizontal control top-down (self controllers first, then groups, then
// the children), then the same two for the vertical axis.
#pragma once

namespace engine::ui {

class RectTransform;

class LayoutRebuilder {
public:
    static void MarkLayoutForRebuild(RectTransform* rect);
    // Rebuilds the layout of this rectangle's subtree now.
    static void ForceRebuildLayoutImmediate(RectTransform* rect);
    // The rebuild itself (the canvas pass calls it for each queued root).
    static void Rebuild(RectTransform* root);
};

}  // namespace engine::ui
