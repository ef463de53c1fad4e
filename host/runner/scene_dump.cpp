#include "host/runner/scene_dump.h"

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/core/particle.h"
#include "host/start/json.h"
#include "scenes/common/skeleton.h"

namespace numberzoo {

using namespace engine;

namespace {

std::string pair(double a, double b) { return "[" + jsonNumber(a) + ", " + jsonNumber(b) + "]"; }

std::string colorJson(const Color3B& c) {
    return "[" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + "]";
}

std::string nodeJson(const Node* node, const std::string& indent) {
    JsonObject o;
    std::string name = node->getName();
    o.str("name", name);
    o.str("kind", node->kind());
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        o.str("texture", sprite->getFileName());
    } else if (auto* label = dynamic_cast<const Label*>(node)) {
        o.str("text", label->getString());
        o.num("font_size", label->getFontSize());
    }
    o.field("color", colorJson(node->getColor()));
    o.field("position", pair(node->getPosition().x, node->getPosition().y));
    o.field("anchor", pair(node->getAnchorPoint().x, node->getAnchorPoint().y));
    o.field("scale", pair(node->getScaleX(), node->getScaleY()));
    o.num("rotation", node->getRotation());
    o.boolean("visible", node->isVisible());
    o.num("z", node->getLocalZOrder());
    o.num("running_actions", node->getNumberOfRunningActions());
    const Rect box = node->getBoundingBox();
    o.field("bounding_box", "[" + jsonNumber(box.origin.x) + ", " + jsonNumber(box.origin.y) + ", " +
                                jsonNumber(box.size.width) + ", " + jsonNumber(box.size.height) + "]");
    std::string children = "[";
    const std::string inner = indent + "  ";
    bool first = true;
    for (const Node* child : node->getChildrenInDrawOrder()) {
        children += (first ? "\n" : ",\n") + inner + nodeJson(child, inner);
        first = false;
    }
    children += first ? "]" : "\n" + indent + "]";
    o.field("children", children);
    return o.text();
}

std::string storeJson() {
    std::string out = "{";
    bool first = true;
    for (const StoreEntry& e : Engine::get().store().entries()) {
        JsonObject v;
        v.str("type", storeTypeName(e.type));
        switch (e.type) {
            case StoreEntry::Type::Integer: v.num("value", double(e.integer)); break;
            case StoreEntry::Type::Float: v.num("value", e.real); break;
            case StoreEntry::Type::Bool: v.boolean("value", e.integer != 0); break;
            case StoreEntry::Type::String: v.str("value", e.text); break;
        }
        out += (first ? "" : ", ") + jsonString(e.key) + ": " + v.text();
        first = false;
    }
    return out + "}";
}

}  // namespace

std::string dumpState() {
    Engine& eng = Engine::get();
    SceneManager& sm = eng.sceneManager();
    Scene* current = sm.getCurrentScene();
    JsonObject o;
    o.num("time", eng.now());
    o.str("scene", currentSceneClass(current));
    if (sm.isInTransition()) {
        auto* t = static_cast<TransitionScene*>(sm.getRunningScene());
        JsonObject tr;
        tr.str("kind", t->getKindName());
        tr.str("incoming", currentSceneClass(t->getInScene()));
        tr.str("outgoing", currentSceneClass(t->getOutScene()));
        o.field("transition", tr.text());
    }
    o.boolean("input_enabled", eng.eventDispatcher().isEnabled());
    bool keyEnabled = false;
    if (current && !current->getChildren().empty()) {
        for (EventListener* l : eng.eventDispatcher().listenersFor(current->getChildren().front())) {
            if (l->getType() == EventListener::Type::Keyboard) keyEnabled = l->isEnabled();
        }
    }
    o.boolean("key_listener_enabled", keyEnabled);
    JsonObject& g = o;
    g.num("music", music);
    g.num("effects", effects);
    g.num("Which_Type_Game", Which_Type_Game);
    g.field("My_ScreenSize", pair(My_ScreenSize.width, My_ScreenSize.height));
    g.num("GlobalSizeX", GlobalSizeX);
    g.num("GlobalSizeY", GlobalSizeY);
    g.num("ScalePixels", ScalePixels);
    g.boolean("IsScaleWithAnimation", IsScaleWithAnimation);
    g.num("towerPositions", towerPositions ? double(towerPositions->count()) : 0.0);
    o.field("store", storeJson());
    o.field("nodes", current ? nodeJson(current, "") : "null");
    return o.text() + "\n";
}

}  // namespace numberzoo
