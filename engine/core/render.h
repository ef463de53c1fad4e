// Drawing interfaces of the engine and the drawable nodes built on them.
//
// The core knows textures only by their pixel size; a backend (SDL renderer,
// or the null backend of pure unit tests) loads and draws them. Every node
// is drawn as triangles under its full affine transform, its colour and
// opacity baked into the vertex colours.
#pragma once

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/core/platform.h"
#include "engine/core/ref.h"
#include "engine/core/types.h"

namespace engine {

class Texture : public Ref {
public:
    virtual int getPixelsWide() const = 0;
    virtual int getPixelsHigh() const = 0;
    // In design units: a picture of the 2x set has twice the texels of its
    // 1x twin and the same content size, so layouts and hit boxes never
    // depend on the set a screen draws with.
    Size getContentSize() const {
        return Size(float(getPixelsWide()) / float(scale_), float(getPixelsHigh()) / float(scale_));
    }
    // Texels per design unit along each axis (1 for the 1x set and for text).
    int getScale() const { return scale_; }
    void setScale(int scale) { scale_ = scale > 0 ? scale : 1; }
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }
    bool isPlaceholder() const { return placeholder_; }
    void setPlaceholder(bool p) { placeholder_ = p; }

private:
    std::string name_;
    bool placeholder_ = false;
    int scale_ = 1;
};

// A texture with a size and no pixels (null backend, tests).
class SizedTexture : public Texture {
public:
    SizedTexture(int w, int h) : w_(w), h_(h) {}
    int getPixelsWide() const override { return w_; }
    int getPixelsHigh() const override { return h_; }

private:
    int w_, h_;
};

struct Vertex {
    Vec2 position;  // world (design) coordinates
    Vec2 uv;        // texture coordinates, 0..1
    Color4B color;
};

enum class BlendMode { Alpha, Additive };

// What a frame is drawn onto, from the engine's view and scene manager: the
// design area stretched onto the whole frame (empty: the frame's own size)
// and the colour where nothing is drawn.
struct FrameSetup {
    Size designSize;
    Color3B clearColor = Color3B::BLACK;
};

// A frame's pixels read back: 4 bytes a pixel (R, G, B, A), rows from the top.
struct FramePicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void beginFrame(const FrameSetup& /*frame*/) {}
    // `texture` may be null: untextured triangles.
    virtual void drawTriangles(Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                               int indexCount, BlendMode blend) = 0;
    virtual void endFrame() {}

    // A picture of the frame (a screenshot, a read-back), in two halves
    // around what the engine draws for it (Engine::renderPicture):
    // beginPicture readies a picture of width x height pixels (either 0 or
    // less: the frame's own size) and says how it is filled, endPicture
    // reads it back.
    enum class PictureFill {
        None,       // no picture to be had (nothing drawn yet, no pixels, mid-frame)
        KeptFrame,  // the renderer keeps the last frame: it is read as it is
        NextFrame,  // the engine draws the scene once more, into the picture
    };
    virtual PictureFill beginPicture(int /*width*/, int /*height*/) { return PictureFill::None; }
    virtual bool endPicture(FramePicture* /*out*/) { return false; }
};

// Draws nothing; counts what it is given (tests, benchmarks).
class NullRenderer : public Renderer {
public:
    void drawTriangles(Texture*, const Vertex*, int, const int*, int indexCount, BlendMode) override {
        ++drawCalls;
        triangles += indexCount / 3;
    }
    long drawCalls = 0;
    long triangles = 0;
};

// A picture decoded away from the main thread, not yet a texture: plain
// pixels in the loader's own layout, with whatever the loader worked out
// about them there, so that its makeTexture() only has to wrap them. Only
// the loader that made one knows what it holds.
struct DecodedPicture {
    virtual ~DecodedPicture() = default;
};

