// Spectral distributions: the file and inline forms, the response correction, the interval form,
// the failures and what a failed read leaves.
#include <string>
#include <vector>

#include "input/inbuf.hpp"
#include "phot_rig.hpp"

namespace kivo::testing {
namespace {

// Runs the spectrum reader on small files and on inline run input, then checks the stored
// spectrum, the listing and the error code. Points go in as pairs of wavelength and intensity and
// are kept as straight lines: between WLS(k) and WLS(k+1) the intensity is S1(k) + S2(k) * WL. The
// tests see the result in the shared program state through sd() and nswl(), and some read twice in
// a row, because a failed read must leave the earlier spectrum in place.
class Spectra : public PhotolysisTest {
protected:
    static const SpectralDistribution& sd() { return spectrum(); }
    static int nswl() { return state().run.NSWL; }
};

TEST_F(Spectra, AFileGivesThePointsInIntervalForm) {
    // The slope is (3 - 1) / 0.10 = 20 and the intercept 1 - 20 * 0.30 = -5. The point at 0.50
    // stands after #END and must not count.
    spectrumFile("TWO", {"0.30 1", "0.40,3", "#END", "0.50 9"});
    ASSERT_EQ(readSpectrum("TWO"), 0);
    ASSERT_EQ(nswl(), 2);
    EXPECT_NEAR(sd().S2(1), 20.0, 1.0E-4);
    EXPECT_NEAR(sd().S1(1), -5.0, 1.0E-5);
    EXPECT_EQ(sd().WLS(2), 0.40F);
    EXPECT_EQ(sd().S1(2), 3.0F) << "the last point keeps its intensity";
    const Lines l = listing();
    EXPECT_TRUE(hasBlock(l, {"", " SPECTRAL DISTRIBUTION FILE = TWO         ", "", "     LABEL = LABEL OF TWO" + std::string(68, ' ')}));
    EXPECT_TRUE(hasLine(l, "      (WL,SDIST) =  (0.300  1.000E+00)  (0.400  3.000E+00)"));
}

TEST_F(Spectra, WhatEndsTheDataAndWhatIsSkipped) {
    // An equals sign and a tab separate the two numbers as a blank does. The 9.0 starts in column
    // 33, just past what is read, and the point at 0.50 would raise the count if the indented line
    // were merely skipped.
    spectrumFile("ENDS", {"! a comment", "0.30 1.0", "0.35=2.0", "0.36\t2.5", "0.40 1.0                        9.0",
                          "        0.45 5.0", "0.50 5.0"});
    ASSERT_EQ(readSpectrum("ENDS"), 0);
    ASSERT_EQ(nswl(), 4) << "a line indented by 8 blanks ends the data";
    EXPECT_EQ(sd().S1(4), 1.0F) << "only the first 32 columns are read";
    spectrumFile("LATE", {"0.30                            1.0", "0.40 1.0"});
    ASSERT_EQ(readSpectrum("LATE"), 0);
    EXPECT_NEAR(sd().S2(1), 10.0, 1.0E-5) << "an intensity after column 32 reads as 0";
    // The two points at 0.35 leave an interval of zero width, for which no slope can be formed;
    // both its coefficients must be 0 so that the step from 1 to 4 stays finite.
    spectrumFile("STEP", {"0.30 1.0", "0.35 1.0", "0.35 4.0", "0.40 4.0"});
    ASSERT_EQ(readSpectrum("STEP"), 0);
    EXPECT_EQ(sd().S1(2), 0.0F);
    EXPECT_EQ(sd().S2(2), 0.0F) << "the step is an interval that adds nothing";
    EXPECT_NEAR(sd().S1(3), 4.0, 1.0E-6);
}

TEST_F(Spectra, TwelveHundredPointsAndNoMore) {
    std::vector<std::string> lines;
    for (int k = 0; k < MAXSWL; ++k) lines.push_back(std::to_string(0.25 + 0.0005 * k) + " 1.0");
    spectrumFile("FULL", lines);
    ASSERT_EQ(readSpectrum("FULL"), 0);
    EXPECT_EQ(nswl(), MAXSWL);
    // 0.9 still lies above the last wavelength of the full set, so the count alone causes the
    // stop, not the order of the points.
    lines.push_back("0.9 1.0");
    spectrumFile("OVER", lines);
    state().names.SDFILE = "OVER";
    // In these tests run() gives 0 when the program stopped and -1 when the routine returned, so
    // IERR has a meaning only after -1.
    EXPECT_EQ(run(SDREAD), 0);
    EXPECT_EQ(stopText_, "INCREASE MAXSWL IN SDREAD");
}

TEST_F(Spectra, UncorrectedDataAreCorrectedForTheInstrumentsResponse) {
    // 0.255 lies halfway between the table points 0.25 and 0.26, so its factor is (1.5 + 1.1) / 2
    // = 1.3; 0.345 is likewise the mean of its neighbours.
    spectrumFile("UNCO", {"UNCORRECTED", "0.25 1.0", "0.255 1.0", "0.30 2.0", "0.345 1.0", "0.50 1.0", "0.60 1.0"});
    ASSERT_EQ(readSpectrum("UNCO"), 0);
    ASSERT_EQ(nswl(), 6);
    // Factors 1.5 at 0.25, 1.1 at 0.26, 0.59 at 0.30, 0.475 at 0.34 and 0.464 at 0.35, 1.0 at 0.50.
    const double value[] = {1.5, 1.3, 2.0 * 0.59, 0.5 * (0.475 + 0.464), 1.0, 1.0};
    for (int k = 1; k <= 6; ++k) {
        // Evaluating the line at the start of its interval gives back the corrected intensity; the
        // last point starts no interval and holds it in S1 directly.
        const double v = k < 6 ? sd().S1(k) + sd().S2(k) * sd().WLS(k) : sd().S1(k);
        EXPECT_NEAR(v, value[k - 1], 2.0E-5) << "point " << k;
    }
    EXPECT_TRUE(hasLine(listing(), "     RESPONSE CORRECTIONS APPLIED"));
}

TEST_F(Spectra, FailuresAreReportedAndKeepTheSpectrumBefore) {
    spectrumFile("GOOD", {"0.30 1.0", "0.40 1.0"});
    ASSERT_EQ(readSpectrum("GOOD"), 0);
    writeFile("EMPTY.SDR", "");
    spectrumFile("ONE", {"0.30 1.0"});
    // Two good points come before the bad one. A reader that stored points as it went would leave
    // 0.31 in WLS(1), which the count of 2 alone would not show.
    spectrumFile("BAD", {"0.31 5.0", "0.32 5.0", "0.3X 5.0"});
    spectrumFile("LOW", {"UNCO", "0.24 1.0", "0.40 1.0"});
    struct Case {
        const char* file;
        std::vector<std::string> message;
    };
    const Case cases[] = {
        {"MISSING", {"", " CAN'T OPEN SDIST FILE.  FILENAME = 'MISSING     '"}},
        {"EMPTY", {"", " THIS SDIST FILE IS EMPTY"}},
        {"ONE", {"", " NEED AT LEAST 2 WAVELENGTHS TO DEFINE SDIST.  1 INPUT."}},
        {"BAD", {"", " UNDECODABLE INPUT LINE = 0.3X 5.0"}},
        {"LOW", {"", " ATTEMPT TO CORRECT SDIST FOR WL<.250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh listing for each case keeps a message of an earlier case from satisfying the
        // check.
        ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
        EXPECT_EQ(readSpectrum(c.file), 2);
        Lines l = listing();
        // For a line of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the line
        // becomes empty and matches the "" in the block.
        for (auto& line : l) line = line.substr(0, line.find_last_not_of(' ') + 1);
        EXPECT_TRUE(hasBlock(l, c.message));
        EXPECT_EQ(nswl(), 2);
        EXPECT_EQ(sd().WLS(1), 0.30F) << "the spectrum before stays";
        EXPECT_EQ(sd().S1(1), 1.0F);
    }
    // Without the correction the low start is accepted.
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::CreateOrReplace));
    spectrumFile("LOW", {"0.24 1.0", "0.40 1.0"});
    EXPECT_EQ(readSpectrum("LOW"), 0);
}

TEST_F(Spectra, FallingWavelengthsStopNamingTheSpectrum) {
    spectrumFile("DOWN", {"0.30 1.0", "0.40 1.0", "0.39 1.0"});
    state().names.SDFILE = "DOWN";
    EXPECT_EQ(run(SDREAD), 0);
    EXPECT_EQ(stopText_, "SDREAD: WAVELENGTHS OF SPECTRUM DOWN DESCEND AT POINT 3.");
}

TEST_F(Spectra, InlineDataComeFromTheRunInput) {
    state().names.SDFILE = "";
    input({"INLINE LAMP", "0.30 1.0", "0.40 2.0", "#END", "NEXT", "#END", "AFTER", "0.30 1.0", "0.3Y 1.0", "0.40 1",
           "#END", "STILL INPUT"});
    EXPECT_EQ(run(SDREAD), -1);
    EXPECT_EQ(state().run.IERR, 0);
    EXPECT_EQ(nswl(), 2);
    INBUF("", 0);
    EXPECT_EQ(inputLine().LINE.trimmed(), "NEXT");
    // This failed read takes no line beyond the #END, so the next one starts at AFTER.
    EXPECT_EQ(run(SDREAD), -1);
    EXPECT_EQ(state().run.IERR, 2) << "the label line is followed by #END";
    EXPECT_EQ(run(SDREAD), -1);
    EXPECT_EQ(state().run.IERR, 2) << "an undecodable point";
    INBUF("", 0);
    EXPECT_EQ(inputLine().LINE.trimmed(), "STILL INPUT") << "the rest of the failed data is passed over";
    EXPECT_EQ(nswl(), 2);
    EXPECT_NEAR(sd().S2(1), 10.0, 1.0E-5);
    EXPECT_TRUE(hasBlock(listing(), {"", " NO SDIST DATA INPUT AFTER .SD- SPECIFIED"}));
}

}  // namespace
}  // namespace kivo::testing
