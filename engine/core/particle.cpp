/*
 * Turns a property list of effect settings into moving particles drawn as one batch of textured
 * quads. create() parses the file into a config, and setConfig() stores it, sizes the particle
 * list and resets the emitter. Entering the scene schedules update(), which first emits what is
 * due through emitOne() and then ages and moves every live particle. Positions stay in the node's
 * own space until draw() maps them, so particles already in flight follow the node when it moves.
 */
#include "engine/core/particle.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/core/convert.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kDegToRad = kPi / 180.f;
// Far above what an effect needs; a damaged file asking for billions would
// otherwise reserve them all at once and end the program.
constexpr int kMostParticles = 10000;

// nan (from a damaged file, or grown from one) counts as 0.
float clamp01(float v) { return v > 0.f ? (v < 1.f ? v : 1.f) : 0.f; }

// Looks up settings by key, with a fallback for a missing one. It keeps a reference to the map,
// which must outlive the reader.
class Reader {
public:
    explicit Reader(const ValueMap& map) : map_(map) {}
    float real(const char* key, float fallback) const {
        auto it = map_.find(key);
        return it == map_.end() ? fallback : saturatingCast<float>(it->second.asReal());
    }
    // Editors disagree on the case of the first letter of a few keys.
    float real(const char* key, const char* otherSpelling, float fallback) const {
        return map_.count(key) ? real(key, fallback) : real(otherSpelling, fallback);
    }
    int integer(const char* key, int fallback) const {
        auto it = map_.find(key);
        // Rounded, not cut off, so a count stored as 99.6 reads as 100.
        return it == map_.end() ? fallback : saturatingCast<int>(std::round(it->second.asReal()));
    }
    std::string string(const char* key) const {
        auto it = map_.find(key);
        return it == map_.end() ? std::string() : it->second.asString();
    }
    // Each channel is looked up and falls back on its own: prefix "startColor" reads
    // "startColorRed", "startColorGreen" and so on.
    ColorF color(const std::string& prefix, const ColorF& fallback) const {
        return {real((prefix + "Red").c_str(), fallback.r), real((prefix + "Green").c_str(), fallback.g),
                real((prefix + "Blue").c_str(), fallback.b), real((prefix + "Alpha").c_str(), fallback.a)};
    }

private:
    float real(const std::string& key, float fallback) const { return real(key.c_str(), fallback); }
    const ValueMap& map_;
};