// Loads image files into textures. Returns null when the file cannot be read
// or decoded.
class TextureLoader {
public:
    virtual ~TextureLoader() = default;
    virtual RefPtr<Texture> load(const std::string& path) = 0;
    // A visible stand-in for a picture that could not be loaded.
    virtual RefPtr<Texture> placeholder() = 0;
    // True when decodeAhead() may run on other threads, several at once
    // (the pictures need no graphics context).
    virtual bool canLoadAhead() const { return false; }
    // Decodes the picture on any thread, without a word to the log. It
    // makes no texture: textures and their reference counts belong to the
    // main thread.
    // Null: it could not be decoded.
    virtual std::unique_ptr<DecodedPicture> decodeAhead(const std::string& /*path*/) { return nullptr; }
    // The texture of a picture decodeAhead() gave, made on the main thread;
    // null when it cannot be made.
    virtual RefPtr<Texture> makeTexture(std::unique_ptr<DecodedPicture> /*picture*/) { return {}; }
};

// Reads the size from a PNG header; the backend of headless unit tests.
class HeaderOnlyTextureLoader : public TextureLoader {
public:
    RefPtr<Texture> load(const std::string& path) override;
    RefPtr<Texture> placeholder() override;
};

constexpr int kPlaceholderSize = 64;
// The placeholder's kPlaceholderSize x kPlaceholderSize R G B A pixels:
// magenta and white squares, impossible to take for a real picture (opaque,
// so premultiplied as they are).
std::vector<uint8_t> placeholderPixels();

// The picture sets there are: "NAME" is the 1x picture, drawn for the design
// size; "2x/NAME" (beside it, in the same folder) the same picture at twice
// the texels.
constexpr int kPictureScales[] = {1, 2};

// The set a frame of `framePixels` device pixels wants when it shows `design`
// stretched over it: the smallest set whose texels are at least as fine as
// the frame's pixels along the finer axis, within a quarter (a 1280 x 800
// window, 1.25 pixels a unit, keeps the 1x set; 1.3 and up take 2x).
int pictureScaleFor(const Size& framePixels, const Size& design);

// Loads each picture once, by asset name. Each picture comes from the set
// the running view wants at the moment it is first asked for (pictureScale())
// and, where that set lacks it, from the nearest set that has it: a page that
// fetched only one set finds its pictures whatever its canvas became.
class TextureCache {
public:
    TextureCache() = default;
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    void setLoader(std::unique_ptr<TextureLoader> loader);
    TextureLoader* getLoader() const { return loader_.get(); }
    // Never null: a missing or unreadable picture gives the placeholder and
    // one log line per file.
    Texture* addImage(const std::string& name);
    // Starts decoding these pictures on the platform's worker threads when
    // the loader can and the platform has threads (a screen's pictures,
    // before the screen asks for them one by one); addImage() then waits
    // only for the one it needs. Pictures cached or already on their way
    // are skipped; the others load as usual.
    void prefetch(const std::vector<std::string>& names);
    // The platform whose threads decode ahead; null: none (no decoding ahead).
    void setWorkers(Platform* platform) { workers_ = platform; }
    void removeAll();
    // Lets go of the pictures nothing else holds (those of a screen that has
    // gone), placeholders excepted: a missing file is not looked for and
    // logged again.
    void removeUnused();
    size_t size() const { return cache_.size(); }
    // The set pictures load from now: pictureScaleFor() of the running
    // view's frame (times the pixel density) and design size (1 without a
    // view).
    int pictureScale() const;
    // Device pixels a unit of the view's frame size covers: 1 where the
    // frame is counted in device pixels already, more where the desktop
    // scales the window and the platform draws at the device's pixels.
    void setPixelDensity(float density) { density_ = density > 0.f ? density : 1.f; }

private:
    struct Located {
        std::string path;  // empty: in no set
        int scale = 1;
    };
    Located locate(const std::string& name) const;
    void finishPrefetch();

