// Particle files on arbitrary bytes, read as the game reads them (the plist
// reader, then the particle settings), played and drawn for a second: no
// crash, no undefined behaviour, and never more particles alive than the
// file allows.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/particle.h"
#include "engine/core/render.h"
#include "engine/platform/pugixml/plist_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine* eng = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return new engine::Engine();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const engine::ParticleConfig config = engine::parseParticleConfig(engine::parsePlist(text, nullptr));
    if (config.maxParticles < 0) __builtin_trap();
    engine::ParticleSystem* system = engine::ParticleSystem::createWithConfig(config);
    if (!system) return 0;
    system->retain();
    // Drawn as well: colours and sizes grown from the file's numbers reach
    // the vertices there.
    engine::NullRenderer renderer;
    for (int i = 0; i < 60; ++i) {
        system->update(1.0f / 60.0f);
        if (system->getParticleCount() > config.maxParticles) __builtin_trap();
        if (i % 10 == 0) system->visit(renderer, engine::AffineTransform::identity(), 1.f);
    }
    system->release();
    engine::AutoreleasePool::instance().drain();
    (void)eng;
    return 0;
}
