// The Cairo file back ends: PNG and SVG files per plot, a PDF with a page per plot.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <string>

#include "plotter/kit/layer.hpp"
#include "plotter/kit/paint.hpp"

namespace krt::kit {
namespace {

// One file per plot: PNG pixels or SVG, named after the plot.
class PerPlotFiles : public Backend {
public:
    explicit PerPlotFiles(bool svg) : svg_(svg) {}
    // An open PNG plot is discarded here, because its pixels reach the disk only in endPlot();
    // finish() has to run first to keep it.
    ~PerPlotFiles() override { drop(); }
    void stroke(const Stroke& s) override {
        if (cr_ == nullptr) open();
        paintStroke(cr_, s, svg_ ? kPointsPerInch : kPixelsPerInch);
    }
    // A file holds one page, so a page end closes it and the next stroke opens another under
    // whatever plotName() then returns.
    void endPage() override { endPlot(); }
    void endPlot() override {
        if (cr_ == nullptr) return;
        const std::string name = name_;
        const std::string path = pathOf(name);
        cairo_status_t st = CAIRO_STATUS_SUCCESS;
        // The surface holds its own reference and outlives the context. Clearing cr_ keeps drop()
        // from destroying the context a second time.
        cairo_destroy(cr_);
        cr_ = nullptr;
        if (svg_) {
            // Finishing writes out the rest of the SVG, so its status counts only after this call
            // and must be read before drop() releases the surface.
            cairo_surface_finish(surface_);
            st = cairo_surface_status(surface_);
        } else {
            st = cairo_surface_write_to_png(surface_, path.c_str());
        }
        // Released before the report because fileFailure() does not return; the object is then
        // ready for a new plot even after a failure.
        drop();
        if (st != CAIRO_STATUS_SUCCESS) fileFailure("cannot write the plot file", name);
        announce(svg_ ? "SVG" : "PNG", name);
    }
    void finish() override { endPlot(); }

private:
    void open() {
        // The name is fixed at the first stroke, so a later setPlotName() affects the next file,
        // not this one.
        name_ = plotName() + (svg_ ? ".svg" : ".png");
        if (svg_) {
            surface_ = cairo_svg_surface_create(pathOf(name_).c_str(), kPageWidth * kPointsPerInch,
                                                kPageHeight * kPointsPerInch);
        } else {
            surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixels(kPageWidth), pixels(kPageHeight));
        }
        cr_ = cairo_create(surface_);
        // Cairo returns an error object rather than null, and a context made on a failed surface
        // takes over its error, so this one check covers both calls.
        if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
            drop();
            fileFailure("cannot create the plot file", name_);
        }
        // A new RGB24 image is all zero, which is black, hence the white ground before any stroke.
        whitePage(cr_);
    }
    void drop() {
        if (cr_ != nullptr) cairo_destroy(cr_);
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        cr_ = nullptr;
        surface_ = nullptr;
    }
    bool svg_;
    std::string name_;
    cairo_surface_t* surface_ = nullptr;
    // Non-null exactly while a plot is open; stroke() and endPlot() test it.
    cairo_t* cr_ = nullptr;
};

// The run's PDF: created at the first stroke, a page per plot, completed at the end of the run.
class PdfFile : public Backend {
public:
    explicit PdfFile(std::string name) : name_(std::move(name)) {}
    ~PdfFile() override { drop(); }
    void stroke(const Stroke& s) override {
        if (cr_ == nullptr) {
            surface_ = cairo_pdf_surface_create(pathOf(name_).c_str(), kPageWidth * kPointsPerInch,
                                                kPageHeight * kPointsPerInch);
            cr_ = cairo_create(surface_);
            if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
                drop();
                fileFailure("cannot create the plot file", name_);
            }
            announce("PDF", name_);
        }
        paintStroke(cr_, s, kPointsPerInch);
        pageUsed_ = true;
    }
    void endPage() override {
        // Only a page with something on it is shown, so the file never ends with an empty page.
        if (!pageUsed_) return;
        // pageUsed_ is set only after a stroke, so cr_ exists here. With one plot ended by pen
        // 999, endPlot() shows the page and the endPage() in finish() does nothing: one page, not
        // two.
        cairo_show_page(cr_);
        pageUsed_ = false;
    }
    void endPlot() override { endPage(); }
    void finish() override {
        if (cr_ == nullptr) return;
        endPage();
        // The last page must be shown before this, since a finished surface accepts no more
        // drawing.
        cairo_surface_finish(surface_);
        const cairo_status_t st = cairo_surface_status(surface_);
        drop();
        if (st != CAIRO_STATUS_SUCCESS) fileFailure("cannot complete the plot file", name_);
    }

private:
    void drop() {
        if (cr_ != nullptr) cairo_destroy(cr_);
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        cr_ = nullptr;
        surface_ = nullptr;
    }
    std::string name_;
    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    bool pageUsed_ = false;
};

}  // namespace

std::unique_ptr<Backend> makePngFiles() { return std::make_unique<PerPlotFiles>(false); }
std::unique_ptr<Backend> makeSvgFiles() { return std::make_unique<PerPlotFiles>(true); }
// Creates no file yet: a run without strokes leaves no PDF.
std::unique_ptr<Backend> makePdfFile(std::string fileName) { return std::make_unique<PdfFile>(std::move(fileName)); }

}  // namespace krt::kit
