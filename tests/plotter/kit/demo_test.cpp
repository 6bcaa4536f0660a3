// The kit demonstration through the recording back end, against lengths and heights worked out by
// hand, and as the files a person opens: PNG, SVG, PDF and HP-GL, read back with their own tools.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "../../support/scratch_dir.hpp"
#include "demo/kit_demo.hpp"
#include "input/channels.hpp"
#include "recording_rig.hpp"

namespace krt::kit {
namespace {

using testing::boxOf;
using testing::dashedLength;
using testing::Recorded;
using testing::RecordingTest;

// The strokes that follow each operation line of the log that starts with `call`.
std::vector<std::vector<Recorded>> strokesAfter(const std::string& log, const std::string& call) {
    std::vector<std::vector<Recorded>> out;
    std::string block;
    bool in = false;
    for (const std::string& l : testing::logLines(log)) {
        if (l.starts_with("stroke ")) {
            if (in) block += l + "\n";
            continue;
        }
        if (in) out.push_back(testing::strokesOf(block));
        in = l.starts_with(call);
        block.clear();
    }
    if (in) out.push_back(testing::strokesOf(block));
    return out;
}

// The strokes recorded between the first line starting with `from` and the next starting with `to`.
std::vector<Recorded> strokesBetween(const std::string& log, const std::string& from, const std::string& to) {
    const std::size_t a = log.find("\n" + from);
    const std::size_t b = log.find("\n" + to, a + 1);
    return testing::strokesOf(log.substr(a, b - a));
}

class DemoRecording : public RecordingTest {};

TEST_F(DemoRecording, FrameStylesMarkersAndTextsAsWorkedOutByHand) {
    PLOTS(0, 91, 91);
    demo::drawDemonstration();
    PLOT(0.0F, 0.0F, 999);

    // The frame: the 8 x 5 inch area around the origin at (1, 1), one closed polyline.
    const auto frame = strokesBetween(log_, "PLOT 1 1 -3", "DUPLX");
    ASSERT_EQ(frame.size(), 1U);
    EXPECT_NEAR(testing::lengthOf(frame[0]), 2 * (8.0 + 5.0), 1e-4);
    EXPECT_NEAR(frame[0].points.front().x, 1.0, 1e-6);
    EXPECT_NEAR(frame[0].points[2].y, 6.0, 1e-6);

    // Each style line: 3 inches in its pattern and colour.
    const auto lines = strokesAfter(log_, "PLOTD");
    ASSERT_EQ(lines.size(), 8U);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_NEAR(testing::totalLength(lines[i]), dashedLength(3.0, demo::kPattern[i][0], demo::kPattern[i][1]), 1e-4);
        for (const auto& s : lines[i]) EXPECT_EQ(s.colour, demo::kColour[i]);
    }

    // Texts of capitals and digits: exactly their height tall, at a pitch of 0.95 of their height.
    const auto texts = strokesAfter(log_, "SYMBOL");
    ASSERT_EQ(texts.size(), 1U + 8 * 3 + 4);
    for (int t = 0; t < 4; ++t) {
        const demo::Text& d = demo::kTexts[t];
        SCOPED_TRACE(d.text);
        const testing::Box b = boxOf(texts[texts.size() - 4 + t]);
        const double n = std::string(d.text).size();
        const double along = d.angle == 0.0F ? b.xhi - b.xlo : b.yhi - b.ylo;
        const double across = d.angle == 0.0F ? b.yhi - b.ylo : b.xhi - b.xlo;
        EXPECT_NEAR(across, demo::kTextHeight, 1e-5);
        EXPECT_GT(along, (n - 1) * 0.95 * demo::kTextHeight);
        EXPECT_LT(along, n * 0.95 * demo::kTextHeight);
        if (d.angle == 0.0F) {
            EXPECT_NEAR(b.ylo, 1.0 + d.y, 1e-5);  // on its baseline
        } else {
            EXPECT_NEAR(b.xhi, 1.0 + d.x, 1e-5);
        }
    }
    // The markers: centred on their rows, as wide as their size.
    for (int i = 0; i < 8; ++i) {
        const testing::Box b = boxOf(texts[2 + 3 * i]);
        EXPECT_NEAR(b.xhi - b.xlo, demo::kMarkerSize, 1e-5) << i;
        EXPECT_NEAR((b.ylo + b.yhi) / 2, 1.0 + demo::rowY(i), 0.01) << i;
    }
}

// Pixels that are not white in a PNG file, read with Cairo.
long inkOf(const std::string& png, int& width, int& height) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
    long ink = -1;
    width = height = 0;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        ink = 0;
        width = cairo_image_surface_get_width(s);
        height = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        for (int y = 0; y < height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            for (int x = 0; x < width; ++x) ink += (row[x] & 0xFFFFFFU) != 0xFFFFFFU ? 1 : 0;
        }
    }
    cairo_surface_destroy(s);
    return ink;
}

std::string commandOutput(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
        pclose(p);
    }
    return out;
}

TEST(DemoFiles, PngSvgPdfAndHpglOpenInTheirOwnTools) {
    kivo::testing::ScratchDir dir;
    std::string console;
    kivo::io::setConsoleSink([&](std::string_view b) { console += b; });
    resetKit();
    demo::writeDemonstrationFiles();
    resetKit();
    kivo::io::resetConsoleAndKeyboard();
    for (const char* f : {"PNG file: KITDEMO.png", "SVG file: KITDEMO.svg", "PDF file: KITDEMO.pdf",
                          "HP-GL file: KITDEMO.hgl"})
        EXPECT_NE(console.find(std::string("\r\n") + f), std::string::npos) << f;

    // The PNG: the letter-size landscape page at 100 pixels per inch, with lines on it.
    int w = 0, h = 0;
    const long ink = inkOf("KITDEMO.png", w, h);
    EXPECT_EQ(w, 1100);
    EXPECT_EQ(h, 850);
    EXPECT_GT(ink, 5000);  // the frame alone is 26 inches of line, some 2600 pixels

    EXPECT_NE(kivo::testing::fileText("KITDEMO.svg").find("<svg"), std::string::npos);

    // The PDF: a page per plot and no empty page after the last.
    const std::string info = commandOutput("pdfinfo KITDEMO.pdf 2>&1");
    EXPECT_TRUE(std::regex_search(info, std::regex("\nPages: +2\n"))) << info;

    // The HP-GL: plain HP-GL/1 that hp2xx renders; its picture has the frame's ink too.
    const std::string hgl = kivo::testing::fileText("KITDEMO.hgl");
    EXPECT_TRUE(hgl.starts_with("IN;SP1;PU1016,1016;PD9144,1016,9144,6096,1016,6096,1016,1016;")) << hgl.substr(0, 80);
    ASSERT_EQ(std::system("hp2xx -q -m png -f HGL.png KITDEMO.hgl >/dev/null 2>&1"), 0);
    EXPECT_GT(inkOf("HGL.png", w, h), 2000);
}

}  // namespace
}  // namespace krt::kit
