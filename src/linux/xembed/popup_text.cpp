#include "linux/xembed/popup_text.h"

#include <pango/pangocairo.h>

#include <memory>

namespace quillomere::linux_shell {

namespace {

// fontconfig's sans-serif: the face the desktop maps it to, with its
// fallbacks for scripts it lacks (IPAGothic for Japanese on Debian).
constexpr char kFont[] = "Sans 10";
// Xft's default, which Pango takes for points to pixels on X.
constexpr double kDpi = 96.0;

struct ObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
  void operator()(PangoFontDescription* description) const { pango_font_description_free(description); }
};

std::unique_ptr<PangoLayout, ObjectUnref> LayoutFor(cairo_t* cr, const std::string& text) {
  std::unique_ptr<PangoLayout, ObjectUnref> layout(pango_cairo_create_layout(cr));
  pango_cairo_context_set_resolution(pango_layout_get_context(layout.get()), kDpi);
  pango_layout_context_changed(layout.get());
  const std::unique_ptr<PangoFontDescription, FontDescriptionFree> font(pango_font_description_from_string(kFont));
  pango_layout_set_font_description(layout.get(), font.get());
  pango_layout_set_text(layout.get(), text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

TextSize MeasureText(const std::string& text) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  TextSize size;
  {
    const auto layout = LayoutFor(cr, text);
    pango_layout_get_pixel_size(layout.get(), &size.width, &size.height);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return size;
}

void DrawText(cairo_t* cr, const std::string& text, double x, double y, Rgb colour) {
  const auto layout = LayoutFor(cr, text);
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout.get());
}

}  // namespace quillomere::linux_shell
