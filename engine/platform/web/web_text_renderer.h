// Labels for the browser page (web_text_renderer.cpp says how).
#pragma once

#include <memory>

#include "engine/core/text_metrics.h"
#include "engine/platform/web/web_renderer.h"

namespace engine {

class WebTextRenderer : public TextRenderer {
public:
    explicit WebTextRenderer(std::shared_ptr<WebGlContext> context) : context_(std::move(context)) {}
    RefPtr<Texture> render(const std::string& text, const TextStyle& style) override;
    TextPictures renderParts(const std::string& text, const TextStyle& style) override;

private:
    // Serves both public calls; `outlineApart` has an effect only when the outline is wider than
    // 0.
    TextPictures draw(const std::string& text, const TextStyle& style, bool outlineApart);

    std::shared_ptr<WebGlContext> context_;
    // Asked first for the label's box; where it has none, draw passes four zeros and the page
    // measures.
    FontMetricsTable metrics_;
};

}  // namespace engine
