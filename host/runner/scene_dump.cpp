/*
 * Collects the state of the running engine into one Json value and turns it into text with
 * jsonText. dumpState reads the engine-wide values and the globals, storeJson adds the store's
 * entries, and nodeJson recurses from the current scene down through its children. Floating-point
 * values pass through jsonNumber on the way, so they are all rounded alike and a non-finite one
 * becomes null.
 */
#include "host/runner/scene_dump.h"

#include "app/globals.h"
#include "engine/core/engine.h"
#include "engine/core/particle.h"
#include "host/start/json.h"
#include "scenes/common/skeleton.h"

namespace numberzoo {

using namespace engine;

namespace {

// Neither element can be a string, so the braces make a two-element array and not a key with its
// value.
Json pair(double a, double b) { return {jsonNumber(a), jsonNumber(b)}; }

Json colorJson(const Color3B& c) { return {c.r, c.g, c.b}; }

Json nodeJson(const Node* node) {
    Json o = {{"name", node->getName()}, {"kind", node->kind()}};
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        o["texture"] = sprite->getFileName();
    } else if (auto* label = dynamic_cast<const Label*>(node)) {
        o["text"] = label->getString();
        o["font_size"] = jsonNumber(label->getFontSize());
    }
    o["color"] = colorJson(node->getColor());
    o["position"] = pair(node->getPosition().x, node->getPosition().y);
    o["anchor"] = pair(node->getAnchorPoint().x, node->getAnchorPoint().y);
    o["scale"] = pair(node->getScaleX(), node->getScaleY());
    o["rotation"] = jsonNumber(node->getRotation());
    o["visible"] = node->isVisible();
    o["z"] = node->getLocalZOrder();
    o["running_actions"] = node->getNumberOfRunningActions();
    const Rect box = node->getBoundingBox();
    o["bounding_box"] = {jsonNumber(box.origin.x), jsonNumber(box.origin.y), jsonNumber(box.size.width),
                         jsonNumber(box.size.height)};
    // Starts as an explicit array so that a node without children gives [] and not null.
    Json children = Json::array();
    for (const Node* child : node->getChildrenInDrawOrder()) children.push_back(nodeJson(child));
    o["children"] = std::move(children);
    return o;
}

Json storeJson() {
    // An explicit object, so that an empty store gives {} and not null.
    Json out = Json::object();
    for (const StoreEntry& e : Engine::get().store().entries()) {
        Json v = {{"type", storeTypeName(e.type)}};
        switch (e.type) {
            case StoreEntry::Type::Integer: v["value"] = e.integer; break;
            case StoreEntry::Type::Float: v["value"] = jsonNumber(e.real); break;
            // A bool is kept in the entry's integer field; nonzero means true.
            case StoreEntry::Type::Bool: v["value"] = e.integer != 0; break;
            case StoreEntry::Type::String: v["value"] = e.text; break;
        }
        out[e.key] = std::move(v);
    }
    return out;
}

}  // namespace

std::string dumpState() {
    Engine& eng = Engine::get();
    SceneManager& sm = eng.sceneManager();
    Scene* current = sm.getCurrentScene();
    Json o = {{"time", jsonNumber(eng.now())}, {"scene", currentSceneClass(current)}};
    if (sm.isInTransition()) {
        // The cast relies on isInTransition(): during a transition the running scene is the
        // TransitionScene that holds both others.
        auto* t = static_cast<TransitionScene*>(sm.getRunningScene());
        o["transition"] = {{"kind", t->getKindName()},
                           {"incoming", currentSceneClass(t->getInScene())},
                           {"outgoing", currentSceneClass(t->getOutScene())}};
    }
    o["input_enabled"] = eng.eventDispatcher().isEnabled();
    bool keyEnabled = false;
    // Only the scene's first child is asked. With several keyboard listeners the last one decides;
    // without a scene, a child or such a listener the value stays false.
    if (current && !current->getChildren().empty()) {
        for (EventListener* l : eng.eventDispatcher().listenersFor(current->getChildren().front())) {
            if (l->getType() == EventListener::Type::Keyboard) keyEnabled = l->isEnabled();
        }
    }
    o["key_listener_enabled"] = keyEnabled;
    o["music"] = music;
    o["effects"] = effects;
    o["Which_Type_Game"] = Which_Type_Game;
    o["My_ScreenSize"] = pair(My_ScreenSize.width, My_ScreenSize.height);
    o["GlobalSizeX"] = jsonNumber(GlobalSizeX);
    o["GlobalSizeY"] = jsonNumber(GlobalSizeY);
    o["ScalePixels"] = jsonNumber(ScalePixels);
    o["IsScaleWithAnimation"] = IsScaleWithAnimation;
    o["towerPositions"] = towerPositions ? towerPositions->count() : 0;
    o["store"] = storeJson();
    o["nodes"] = current ? nodeJson(current) : Json(nullptr);
    return jsonText(o) + "\n";
}

}  // namespace numberzoo