// "fx/a.plist" gives "fx"; both "a.plist" and "/a.plist" give an empty string.
std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// A setting missing from the map mostly keeps the struct's default, because the fallback passed in
// is the field's own value. Gravity, position variance, mode and texture name have fixed fallbacks
// instead.
ParticleConfig parseParticleConfig(const ValueMap& map) {
    const Reader in(map);
    ParticleConfig c;
    // The lower bound matters as well: setConfig() and update() cast this to size_t, where -1
    // would become an enormous count. At 0 the emitter never becomes active.
    c.maxParticles = std::clamp(in.integer("maxParticles", c.maxParticles), 0, kMostParticles);
    c.duration = in.real("duration", c.duration);
    c.lifespan = in.real("particleLifespan", c.lifespan);
    c.lifespanVariance = in.real("particleLifespanVariance", c.lifespanVariance);
    c.angle = in.real("angle", c.angle);
    c.angleVariance = in.real("angleVariance", c.angleVariance);
    c.speed = in.real("speed", c.speed);
    c.speedVariance = in.real("speedVariance", c.speedVariance);
    c.gravity = Vec2(in.real("gravityx", 0.f), in.real("gravityy", 0.f));
    c.positionVariance = Vec2(in.real("sourcePositionVariancex", 0.f), in.real("sourcePositionVariancey", 0.f));
    c.startColor = in.color("startColor", c.startColor);
    c.startColorVariance = in.color("startColorVariance", c.startColorVariance);
    c.finishColor = in.color("finishColor", c.finishColor);
    c.finishColorVariance = in.color("finishColorVariance", c.finishColorVariance);
    c.startSize = in.real("startParticleSize", c.startSize);
    c.startSizeVariance = in.real("startParticleSizeVariance", c.startSizeVariance);
    c.finishSize = in.real("finishParticleSize", c.finishSize);
    c.finishSizeVariance = in.real("finishParticleSizeVariance", "FinishParticleSizeVariance", c.finishSizeVariance);
    c.rotationStart = in.real("rotationStart", c.rotationStart);
    c.rotationStartVariance = in.real("rotationStartVariance", c.rotationStartVariance);
    c.rotationEnd = in.real("rotationEnd", c.rotationEnd);
    c.rotationEndVariance = in.real("rotationEndVariance", c.rotationEndVariance);
    c.mode = in.integer("emitterType", 0) == 1 ? ParticleConfig::Mode::Radial : ParticleConfig::Mode::Gravity;
    c.radialAcceleration = in.real("radialAcceleration", c.radialAcceleration);
    c.radialAccelerationVariance = in.real("radialAccelVariance", c.radialAccelerationVariance);
    c.tangentialAcceleration = in.real("tangentialAcceleration", c.tangentialAcceleration);
    c.tangentialAccelerationVariance = in.real("tangentialAccelVariance", c.tangentialAccelerationVariance);
    c.maxRadius = in.real("maxRadius", c.maxRadius);
    c.maxRadiusVariance = in.real("maxRadiusVariance", c.maxRadiusVariance);
    c.minRadius = in.real("minRadius", c.minRadius);
    c.minRadiusVariance = in.real("minRadiusVariance", c.minRadiusVariance);
    c.rotatePerSecond = in.real("rotatePerSecond", c.rotatePerSecond);
    c.rotatePerSecondVariance = in.real("rotatePerSecondVariance", c.rotatePerSecondVariance);
    c.blendSource = in.integer("blendFuncSource", c.blendSource);
    c.blendDestination = in.integer("blendFuncDestination", c.blendDestination);
    c.textureFileName = in.string("textureFileName");
    return c;
}

// --- ParticleSystem ---------------------------------------------------------------

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config) {
    auto* s = new (std::nothrow) ParticleSystem();
    if (!s) return nullptr;
    s->anchor_ = Vec2(0.f, 0.f);
    s->setConfig(config);
    s->autorelease();
    return s;
}

// A missing file still yields an object, built from the default config; null comes back only when
// the allocation fails.
ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    Engine& engine = Engine::get();
    const std::string path = engine.files().fullPathFor(plistFile);
    ParticleConfig config;
    if (path.empty()) {
        // Said once: effects are made at every tap, a missing file stays missing.
        static std::set<std::string> reported;
        if (reported.insert(plistFile).second)
            log(LogLevel::Warning, "particles \"%s\" not found: the effect shows nothing", plistFile.c_str());
    } else {
        // A malformed file is logged by the reader and gives no particles.
        config = parseParticleConfig(engine.services().loadPropertyList(path));
    }
    ParticleSystem* s = createWithConfig(config);
    if (!s) return nullptr;
    s->file_ = plistFile;
    const std::string& name = config.textureFileName;
    if (!name.empty()) {
        // Editors write the texture's name relative to the particle file.
        std::string image = name;
        // For "fx/stars.plist" naming "star.png" this is "fx/star.png"; an absolute name stays as
        // it is. The neighbour is chosen only when it exists and the normal lookup would find
        // something else.
        const std::string beside = name[0] == '/' ? name : folderOf(path) + "/" + name;
        if (!path.empty() && engine.files().fullPathFor(name) != beside && engine.files().exists(beside))
            image = beside;
        s->texture_ = engine.textureCache().addImage(image);
    }
    return s;
}

void ParticleSystem::setConfig(const ParticleConfig& config) {
    config_ = config;
    particles_.clear();
    // update() never lets the list grow past maxParticles, so emitting does not reallocate during
    // play.
    particles_.reserve(size_t(config_.maxParticles));
    resetSystem();
}

void ParticleSystem::resetSystem() {
    particles_.clear();
    elapsed_ = 0;
    emitCounter_ = 0;
    emitted_ = 0;
    // update() divides by the emission rate whenever the system is active, so a rate of 0 must
    // leave it inactive.
    active_ = config_.maxParticles > 0 && config_.emissionRate() > 0.f;
}

