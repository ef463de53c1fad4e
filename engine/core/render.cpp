/*
 * Turns asset names and text into textures and draws them as quads. A name goes to the texture
 * cache, which answers from its map, then from a picture decoded ahead, then by finding the file
 * in one of the scale sets and loading it, and in the last resort with a placeholder. Worker
 * threads only decode; textures are made, cached and counted on the thread that calls the cache.
 * Sprites and labels hold references to their textures, take their content size from them, and
 * draw through the same quad helper.
 */
#include "engine/core/render.h"

#include <cstring>
#include <algorithm>
#include <future>
#include <iterator>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

// --- loaders ------------------------------------------------------------------

RefPtr<Texture> HeaderOnlyTextureLoader::load(const std::string& path) {
    // Works without a running engine too, falling back to the plain platform services.
    Engine* e = Engine::current();
    std::vector<uint8_t> bytes;
    if (!(e ? e->services() : plainPlatformServices()).readFile(path, &bytes, 24)) return {};
    const uint8_t* header = bytes.data();
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The width fills bytes 16 to 19 and the height bytes 20 to 23, so 24 bytes are all that is
    // needed; anything shorter cannot be measured.
    if (bytes.size() < 24 || std::memcmp(header, kSignature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return {};
    auto be32 = [&](int at) {
        return (int(header[at]) << 24) | (int(header[at + 1]) << 16) | (int(header[at + 2]) << 8) | int(header[at + 3]);
    };
    const int w = be32(16), h = be32(20);
    // A size with its top bit set comes out negative here and is refused along with zero.
    if (w <= 0 || h <= 0) return {};
    return RefPtr<Texture>::adopt(new SizedTexture(w, h));
}

std::vector<uint8_t> placeholderPixels() {
    constexpr int kSquare = 8;
    std::vector<uint8_t> pixels(size_t(kPlaceholderSize) * kPlaceholderSize * 4, 255);
    for (int y = 0; y < kPlaceholderSize; ++y) {
        for (int x = 0; x < kPlaceholderSize; ++x) {
            // Clearing green turns white into magenta. Pixel (0, 0) gives 0 + 0, even, so magenta;
            // pixel (8, 0) gives 1 + 0, odd, and stays white.
            if ((x / kSquare + y / kSquare) % 2 == 0) pixels[(size_t(y) * kPlaceholderSize + size_t(x)) * 4 + 1] = 0;
        }
    }
    return pixels;
}

RefPtr<Texture> HeaderOnlyTextureLoader::placeholder() {
    return RefPtr<Texture>::adopt(new SizedTexture(kPlaceholderSize, kPlaceholderSize));
}

int emptyRowsAroundText(const uint8_t* pixels, int width, int height, size_t pitch) {
    auto empty = [&](int y) {
        const uint8_t* row = pixels + size_t(y) * pitch;
        for (int x = 0; x < width; ++x)
            if (row[4 * x + 3] != 0) return false;
        return true;
    };
    int top = 0;
    while (top < height && empty(top)) ++top;
    if (top == height) return 0;  // only spaces: the line keeps its height
    // This scan needs no bound: a row with something in it is known to exist, and it stops there
    // at the latest. With 3 empty rows above and 2 below, the result is 2.
    int bottom = 0;
    while (empty(height - 1 - bottom)) ++bottom;
    return std::min(top, bottom);
}

RefPtr<Texture> NullTextRenderer::render(const std::string& text, const TextStyle& style) {
    // Roughly a heavy rounded font: digits about 0.6 em wide, 1.2 em high.
    const int w = static_cast<int>(0.6f * style.fontSize * float(text.size())) + 2 * style.outlineWidth;
    // Three bytes of text at size 20 with an outline of 2 give 36 + 4 = 40 wide and 24 + 4 = 28
    // high.
    const int h = static_cast<int>(1.2f * style.fontSize) + 2 * style.outlineWidth;
    return RefPtr<Texture>::adopt(new SizedTexture(w, h));
}

// --- TextureCache -----------------------------------------------------------------

TextureCache::~TextureCache() { finishPrefetch(); }

// Waits for the running jobs before replacing the loader, because they hold a bare pointer to the
// old one. The cache is emptied so that every picture comes from the new loader.
void TextureCache::setLoader(std::unique_ptr<TextureLoader> loader) {
    finishPrefetch();
    loader_ = std::move(loader);
    cache_.clear();
}

void TextureCache::removeAll() {
    finishPrefetch();
    cache_.clear();
}

// A count of 1 means that the cache's own reference is the only one left. A texture whose last
// sprite still waits in the autorelease pool therefore stays until a later call.
void TextureCache::removeUnused() {
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (it->second->getReferenceCount() == 1 && !it->second->isPlaceholder())
            it = cache_.erase(it);
        else
            ++it;
    }
}

void TextureCache::finishPrefetch() {
    // The jobs use the loader: none may outlive it.
    for (auto& entry : pending_) entry.second.picture.wait();
    pending_.clear();
}

int pictureScaleFor(const Size& framePixels, const Size& design) {
    // Written as a negated comparison so that a NaN size is caught as well as zero and negative
    // ones.
    if (!(design.width > 0) || !(design.height > 0)) return 1;
    const double perUnit = std::max(double(framePixels.width) / double(design.width),
                                    double(framePixels.height) / double(design.height));
    int chosen = kPictureScales[0];
    for (int scale : kPictureScales) {
        // Moves on only while the chosen set is too coarse. At 1.3 pixels a unit, 1 x 1.25 falls
        // short and 2 is taken; at 5 even the last set falls short, and it is returned all the
        // same.
        if (double(chosen) * 1.25 >= perUnit) break;
        chosen = scale;
    }
    return chosen;
}

int TextureCache::pictureScale() const {
    Engine* e = Engine::current();
    const View* view = e ? e->sceneManager().getView() : nullptr;
    if (!view) return 1;
    const Size device(view->getFrameSize().width * density_, view->getFrameSize().height * density_);
    const int scale = pictureScaleFor(device, view->getDesignResolutionSize());
    // The last logged scale is remembered, so the line appears only when the choice changes, not
    // for each picture.
    if (scale != loggedScale_) {
        loggedScale_ = scale;
        log(LogLevel::Info, "pictures: the %dx set (%.0fx%.0f device pixels for a design of %.0fx%.0f)", scale,
            device.width, device.height, view->getDesignResolutionSize().width, view->getDesignResolutionSize().height);
    }
    return scale;
}

namespace {
// "dir/NAME" at scale 2 is "dir/2x/NAME": a set's folder sits beside its
// 1x pictures, so a particle file's texture, named relative to it, has its
// 2x twin too.
std::string scaledName(const std::string& name, int scale) {
    if (scale == 1) return name;
    const size_t slash = name.rfind('/');
    const std::string folder = std::to_string(scale) + "x/";
    return slash == std::string::npos ? folder + name : name.substr(0, slash + 1) + folder + name.substr(slash + 1);
}
}  // namespace

// Tries the wanted set first and returns the path together with the scale it was found at, which
// can differ from the wanted one. Without an engine the name itself serves as the path, at scale
// 1.
TextureCache::Located TextureCache::locate(const std::string& name) const {
    Engine* e = Engine::current();
    if (!e) return {name, 1};
    const int wanted = pictureScale();
    // The wanted set, then the finer sets (sharp, only more texels), then
    // the coarser ones.
    std::vector<int> order{wanted};
    for (int scale : kPictureScales)
        if (scale > wanted) order.push_back(scale);
    // Walks backwards so that the finest of the coarser sets comes first.
    for (auto it = std::rbegin(kPictureScales); it != std::rend(kPictureScales); ++it)
        if (*it < wanted) order.push_back(*it);
    const bool absolute = !name.empty() && name[0] == '/';
    for (int scale : order) {
        // An absolute path names one exact file, so it is tried only as written.
        if (absolute && scale != 1) continue;
        std::string path = e->files().fullPathFor(scaledName(name, scale));
        if (!path.empty()) return {std::move(path), scale};
    }
    return {};
}

void TextureCache::prefetch(const std::vector<std::string>& names) {
    // Without threads a picture is best decoded when it is asked for.
    if (!loader_ || !loader_->canLoadAhead() || !workers_ || workers_->workerCount() == 0) return;
    // The jobs may keep this bare pointer because finishPrefetch() waits for them before the
    // loader is replaced or destroyed.
    TextureLoader* loader = loader_.get();
    for (const std::string& name : names) {
        if (cache_.count(name) || pending_.count(name)) continue;
        // The lookup happens here, on the calling thread, so that a job receives nothing but a
        // finished path.
        const Located found = locate(name);
        const std::string& path = found.path;
        if (path.empty()) continue;
        // Only plain pixels cross threads, through the promise.
        auto result = std::make_shared<std::promise<std::unique_ptr<DecodedPicture>>>();
        // The scale is kept beside the future because the view may want another set by the time
        // the picture is collected.
        pending_[name] = Pending{result->get_future(), found.scale};
        workers_->runInBackground([loader, path, result] {
            try {
                result->set_value(loader->decodeAhead(path));
            } catch (...) {
                // A failed decode must still fulfil the promise; otherwise get() in addImage()
                // would throw instead of falling back to a normal load.
                result->set_value(nullptr);
            }
        });
    }
}

// The returned pointer is borrowed from the cache: a caller that keeps it must retain it, or
// removeUnused() and removeAll() may free it.
Texture* TextureCache::addImage(const std::string& name) {
    auto it = cache_.find(name);
    if (it != cache_.end()) return it->second.get();
    // With no loader set, pictures get a size but no pixels, which is enough for layout.
    if (!loader_) loader_ = std::make_unique<HeaderOnlyTextureLoader>();
    RefPtr<Texture> texture;
    int scale = 1;
    auto ahead = pending_.find(name);
    if (ahead != pending_.end()) {
        // Blocks until this one job is done. A future gives its value only once, so the entry is
        // erased right after.
        std::unique_ptr<DecodedPicture> picture = ahead->second.picture.get();
        scale = ahead->second.scale;
        pending_.erase(ahead);
        // A picture that did not decode ahead loads again below, to be logged.
        if (picture) texture = loader_->makeTexture(std::move(picture));
    }
    Located found;
    if (!texture) {
        found = locate(name);
        scale = found.scale;
        if (!found.path.empty()) texture = loader_->load(found.path);
    }
    const std::string& path = found.path;
    if (texture) {
        texture->setScale(scale);
    } else {
        log(LogLevel::Warning, "image \"%s\" %s: showing a placeholder", name.c_str(),
            path.empty() ? "not found" : "could not be read");
        texture = loader_->placeholder();
        // The placeholder is cached under the missing name like a real picture, and this mark is
        // what keeps removeUnused() from dropping it.
        texture->setPlaceholder(true);
    }
    texture->setName(name);
    cache_[name] = texture;
    return texture.get();
}

// --- drawing helper -------------------------------------------------------------------

void drawQuad(Renderer& renderer, Texture* texture, const Size& size, const AffineTransform& m, const Color3B& color,
              float opacity, BlendMode blend) {
    if (opacity <= 0.f) return;
    // Adding a half rounds to the nearest step: 0.5 gives 128, and 1 gives 255.5, cut to 255.
    // Opacity is expected to be at most 1.
    const auto alpha = static_cast<uint8_t>(opacity * 255.f + 0.5f);
    const Color4B c{color.r, color.g, color.b, alpha};
    Vertex v[4];
    // The corner at y = 0 takes v = 1 and the one at full height v = 0, so the top row of the
    // picture lands at the high y edge.
    v[0] = {m.apply({0, 0}), {0, 1}, c};
    v[1] = {m.apply({size.width, 0}), {1, 1}, c};
    v[2] = {m.apply({size.width, size.height}), {1, 0}, c};
    v[3] = {m.apply({0, size.height}), {0, 0}, c};
    // Two triangles sharing the diagonal from corner 0 to corner 2.
    static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
    renderer.drawTriangles(texture, v, 4, kIndices, 6, blend);
}

// --- Sprite ---------------------------------------------------------------------------

Sprite* Sprite::create(const std::string& file) {
    Texture* texture = Engine::get().textureCache().addImage(file);
    Sprite* s = createWithTexture(texture);
    if (s) s->file_ = file;
    return s;
}

// The new sprite's first reference goes to the pool, so it must be retained, for instance by a
// parent, before the pool drains.
Sprite* Sprite::createWithTexture(Texture* texture) {
    auto* s = new (std::nothrow) Sprite();
    if (s && s->initWithTexture(texture)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

Sprite::~Sprite() {
    if (texture_) texture_->release();
}

bool Sprite::initWithTexture(Texture* texture) {
    anchor_ = Vec2(0.5f, 0.5f);
    setTexture(texture);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    setTexture(Engine::get().textureCache().addImage(file));
    file_ = file;
}

void Sprite::setTexture(Texture* texture) {
    // Retains the new texture before releasing the old one: when both are the same object, the
    // other order could free it in between.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    // Setting null drops the picture but leaves the file name and the content size as they were.
    if (texture_) {
        file_ = texture_->getName();
        setContentSize(texture_->getContentSize());
    }
}

void Sprite::draw(Renderer& renderer, const AffineTransform& m, float opacity) {
    if (texture_) drawQuad(renderer, texture_, contentSize_, m, color_, opacity);
}

// --- Label ------------------------------------------------------------------------------

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize) {
    auto* l = new (std::nothrow) Label();
    if (!l) return nullptr;
    l->anchor_ = Vec2(0.5f, 0.5f);
    l->text_ = text;
    l->style_.fontFile = fontFile;
    l->style_.fontSize = fontSize;
    // Renders at once, so the label has its content size before the caller lays it out.
    l->refresh();
    l->autorelease();
    return l;
}

Label::~Label() = default;

void Label::setString(const std::string& text) {
    // Rendering text is the costly step, so an unchanged string keeps its pictures and its render
    // count.
    if (text == text_) return;
    text_ = text;
    refresh();
}

void Label::enableOutline(const Color3B& color, int width) {
    if (style_.outlineColor == color && style_.outlineWidth == width) return;
    style_.outlineColor = color;
    style_.outlineWidth = width;
    refresh();
}

void Label::refresh() {
    pictures_ = Engine::get().textRenderer().renderParts(text_, style_);
    ++renders_;
    // When the renderer gives no fill, the label shrinks to a default size instead of keeping the
    // old text's box.
    setContentSize(pictures_.fill ? pictures_.fill->getContentSize() : Size());
}

void Label::draw(Renderer& renderer, const AffineTransform& m, float opacity) {
    if (!pictures_.fill || text_.empty()) return;
    // The outline goes first so that the fill covers it, and in white so that its own colour is
    // not tinted. Both use the fill's size, which keeps them aligned.
    if (pictures_.outline) drawQuad(renderer, pictures_.outline.get(), contentSize_, m, Color3B::WHITE, opacity);
    drawQuad(renderer, pictures_.fill.get(), contentSize_, m, color_, opacity);
}

}  // namespace engine
