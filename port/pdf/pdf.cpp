// The PDF module: printed documents written through Cairo's PDF surface, one page
// per printed page, each the page's pixels drawn without smoothing.
#include <cairo-pdf.h>
#include <cairo.h>

#include <xeport/export.h>

#include <xeportui/layermodules.h>

struct XePdfWriter {
    cairo_surface_t* surface;
};

namespace {

XePdfWriter* Open(const char* path, double widthPt, double heightPt) {
    cairo_surface_t* s = cairo_pdf_surface_create(path, widthPt, heightPt);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return nullptr;
    }
    return new XePdfWriter{s};
}

bool Page(XePdfWriter* w, const uint32_t* pixels, int width, int height, int stride, double scale) {
    // Cairo's RGB24 is the layer's own pixel: 0x00RRGGBB in a 32-bit word.
    cairo_surface_t* img = cairo_image_surface_create_for_data(
        (unsigned char*)pixels, CAIRO_FORMAT_RGB24, width, height, stride * 4);
    bool ok = cairo_surface_status(img) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_t* cr = cairo_create(w->surface);
        cairo_scale(cr, scale, scale);
        cairo_set_source_surface(cr, img, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
        cairo_paint(cr);
        cairo_show_page(cr);
        ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
    }
    cairo_surface_destroy(img);
    return ok;
}

bool Close(XePdfWriter* w) {
    cairo_surface_finish(w->surface);
    const bool ok = cairo_surface_status(w->surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(w->surface);
    delete w;
    return ok;
}

} // namespace

extern "C" XE_VISIBLE const XePdfModule* XePdfEntry() {
    static const XePdfModule table{&Open, &Page, &Close};
    return &table;
}