// Ends only the emission: particles already born keep moving in update() until their life runs
// out.
void ParticleSystem::stopSystem() {
    active_ = false;
    emitCounter_ = 0;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Needed at each entry, because cleanup() cancels the node's timers when it is removed.
    scheduleUpdate();
}

// Maps a draw of 0 to -1 and 0.5 to 0, so "base + variance * random11()" spreads to both sides of
// the base: 60 with variance 10 starts at 50.
float ParticleSystem::random11() { return Engine::get().effectsRandom().nextFloat() * 2.f - 1.f; }

// Every draw advances the engine's shared effects generator, so adding, dropping or reordering one
// changes all the values drawn after it. The number of draws also depends on the mode and on the
// finish size.
void ParticleSystem::emitOne() {
    const ParticleConfig& c = config_;
    Particle p{};
    // Two draws in one call's arguments come in an order each compiler picks
    // (GCC the last first, clang the first): sequenced here, in the order the
    // desktop's GCC builds always drew them, so that every build places a
    // particle alike.
    const float dy = c.positionVariance.y * random11();
    const float dx = c.positionVariance.x * random11();
    p.pos = Vec2(dx, dy);
    p.life = std::max(0.f, c.lifespan + c.lifespanVariance * random11());
    // A particle that has no life never shows; it still counts as born.
    const float life = std::max(p.life, 1e-6f);

    // The draws inside the braces are safe to leave in one expression: a braced list is evaluated
    // left to right, so red, green, blue and alpha come in that order in every build.
    auto vary = [&](const ColorF& base, const ColorF& variance) {
        return ColorF{clamp01(base.r + variance.r * random11()), clamp01(base.g + variance.g * random11()),
                      clamp01(base.b + variance.b * random11()), clamp01(base.a + variance.a * random11())};
    };
    p.color = vary(c.startColor, c.startColorVariance);
    const ColorF end = vary(c.finishColor, c.finishColorVariance);
    // Deltas are changes per second: alpha going from 1 to 0 over a life of 2 seconds gives -0.5.
    // The floor on life keeps these divisions finite for a particle born with none.
    p.deltaColor = {(end.r - p.color.r) / life, (end.g - p.color.g) / life, (end.b - p.color.b) / life,
                    (end.a - p.color.a) / life};

    p.size = std::max(0.f, c.startSize + c.startSizeVariance * random11());
    // A negative finish size means the particle keeps its start size; no random number is drawn
    // for the end size then.
    if (c.finishSize < 0.f) {
        p.deltaSize = 0.f;
    } else {
        const float endSize = std::max(0.f, c.finishSize + c.finishSizeVariance * random11());
        p.deltaSize = (endSize - p.size) / life;
    }

    p.rotation = c.rotationStart + c.rotationStartVariance * random11();
    const float endRotation = c.rotationEnd + c.rotationEndVariance * random11();
    p.deltaRotation = (endRotation - p.rotation) / life;

    const float angle = (c.angle + c.angleVariance * random11()) * kDegToRad;
    if (c.mode == ParticleConfig::Mode::Gravity) {
        const float speed = c.speed + c.speedVariance * random11();
        p.dir = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = c.radialAcceleration + c.radialAccelerationVariance * random11();
        p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelerationVariance * random11();
    } else {
        // Radial particles travel from the maximum radius to the minimum one: from 100 to 20 over
        // 4 seconds is -20 per second.
        p.radius = c.maxRadius + c.maxRadiusVariance * random11();
        const float endRadius = c.minRadius + c.minRadiusVariance * random11();
        p.deltaRadius = (endRadius - p.radius) / life;
        p.angle = angle;
        // Held in radians despite the field's name, since update() adds it straight to the angle,
        // which is in radians too.
        p.degreesPerSecond = (c.rotatePerSecond + c.rotatePerSecondVariance * random11()) * kDegToRad;
        // Replaces the position drawn at the top, so position variance has no effect in this mode.
        // The signs put the particle opposite its angle: angle 0 and radius 50 give (-50, 0).
        p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    particles_.push_back(p);
    ++emitted_;
}

void ParticleSystem::update(float dt) {
    const auto capacity = size_t(config_.maxParticles);
    if (active_) {
        const float interval = 1.f / config_.emissionRate();
        // Time is saved up only while there is room, so a full system does not owe a growing burst
        // for when particles die. At 20 per second the interval is 0.05: a frame of 0.12 emits two
        // and carries 0.02 over.
        if (particles_.size() < capacity) emitCounter_ += dt;
        while (particles_.size() < capacity && emitCounter_ > interval) {
            emitOne();
            emitCounter_ -= interval;
        }
        elapsed_ += dt;
        // A negative duration never ends by itself; the emitter then runs until stopSystem() is
        // called.
        if (config_.duration >= 0.f && elapsed_ > config_.duration) stopSystem();
    }

    const bool gravity = config_.mode == ParticleConfig::Mode::Gravity;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        // Particles emitted just above lose this frame's time too, so one whose life is no longer
        // than dt is gone before it is drawn.
        p.life -= dt;
        if (p.life <= 0.f) {
            // The last particle fills the gap, which avoids shifting the rest but does not keep
            // their order. The index stays put so that the moved particle gets its own step in
            // this pass.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        if (gravity) {
            Vec2 radial;
            const float length = std::sqrt(p.pos.x * p.pos.x + p.pos.y * p.pos.y);
            // Exactly at the centre there is no outward direction and dividing would give nan, so
            // only gravity acts there.
            if (length > 0.f) radial = Vec2(p.pos.x / length, p.pos.y / length);
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            const Vec2 acceleration = radial * p.radialAccel + tangential + config_.gravity;
            // Velocity is updated before position, so the particle already moves with this frame's
            // new speed.
            p.dir = p.dir + acceleration * dt;
            p.pos = p.pos + p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& m, float opacity) {
    // The opacity passed in already includes this node's own and its ancestors', multiplied
    // together in visit().
    if (particles_.empty() || opacity <= 0.f) return;
    vertices_.clear();
    indices_.clear();
    const float tint[3] = {color_.r / 255.f, color_.g / 255.f, color_.b / 255.f};
    // Adding 0.5 rounds to the nearest step: 0.5 becomes 128, not 127.
    auto byte = [](float v) { return saturatingCast<uint8_t>(clamp01(v) * 255.f + 0.5f); };
    for (const Particle& p : particles_) {
        if (p.size <= 0.f) continue;
        const Color4B c{byte(p.color.r * tint[0]), byte(p.color.g * tint[1]), byte(p.color.b * tint[2]),
                        byte(p.color.a * opacity)};
        if (c.a == 0) continue;
        const float h = p.size * 0.5f;
        // Rotation is clockwise on screen, as for nodes.
        const float r = -p.rotation * kDegToRad;
        // Half the size is folded into the sine and cosine, so the corners need no further
        // scaling. Size 10 without rotation gives (-5, -5), (5, -5), (5, 5) and (-5, 5).
        const float cr = std::cos(r) * h, sr = std::sin(r) * h;
        const Vec2 corners[4] = {{-cr + sr, -sr - cr}, {cr + sr, sr - cr}, {cr - sr, sr + cr}, {-cr - sr, -sr + cr}};
        // Same corner order as above; the lower two corners take v = 1 and the upper two v = 0,
        // because v runs down the image while y runs up.
        static const Vec2 kUv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        // Taken before the four vertices are added, so the indices point at this quad: the second
        // one drawn has base 4 and uses 4, 5, 6 and 4, 6, 7.
        const int base = static_cast<int>(vertices_.size());
        for (int k = 0; k < 4; ++k) vertices_.push_back({m.apply(p.pos + corners[k]), kUv[k], c});
        for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    }
    // Live particles can all have been skipped above for having no size or no alpha.
    if (indices_.empty()) return;
    renderer.drawTriangles(texture_.get(), vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()), config_.isAdditive() ? BlendMode::Additive
                                                                                   : BlendMode::Alpha);
}

}  // namespace engine
