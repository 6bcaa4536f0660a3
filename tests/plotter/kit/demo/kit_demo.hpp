// The kit demonstration: one plot showing a frame, the eight line styles, the eight markers, and
// simplex and duplex text at 0 and 90 degrees, drawn through the kit's operations only.
//
// The tests check it through the recording back end; krt_kit_demo writes it as PNG, SVG, PDF and
// HP-GL files for a person to look at.
#pragma once

#include <cstdint>
#include <string>

#include "plotter/kit/kit.hpp"
#include "plotter/kit/layer.hpp"

namespace krt::kit::demo {

// The plotting program's eight curve styles: dash and gap (inches) and colour, and its markers.
inline constexpr float kPattern[8][2] = {{10.0F, 0.0F}, {0.2F, 0.2F}, {0.01F, 0.1F}, {0.25F, 0.1F},
                                         {0.08F, 0.2F}, {0.3F, 0.1F}, {0.1F, 0.3F},  {0.4F, 0.3F}};
inline constexpr int kColour[8] = {0, 10, 11, 12, 9, 5, 6, 7};
inline constexpr int kMarker[8] = {1, 2, 0, 5, 7, 4, 3, 9};

// Positions in inches from the plot origin, which lies at (1, 1) on the page.
inline constexpr float kAreaWidth = 8.0F;
inline constexpr float kAreaHeight = 5.0F;
inline constexpr float kStyleX = 0.4F;       // style lines start here
inline constexpr float kStyleLength = 3.0F;  // and are this long
inline constexpr float kMarkerX = 5.0F;
inline constexpr float kLabelHeight = 0.12F;
inline constexpr float kMarkerSize = 0.15F;
inline constexpr float kTitleHeight = 0.25F;
inline constexpr float kTextHeight = 0.2F;
inline float rowY(int i) { return 4.5F - 0.55F * static_cast<float>(i); }

struct Text {
    float x, y, angle;
    bool duplex;
    const char* text;
};
// Texts of capitals, digits and blanks only, so each stands exactly its height.
inline constexpr Text kTexts[4] = {{0.4F, -0.45F, 0.0F, false, "SIMPLEX AT 0 DEGREES 0123456789"},
                                   {0.4F, -0.8F, 0.0F, true, "DUPLEX AT 0 DEGREES 0123456789"},
                                   {7.0F, 0.3F, 90.0F, false, "SIMPLEX AT 90"},
                                   {7.6F, 0.3F, 90.0F, true, "DUPLEX AT 90"}};
inline constexpr const char* kTitle = "KIT DEMONSTRATION";

inline void say(float x, float y, float height, const std::string& text, float angle) {
    SYMBOL(x, y, height, text, angle, static_cast<std::int32_t>(text.size()));
}

// Draws the demonstration on the open device as the plotting program starts a plot.
inline void drawDemonstration() {
    std::int32_t err = 0;
    COLOR(0, err);
    NEWPEN(1);
    PLOT(1.0F, 1.0F, -3);
    PLOT(0.0F, 0.0F, 3);
    PLOT(kAreaWidth, 0.0F, 2);
    PLOT(kAreaWidth, kAreaHeight, 2);
    PLOT(0.0F, kAreaHeight, 2);
    PLOT(0.0F, 0.0F, 2);
    DUPLX();
    say(1.0F, kAreaHeight + 0.4F, kTitleHeight, kTitle, 0.0F);
    SIMPLX();
    for (int i = 0; i < 8; ++i) {
        const float y = rowY(i);
        COLOR(kColour[i], err);
        STDASH(kPattern[i][0], kPattern[i][1]);
        PLOT(kStyleX, y, 3);
        PLOTD(kStyleX + kStyleLength, y, 2);
        say(kStyleX + kStyleLength + 0.2F, y - 0.06F, kLabelHeight, "STYLE " + std::to_string(i + 1), 0.0F);
        SYMBOL(kMarkerX, y, kMarkerSize, std::string(1, static_cast<char>(kMarker[i])), 0.0F, -1);
        say(kMarkerX + 0.3F, y - 0.06F, kLabelHeight, "MARKER " + std::to_string(kMarker[i]), 0.0F);
    }
    COLOR(0, err);
    for (const Text& t : kTexts) {
        if (t.duplex) {
            DUPLX();
        } else {
            SIMPLX();
        }
        say(t.x, t.y, kTextHeight, t.text, t.angle);
    }
    SIMPLX();
}

// Writes the demonstration as KITDEMO.png and KITDEMO.svg, KITDEMO.pdf (two pages, as a printer
// gets two plots) and KITDEMO.hgl (as the pen plotter gets it) in the current directory.
inline void writeDemonstrationFiles() {
    setRunName("KITDEMO");
    setPlotName("KITDEMO");
    try {
        routeTo(makePngFiles());
        PLOTS(0, 91, 91);
        drawDemonstration();
        PLOT(0.0F, 0.0F, 999);
        routeTo(makeSvgFiles());
        PLOTS(0, 91, 91);
        drawDemonstration();
        PLOT(0.0F, 0.0F, 999);
        finish();
        routeTo(nullptr);
        PLOTS(0, 0, 40);
        drawDemonstration();
        PLOT(0.0F, 0.0F, -999);
        drawDemonstration();
        PLOT(0.0F, 0.0F, 999);
        PLOTS(0, 9600, 30);
        drawDemonstration();
        PLOT(0.0F, 0.0F, 999);
    } catch (...) {
        finishQuietly();
        throw;
    }
    finish();
}

}  // namespace krt::kit::demo