    std::unique_ptr<TextureLoader> loader_;
    std::map<std::string, RefPtr<Texture>> cache_;
    struct Pending {
        std::future<std::unique_ptr<DecodedPicture>> picture;
        int scale = 1;
    };
    std::map<std::string, Pending> pending_;
    float density_ = 1.f;
    mutable int loggedScale_ = 0;
    Platform* workers_ = nullptr;
};

struct TextStyle {
    std::string fontFile;  // asset name, e.g. "BRLNSDB.ttf"
    float fontSize = 12.f;
    int outlineWidth = 0;
    Color3B outlineColor = Color3B::BLACK;
};

// A label's pictures: the fill, which the node's colour tints, and, when the
// outline is apart, the outline of the same size, drawn untinted beneath it.
struct TextPictures {
    RefPtr<Texture> fill;
    RefPtr<Texture> outline;
};

// How many rows a text picture leaves empty both above and below its glyphs,
// the same number from each side, so that cutting them keeps the text where
// it was drawn. A label's box is its picture's, and the line's full height
// (room for accents and the line gap, a quarter of a number's height) would
// make the boxes of big numbers reach their neighbours' although the digits
// are far apart. 4 bytes a pixel, the alpha in the fourth; 0 when nothing is
// drawn.
int emptyRowsAroundText(const uint8_t* pixels, int width, int height, size_t pitch);

// Turns text into a texture: the fill white (so that the node's colour tints
// it), the outline in its own colour behind the fill; renderers cut the rows
// emptyRowsAroundText finds from single-line text.
class TextRenderer {
public:
    virtual ~TextRenderer() = default;
    virtual RefPtr<Texture> render(const std::string& text, const TextStyle& style) = 0;
    // What a label draws. Tinting the one texture of render() keeps only a
    // black outline black; a renderer that can, hands other outlines apart.
    virtual TextPictures renderParts(const std::string& text, const TextStyle& style) {
        return {render(text, style), RefPtr<Texture>()};
    }
    // Lets go of the fonts opened so far (a screen has gone); the next text
    // opens what it needs again.
    virtual void releaseFonts() {}
};

// Estimates sizes without a font (pure unit tests).
class NullTextRenderer : public TextRenderer {
public:
    RefPtr<Texture> render(const std::string& text, const TextStyle& style) override;
};

class Sprite : public Node {
public:
    static Sprite* create(const std::string& file);
    static Sprite* createWithTexture(Texture* texture);
    ~Sprite() override;
    bool initWithTexture(Texture* texture);
    const char* kind() const override { return "sprite"; }

    // Replaces the picture (through the texture cache); the content size
    // follows the new picture.
    void setTexture(const std::string& file);
    void setTexture(Texture* texture);
    Texture* getTexture() const { return texture_; }
    // The asset name the picture came from.
    const std::string& getFileName() const { return file_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) override;

private:
    Texture* texture_ = nullptr;  // retained
    std::string file_;
};

class Label : public Node {
public:
    static Label* createWithTTF(const std::string& text, const std::string& fontFile, float fontSize);
    ~Label() override;
    const char* kind() const override { return "label"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    const std::string& getFontFile() const { return style_.fontFile; }
    float getFontSize() const { return style_.fontSize; }
    void enableOutline(const Color3B& color, int width);
    int getOutlineWidth() const { return style_.outlineWidth; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, float opacity) override;
    // How many times the text was turned into a texture (colour changes are
    // free and do not count).
    int getRenderCount() const { return renders_; }

private:
    void refresh();

    std::string text_;
    TextStyle style_;
    TextPictures pictures_;
    int renders_ = 0;
};

// Shared helper: a textured quad of `size` under `nodeToWorld`.
void drawQuad(Renderer& renderer, Texture* texture, const Size& size, const AffineTransform& nodeToWorld,
              const Color3B& color, float opacity, BlendMode blend = BlendMode::Alpha);

}  // namespace engine
