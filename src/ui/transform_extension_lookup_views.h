// Look-ups of the scroll family: the engine's scroll area and the shell's list, scroll and page
// views.
#pragma once

#include "platform/ui/scroll_rect.h"
#include "ui/infinite_scroll_view.h"
#include "ui/page_view.h"
#include "ui/scroll_view.h"
#include "ui/transform_extension_lookup.h"

namespace TransformLookup {

// The engine's own scroll area. The shell's ScrollView derives from it but has operations of
// its own: the look-up passes over it, so an operation meant for one never works on the other.
inline engine::ui::ScrollRect* ScrollRect(const engine::Transform& t) {
    for (engine::ui::ScrollRect* area : t.gameObject()->GetComponents<engine::ui::ScrollRect>())
        if (!dynamic_cast<::ScrollView*>(area)) return area;
    return nullptr;
}
inline ::ScrollView* ScrollView(const engine::Transform& t) { return First<::ScrollView>(t); }
inline ::InfiniteScrollView* InfiniteScrollView(const engine::Transform& t) { return First<::InfiniteScrollView>(t); }
inline ::PageView* PageView(const engine::Transform& t) { return First<::PageView>(t); }

}  // namespace TransformLookup
