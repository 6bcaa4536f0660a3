// The end of the run completes whatever output is open; plots in which nothing was drawn write nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../../support/scratch_dir.hpp"
#include "input/channels.hpp"
#include "plotter/kit/kit.hpp"
#include "plotter/kit/layer.hpp"

namespace krt::kit {
namespace {

// Drives the kit through its real back ends and checks the files they leave behind. Each test
// opens a device with PLOTS, draws or only moves the pen, and calls finish() before looking at any
// file. The PDF and HP-GL files take the run name, the PNG the plot name, both set in SetUp.
class KitFinish : public ::testing::Test {
protected:
    void SetUp() override {
        kivo::io::setConsoleSink([this](std::string_view b) { console_ += b; });
        // With a display set, the screen plot would open a window and wait for a key instead of
        // writing a PNG.
        unsetenv("DISPLAY");
        resetKit();
        setRunName("RUN");
        setPlotName("RUN.S1");
    }
    void TearDown() override {
        resetKit();
        // The sink holds this fixture's address, so it must go before console_ is destroyed.
        kivo::io::resetConsoleAndKeyboard();
    }
    static void drawSomething() {
        PLOT(1.0F, 1.0F, 3);
        PLOT(2.0F, 2.0F, 2);
        SYMBOL(1.0F, 3.0F, 0.2F, "CUT SHORT", 0.0F, 9);
    }
    static std::string pdfPages(const std::string& file) {
        std::string out;
        // If pdfinfo is missing or fails, the result stays empty and the page check fails.
        if (FILE* p = popen(("pdfinfo " + file + " 2>/dev/null").c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p) != nullptr)
                if (std::string(buf).starts_with("Pages:")) out = buf;
            pclose(p);
        }
        return out;
    }
    kivo::testing::ScratchDir dir_;
    std::string console_;
};

TEST_F(KitFinish, AnEndInTheMiddleOfAPlotLeavesCompleteFiles) {
    PLOTS(0, 0, 40);
    drawSomething();
    PLOTS(0, 9600, 30);  // ends the printer's plot, opens the plotter
    drawSomething();
    finish();  // no pen 999: the run ended in the middle of the plot
    // The leading space makes this exactly one page: "11" would not match.
    EXPECT_NE(pdfPages("RUN.pdf").find(" 1\n"), std::string::npos);
    const std::string hgl = kivo::testing::fileText("RUN.hgl");
    EXPECT_TRUE(hgl.starts_with("IN;"));
    EXPECT_TRUE(hgl.ends_with("PU;SP0;\n"));

    PLOTS(0, 91, 91);
    drawSomething();
    finish();
    EXPECT_TRUE(std::filesystem::exists("RUN.S1.png"));
}

TEST_F(KitFinish, APlotWithNothingDrawnWritesNothing) {
    // Printer, plotter and screen, in the order of the three files checked below.
    for (const int port : {0, 9600, 91}) {
        PLOTS(0, port, 30);
        PLOT(1.0F, 1.0F, -3);  // moves draw nothing
        PLOT(0.0F, 0.0F, 999);
    }
    finish();
    EXPECT_FALSE(std::filesystem::exists("RUN.pdf"));
    EXPECT_FALSE(std::filesystem::exists("RUN.hgl"));
    EXPECT_FALSE(std::filesystem::exists("RUN.S1.png"));
    EXPECT_EQ(console_, "");
}

}  // namespace
}  // namespace krt::kit
