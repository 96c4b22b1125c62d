/*
 * Measures a font at each point size by opening the file twice, once in SDL_ttf and once as a
 * FreeType face that HarfBuzz shapes with. Single characters are measured first; then every
 * ordered pair of the measured ones is shaped, and the change against the single advance becomes
 * the kerning. A font that fails to open or joins a pair ends the whole measurement, with no
 * partial table.
 */
#include "font_metrics/sdl_font_metrics.h"

#include <SDL2/SDL_ttf.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <memory>

#include "ro/stderr_line.h"

namespace font_metrics {

namespace {

// Must outlive the faces opened from it, because FT_Done_FreeType also destroys those still open
// and closing one afterwards would free it twice. Hence it is the first local in
// measureFontMetrics.
struct FtLibrary {
  FT_Library library = nullptr;
  FtLibrary() { FT_Init_FreeType(&library); }
  ~FtLibrary() { FT_Done_FreeType(library); }
};
struct FaceCloser {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct HbFontCloser {
  void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct HbBufferCloser {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};
struct TtfCloser {
  void operator()(TTF_Font* font) const { TTF_CloseFont(font); }
};

// x advances in 1/64 pixel of the shaped text, one per glyph.
std::u32string::size_type shapedAdvances(hb_font_t* font, std::u32string_view text, int* out) {
  std::unique_ptr<hb_buffer_t, HbBufferCloser> buffer(hb_buffer_create());
  hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const std::uint32_t*>(text.data()),
                      static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
  hb_buffer_guess_segment_properties(buffer.get());
  // No feature list means HarfBuzz's defaults, with kerning and ligatures on.
  hb_shape(font, buffer.get(), nullptr, 0);
  unsigned count = 0;
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  // Shaping may yield more or fewer glyphs than characters. The copy stops at the room in out,
  // while the return value is the real count, which callers compare with the text length.
  for (unsigned i = 0; i < count && i < text.size(); ++i) out[i] = positions[i].x_advance;
  return count;
}

}  // namespace

std::optional<ro::text::FontMetrics> measureFontMetrics(const std::filesystem::path& fontFile,
                                                        std::span<const int> pointSizes,
                                                        std::u32string_view characters) {
  FtLibrary ft;
  ro::text::FontMetrics metrics;
  for (const int points : pointSizes) {
    std::unique_ptr<TTF_Font, TtfCloser> ttf(TTF_OpenFont(fontFile.c_str(), points));
    FT_Face rawFace = nullptr;
    if (!ttf || FT_New_Face(ft.library, fontFile.c_str(), 0, &rawFace) != 0) {
      ro::writeStderrLine("cannot open font " + fontFile.string());
      return std::nullopt;
    }
    std::unique_ptr<FT_FaceRec_, FaceCloser> face(rawFace);
    // As SDL_ttf sets its face up: the size at 72 dpi, shaped with its normal hinting.
    FT_Set_Char_Size(face.get(), 0, points * 64, 0, 0);
    // Comes after the size is set, since HarfBuzz takes its scale from the face at this point. It
    // does not own the face, so the shaper is declared later and destroyed first.
    std::unique_ptr<hb_font_t, HbFontCloser> shaper(hb_ft_font_create(face.get(), nullptr));
    // Without this hb-ft loads glyphs unhinted and the advances would differ.
    hb_ft_font_set_load_flags(shaper.get(), FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL);

    ro::text::SizeMetrics& size = metrics.sizes[points];
    size.height = TTF_FontHeight(ttf.get());
    size.ascent = TTF_FontAscent(ttf.get());
    for (const char32_t c : characters) {
      int minX = 0, maxX = 0, minY = 0, maxY = 0, advance = 0;
      if (TTF_GlyphMetrics32(ttf.get(), static_cast<Uint32>(c), &minX, &maxX, &minY, &maxY,
                             &advance) != 0) {
        // A character left out here is also left out of the pairs below.
        continue;
      }
      int shaped[1] = {};
      if (shapedAdvances(shaper.get(), std::u32string_view(&c, 1), shaped) != 1) continue;
      // The advance stays in 1/64 pixel, while the box is in whole pixels: minY -2 and maxY 11
      // give top 11 and height 13.
      size.glyphs[c] = {shaped[0], minX, maxX - minX, maxY, maxY - minY};
    }
    for (const auto& [first, a] : size.glyphs) {
      // Both orders are shaped, because AV and VA can kern differently.
      for (const auto& [second, b] : size.glyphs) {
        const char32_t pair[2] = {first, second};
        int shaped[2] = {};
        if (shapedAdvances(shaper.get(), std::u32string_view(pair, 2), shaped) != 2) {
          ro::writeStderrLine("the font joins characters " + std::to_string(first) + " and " +
                              std::to_string(second) + " into one glyph");
          return std::nullopt;
        }
        // A pair's kerning shows as the first glyph's advance changed.
        if (shaped[0] != a.advance) size.kerning[{first, second}] = shaped[0] - a.advance;
      }
    }
  }
  return metrics;
}

}  // namespace font_metrics
