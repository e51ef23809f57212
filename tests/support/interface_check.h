#pragma once
// Checks of a laid-out interface from its widget rectangles: every shown widget on the screen,
// and no two overlapping unless one holds the other (a label on its button, the contents of a
// panel), they are layers of one gauge (the same rectangle: a bar's back, fill and value), or one
// is a backdrop over the whole screen (a background, the fader). Read from a live world or from a
// dump's snapshot, so the same check serves headless tests and window runs.

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/interface_items.h"
#include "engine/ui/layout.h"
#include "engine/ui/widgets.h"

namespace cs::test {

struct WidgetBox {
    std::string name;
    std::vector<long> chain;  // its own id, then its ancestors' up to the root
    Rect rect;
    bool seen = true;  // drawn with some opacity (a faded-out fader is not)
};

// A widget's object: one with a layout (not a screen) and a widget component switched on.
inline bool shows_widget(const SceneObject& o) {
    if (!o.get_component<UiLayout>() || o.get_component<UiScreen>()) return false;
    for (const auto& c : o.components())
        if (auto* w = dynamic_cast<const UiWidget*>(c.get()); w && w->enabled()) return true;
    return false;
}

// The shown widgets of the world (in screens that are on), or only those at or below `root`.
inline std::vector<WidgetBox> widget_boxes(const World& world, const SceneObject* root = nullptr) {
    std::vector<WidgetBox> out;
    for (SceneObject* o : interface_order(world)) {
        if (!shows_widget(*o)) continue;
        WidgetBox b{o->name(), {}, o->get_component<UiLayout>()->screen_rect()};
        auto* image = o->get_component<UiImage>();
        b.seen = ui_alpha(*o) * (image && image->enabled() ? image->color.a : 1) > 0.01f;
        bool below = root == nullptr;
        for (const SceneObject* p = o; p; p = p->parent()) {
            b.chain.push_back(static_cast<long>(p->serial()));
            below = below || p == root;
        }
        if (below) out.push_back(std::move(b));
    }
    return out;
}

// The same from a snapshot of a dump, in the same drawing order (roots by their screen's order,
// each tree depth first): shown objects with a layout and a widget switched on, with the
// rectangle of the frame before the snapshot.
inline std::vector<WidgetBox> widget_boxes(const nlohmann::json& snap) {
    std::map<long, const nlohmann::json*> by_id;
    std::map<long, std::vector<const nlohmann::json*>> children;
    std::vector<std::pair<int, const nlohmann::json*>> roots;
    auto behaviour = [](const nlohmann::json& o, const std::string& type) -> const nlohmann::json* {
        for (const auto& b : o["behaviours"])
            if (b["type"] == type) return &b;
        return nullptr;
    };
    for (const auto& o : snap["objects"]) {
        by_id[o["id"].get<long>()] = &o;
        if (!o["parent"].is_null()) {
            children[o["parent"].get<long>()].push_back(&o);
        } else if (o["shown"].get<bool>()) {
            const nlohmann::json* screen = behaviour(o, "UiScreen");
            if (screen && !(*screen)["enabled"].get<bool>()) continue;  // a screen switched off shows nothing
            roots.emplace_back(screen ? (*screen)["order"].get<int>() : 0, &o);
        }
    }
    std::stable_sort(roots.begin(), roots.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<WidgetBox> out;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& o) {
        if (!o["shown"].get<bool>()) return;
        const nlohmann::json* layout = behaviour(o, "UiLayout");
        bool widget = false;
        for (const char* t : {"UiImage", "UiLabel", "UiButton", "UiPicture", "UiSlider"})
            if (const nlohmann::json* b = behaviour(o, t); b && (*b)["enabled"].get<bool>()) widget = true;
        if (layout && widget && !behaviour(o, "UiScreen")) {
            const auto& r = (*layout)["rect"];
            WidgetBox box{o["name"], {}, {r[0].get<float>(), r[1].get<float>(), r[2].get<float>(), r[3].get<float>()}};
            for (const nlohmann::json* p = &o; p;) {
                box.chain.push_back((*p)["id"].get<long>());
                const auto& parent = (*p)["parent"];
                p = parent.is_null() ? nullptr : by_id[parent.get<long>()];
            }
            if (const nlohmann::json* image = behaviour(o, "UiImage"); image && (*image)["enabled"].get<bool>())
                box.seen = (*image)["color"][3].get<float>() > 0.01f;
            out.push_back(std::move(box));
        }
        for (const nlohmann::json* c : children[o["id"].get<long>()]) visit(*c);
    };
    for (const auto& [order, root] : roots) visit(*root);
    return out;
}

inline std::string describe(const WidgetBox& b) {
    return fmt::format("\"{}\" ({:.0f}, {:.0f}, {:.0f} x {:.0f})", b.name, b.rect.x, b.rect.y, b.rect.width, b.rect.height);
}

// Widgets that reach past the screen's edges (by more than half a pixel).
inline std::vector<std::string> off_screen(const std::vector<WidgetBox>& boxes, Vec2 screen) {
    std::vector<std::string> out;
    constexpr float e = 0.5f;
    for (const WidgetBox& b : boxes)
        if (b.rect.x < -e || b.rect.y < -e || b.rect.x + b.rect.width > screen.x + e || b.rect.y + b.rect.height > screen.y + e)
            out.push_back(describe(b) + " leaves the screen");
    return out;
}

// Pairs of widgets that overlap (by more than half a pixel each way) where neither holds the
// other. `boxes` are in drawing order: a backdrop that is seen, drawn between two widgets, puts
// the first behind it (a modal panel's dimming over the battle screen).
inline std::vector<std::string> overlaps(const std::vector<WidgetBox>& boxes, Vec2 screen) {
    std::vector<std::string> out;
    auto holds = [](const WidgetBox& a, const WidgetBox& b) {
        return std::find(b.chain.begin(), b.chain.end(), a.chain.front()) != b.chain.end();
    };
    auto same = [](const Rect& a, const Rect& b) {
        auto c = [](float x, float y) { return std::abs(x - y) <= 0.5f; };
        return c(a.x, b.x) && c(a.y, b.y) && c(a.width, b.width) && c(a.height, b.height);
    };
    auto backdrop = [&](const WidgetBox& a) {
        return a.rect.x <= 0.5f && a.rect.y <= 0.5f && a.rect.x + a.rect.width >= screen.x - 0.5f &&
               a.rect.y + a.rect.height >= screen.y - 0.5f;
    };
    std::vector<size_t> layers;  // seen backdrops by drawing position
    for (size_t i = 0; i < boxes.size(); ++i)
        if (backdrop(boxes[i]) && boxes[i].seen) layers.push_back(i);
    auto between = [&](size_t i, size_t j) {
        return std::any_of(layers.begin(), layers.end(), [&](size_t k) { return k > i && k < j; });
    };
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size(); ++j) {
            const WidgetBox &a = boxes[i], &b = boxes[j];
            if (holds(a, b) || holds(b, a) || same(a.rect, b.rect) || backdrop(a) || backdrop(b) || between(i, j)) continue;
            float w = std::min(a.rect.x + a.rect.width, b.rect.x + b.rect.width) - std::max(a.rect.x, b.rect.x);
            float h = std::min(a.rect.y + a.rect.height, b.rect.y + b.rect.height) - std::max(a.rect.y, b.rect.y);
            if (w > 0.5f && h > 0.5f) out.push_back(describe(a) + " overlaps " + describe(b));
        }
    return out;
}

}  // namespace cs::test
