// Particle systems read from the property lists that common 2D particle
// editors write, simulated on the CPU.
//
// An emitter lives at the node's origin; particles move in the node's own
// space and are drawn under the node's transform, all of one system in one
// draw call. Emission and lifetime follow the file: particles are born at
// maxParticles / particleLifespan a second while the system is active, for
// `duration` seconds (-1: forever). A finished system stays in the graph,
// drawing nothing. Random draws come from the engine's effects source, so
// effects never change the game's own draws.
#pragma once

#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/render.h"
#include "engine/core/value.h"

namespace engine {

struct ColorF {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
};

struct ParticleConfig {
    enum class Mode { Gravity = 0, Radial = 1 };

    int maxParticles = 0;
    float duration = -1.f;  // seconds; -1 emits forever
    float lifespan = 1.f, lifespanVariance = 0.f;
    float angle = 0.f, angleVariance = 0.f;  // degrees, counter-clockwise from +x
    float startSize = 0.f, startSizeVariance = 0.f;
    float finishSize = -1.f, finishSizeVariance = 0.f;  // -1: keep the start size
    float rotationStart = 0.f, rotationStartVariance = 0.f;
    float rotationEnd = 0.f, rotationEndVariance = 0.f;
    Vec2 positionVariance;
    ColorF startColor, startColorVariance{0, 0, 0, 0};
    ColorF finishColor, finishColorVariance{0, 0, 0, 0};

    Mode mode = Mode::Gravity;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0.f, speedVariance = 0.f;
    float radialAcceleration = 0.f, radialAccelerationVariance = 0.f;
    float tangentialAcceleration = 0.f, tangentialAccelerationVariance = 0.f;
    // Radial mode: particles spiral from maxRadius towards minRadius.
    float maxRadius = 0.f, maxRadiusVariance = 0.f;
    float minRadius = 0.f, minRadiusVariance = 0.f;
    float rotatePerSecond = 0.f, rotatePerSecondVariance = 0.f;

    int blendSource = 770;       // GL_SRC_ALPHA
    int blendDestination = 771;  // GL_ONE_MINUS_SRC_ALPHA
    std::string textureFileName;

    bool isAdditive() const { return blendDestination == 1; }
    // Particles a second; 0 when the file gives no lifespan.
    float emissionRate() const { return lifespan > 0.f ? float(maxParticles) / lifespan : 0.f; }
};

// Missing keys keep the defaults above; numbers written as strings are read;
// maxParticles is held to 0..10000.
ParticleConfig parseParticleConfig(const ValueMap& map);

class ParticleSystem : public Node {
public:
    // Reads the property list found through the asset search list; its
    // texture is looked up beside the file first. A missing file gives a
    // system that emits nothing, with one log line.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    const char* kind() const override { return "particles"; }

    void onEnter() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) override;

    // Starts emitting again from the beginning, dropping live particles.
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Still emitting (a finished or stopped system is not).
    bool isActive() const { return active_; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    // Particles born since the last reset.
    long getEmittedCount() const { return emitted_; }
    const ParticleConfig& getConfig() const { return config_; }
    Texture* getTexture() const { return texture_.get(); }
    const std::string& getFileName() const { return file_; }

private:
    struct Particle {
        Vec2 pos;
        Vec2 dir;  // gravity mode: velocity
        ColorF color, deltaColor;
        float size, deltaSize;
        float rotation, deltaRotation;
        float life;
        float radialAccel, tangentialAccel;                 // gravity mode
        float angle, degreesPerSecond, radius, deltaRadius;  // radial mode
    };
    void setConfig(const ParticleConfig& config);
    void emitOne();
    float random11();

    ParticleConfig config_;
    RefPtr<Texture> texture_;
    std::string file_;
    std::vector<Particle> particles_;
    std::vector<Vertex> vertices_;
    std::vector<int> indices_;
    double elapsed_ = 0;
    float emitCounter_ = 0;
    long emitted_ = 0;
    bool active_ = false;
};

}  // namespace engine
