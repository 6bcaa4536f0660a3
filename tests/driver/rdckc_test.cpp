// Tests of RDCKC in process: block start, commands, value lines, the undo list and ".INT".
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../support/line_search.hpp"
#include "driver_rig.hpp"
#include "input/inbuf.hpp"
#include "input/parse.hpp"
#include "model/model.hpp"

namespace kivo::testing {
namespace {

// The tests compare rate constants with EXPECT_EQ, so this value has to match the one used by the
// rate code to the last bit. EA must be in the energy unit of R, since ea / (temp * R) has to come
// out without a unit.
constexpr float R = 0.0019872F;

// k = (T/Tref)^B * A * exp(-EA / RT), in the order the rate-constant form is defined.
float arrhenius(float a, float ea, float b, float temp, float tref) {
    // All operands are float, so the single-precision overload of exp is used. Going through
    // double here could change the last bit and break the exact comparisons.
    const float e = std::exp(-(ea / (temp * R)));
    // The product is evaluated from left to right, first the power times a, then times e.
    // Regrouping the factors may round differently.
    return std::pow(temp / tref, b) * a * e;
}

// Fixture that gives each test the same small model on top of the driver rig. A test that calls
// startProgram() again has to call model() again too, as ValueLinesFindTheirTarget does for each
// case.
class Rdckc : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        // The delimiter set that every header section sets: blank, TAB and "=".
        std::int16_t n = 3;
        // The count n is the length of the delimiter string. Having "=" in the set is what lets
        // lines such as "LONGNAMEXYZ=4" and "DIL=" split into a name and a value.
        PARSE0(-1, " \t=", n);
        model(state());
    }

    // Three species, six named coefficients (one of them temperature-varying, one protected, one
    // the photolysis target), and reactions of every type a value line can meet.
    static void model(ProgramState& ps) {
        ModelData& md = ps.model;
        ReactionParameters& rp = ps.rates;
        md.NSPEC = 3;
        const char* species[] = {"A", "B", "LONGSPECIESNAME1"};
        const float y0[] = {1.0F, 0.5F, 0.0F};
        for (int i = 1; i <= 3; ++i) {
            ps.names.SPNAME(i) = species[i - 1];
            // Only the defaults are filled in, not X. The values that the tests find in X for
            // species they did not name come from the restore at the start of a block.
            ps.defaults.DEFY0(i) = y0[i - 1];
        }
        md.NCOEF = 6;
        const char* coefs[] = {"DIL", "TEMP", "KW", "PROT", "LONGNAME", "JP"};
        const float c0[] = {0.0F, 300.0F, 0.0208F, 0.0F, 1.0F, 0.1F};
        // The accessors count from 1 and the C arrays from 0, hence the i - 1. Coefficients get
        // both their default and their current value, because NEWRK below runs before a block has
        // restored anything.
        for (int i = 1; i <= 6; ++i) {
            ps.names.COEFNM(i) = coefs[i - 1];
            ps.defaults.DEFCOEF(i) = c0[i - 1];
            md.COEF(i) = c0[i - 1];
        }
        md.IDIL = 1;
        md.ITEMP = 2;
        md.IINTCF = 4;
        md.NPHOTK = 1;
        // Photolysis entry 1 points to coefficient 6, "JP". R4 refers to entry 1, so "K(R4) 0.2"
        // ends up in COEF(6).
        md.IPHK(1) = 6;
        ps.defaults.DEFPHK(1) = 0.1F;
        md.NVTC = 1;
        md.NVTT = 2;
        md.TT(1) = 273.0F;
        md.TT(2) = 323.0F;
        // Table 1 belongs to coefficient 3, "KW". At 300 K it gives 0.01 + 0.02 * (300 - 273) / 50
        // = 0.0208, the same as the default of KW above, so the model is consistent before a line
        // is read.
        md.ITV(1) = 3;
        md.TVC(1, 1) = 0.01F;
        md.TVC(1, 2) = 0.03F;
        ps.run.TEMP = 300.0F;
        ps.run.TREF = 298.0F;

        md.NRXN = 6;
        const char* labels[] = {"R1", "R2", "R3", "R4", "R5", "R123"};
        const std::int16_t types[] = {3, 4, 5, 7, 0, 3};
        // For types 4 and 5 this is the position of the first parameter in RPARM: R2 owns 1 to 3
        // and R3 owns 4 to 11. Parameter n of a reaction is therefore at RPIDX + n - 1, for
        // example KP8(R3) at 4 + 8 - 1 = 11. For R4 it is the photolysis entry instead.
        const std::int16_t refs[] = {0, 1, 4, 1, 1, 0};
        for (int i = 1; i <= 6; ++i) {
            ps.names.RXLBL(i) = labels[i - 1];
            rp.RTYPE(i) = types[i - 1];
            rp.RPIDX(i) = refs[i - 1];
        }
        // Just the two reactions of type 3 get their rate constant directly. That of R2 is worked
        // out from its parameters by NEWRK.
        md.RK(1) = 0.1F;
        md.RK(6) = 0.3F;
        const float parms[] = {2.0E-3F, 1.5F, -1.0F, 1.0E-10F, 0.0F, -2.0F, 1.0E-3F, 0.0F, -1.0F, 0.6F, 1.0F};
        for (int p = 1; p <= 11; ++p) rp.RPARM(p) = parms[p - 1];
        md.NRPAR = 11;
        // Has to come last, since it needs the types, the parameters, TEMP and TREF set above.
        NEWRK(0);
    }
};

// One input holds several blocks, and each block() call takes up reading where the last one
// stopped. The calls and the lines given to input() must therefore stay in step.
TEST_F(Rdckc, EveryBlockStartsFromTheDefaults) {
    ProgramState& ps = state();
    // The blocks are: six lines up to the first ".INT"; the second ".INT" alone; "A 9" up to
    // ".END"; "B 3", where the input runs out; and a last call that finds no line at all.
    input({"A 2", "DIL 0.5", "JP 0.7", ".TITLE", "MY TITLE", ".TEND 60", ".INT", ".INT", "A 9", ".END", "B 3"});
    EXPECT_EQ(block(), 0);
    EXPECT_FALSE(ps.run.ENDSET || ps.run.ENDINP);
    EXPECT_EQ(ps.model.X(1), 2.0F);
    EXPECT_EQ(ps.model.X(2), 0.5F);
    EXPECT_EQ(ps.model.COEF(1), 0.5F);
    EXPECT_EQ(ps.model.COEF(6), 0.7F);
    EXPECT_EQ(ps.names.TITLE.sub(1, 64), Text<64>("MY TITLE").view());
    // The title has 64 columns of text, followed by the date and time in columns 65 to 80. The
    // fixed text here depends on the rig supplying a fixed clock.
    EXPECT_EQ(ps.names.TITLE.sub(65, 80), "01/02/03 (04:05)");

    // Spoils a value that the next block does not set, so that finding 0.5 again proves the
    // restore.
    ps.model.X(2) = 4.0F;
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(ps.model.X(1), 1.0F);
    EXPECT_EQ(ps.model.X(2), 0.5F);
    EXPECT_EQ(ps.model.COEF(1), 0.0F);
    EXPECT_EQ(ps.model.COEF(6), 0.1F);
    EXPECT_TRUE(ps.names.TITLE.sub(1, 64).find_first_not_of(' ') == std::string_view::npos);
    EXPECT_EQ(ps.run.TEND, 60.0F) << "times are kept from block to block";

    // A block that ends at ".END" before its first line: the concentrations are not restored.
    EXPECT_EQ(block(), 0);
    EXPECT_TRUE(ps.run.ENDSET);
    EXPECT_EQ(ps.model.X(1), 9.0F);

    // The input ends inside a block, then before one: nothing is restored then.
    ps.model.COEF(1) = 0.25F;
    EXPECT_EQ(block(), 0);
    EXPECT_TRUE(ps.run.ENDINP);
    EXPECT_FALSE(ps.run.ENDSET);
    EXPECT_EQ(ps.model.X(2), 3.0F);
    ps.model.COEF(1) = 0.25F;
    EXPECT_EQ(block(), 0);
    EXPECT_TRUE(ps.run.ENDINP);
    EXPECT_EQ(ps.model.COEF(1), 0.25F);
}

TEST_F(Rdckc, ValueLinesFindTheirTarget) {
    // One input line, the number of errors block() must return, and a test of the state
    // afterwards. A null check means that the error count alone is tested.
    struct Case {
        const char* line;
        int errors;
        std::function<bool(const ProgramState&)> check;
    };
    // A leading "+" adds to the default: B becomes 0.5 + 1 = 1.5. Names longer than the stored
    // ones still match, so LONGNAMEXYZ reaches LONGNAME and K(R1234) reaches R123. An error does
    // not always mean that nothing changed: "PROT 1" and "KW 0.02" are counted, yet their first
    // value is stored.
    const std::vector<Case> cases = {
        {"A 2.5", 0, [](const ProgramState& ps) { return ps.model.X(1) == 2.5F; }},
        {"+B 1", 0, [](const ProgramState& ps) { return ps.model.X(2) == 1.5F; }},
        {"LONGSPECIESNAME1 3", 0, [](const ProgramState& ps) { return ps.model.X(3) == 3.0F; }},
        {"+LONGSPECIESNAME 3", 0, [](const ProgramState& ps) { return ps.model.X(3) == 3.0F; }},
        {"DIL 0.5", 0, [](const ProgramState& ps) { return ps.model.COEF(1) == 0.5F; }},
        {"#DIL 0.5", 0, [](const ProgramState& ps) { return ps.model.COEF(1) == 0.5F; }},
        {"LONGNAMEXYZ=4", 0, [](const ProgramState& ps) { return ps.model.COEF(5) == 4.0F; }},
        {"DIL=", 0, [](const ProgramState& ps) { return ps.model.COEF(1) == 0.0F; }},
        {"PROT 1", 1, [](const ProgramState& ps) { return ps.model.COEF(4) == 1.0F; }},
        {"KW 0.02 0.05", 0, [](const ProgramState& ps) { return ps.model.TVC(1, 1) == 0.02F && ps.model.TVC(1, 2) == 0.05F; }},
        {"KW 0.02", 1, [](const ProgramState& ps) { return ps.model.TVC(1, 1) == 0.02F && ps.model.TVC(1, 2) == 0.03F; }},
        {"K(R1234) 3", 0, [](const ProgramState& ps) { return ps.model.RK(6) == 3.0F; }},
        {"K(R4) 0.2", 0, [](const ProgramState& ps) { return ps.model.COEF(6) == 0.2F && ps.run.PHKSET; }},
        {"P(R4) 0.5", 0, [](const ProgramState& ps) { return ps.run.NORMVAL == 0.5F && ps.run.NORMPHK == 1; }},
        {"P(R1) 0.5", 1, [](const ProgramState& ps) { return ps.run.NORMPHK == 0; }},
        {"K(R5) 1", 1, [](const ProgramState& ps) { return ps.rates.RTYPE(5) == 0; }},
        {"K(R9) 1", 1, nullptr},
        {"X(R1) 1", 1, [](const ProgramState& ps) { return ps.model.RK(1) == 0.1F; }},
        {"KP9(R3) 1", 1, nullptr},
        {"KP4(R2) 1", 1, nullptr},
        {"KP0(R2) 1", 1, nullptr},
        {"KPX(R2) 1", 1, nullptr},
        {"KP1(R1) 1", 1, nullptr},
        {"A", 1, [](const ProgramState& ps) { return ps.model.X(1) == 1.0F; }},
        {"A X", 1, nullptr},
        {"", 1, nullptr},
        {"XYZ 1", 1, nullptr},
        {".TEND+ 60", 0, [](const ProgramState& ps) { return ps.run.TEND == 60.0F; }},
        {".DPR 5", 0, [](const ProgramState& ps) { return ps.run.DPR == 5.0F; }},
        {".DIL 0.125", 0, [](const ProgramState& ps) { return ps.model.COEF(1) == 0.125F; }},
        {".TSTART 420", 0, [](const ProgramState& ps) { return ps.run.TSTART == 420.0F; }},
        {".LAT 40", 0, [](const ProgramState& ps) { return ps.run.LAT == LAT_DEFAULT; }},
        {".DEC 10", 0, [](const ProgramState& ps) { return ps.run.DEC == DEC_DEFAULT; }},
        {".O3STRAT 1", 0, nullptr},
        {".UVFAC 2", 0, nullptr},
        {".UVFAC", 1, nullptr},
        {".FOO 1", 1, nullptr},
        {"   .TEMPERATURE 310", 0, [](const ProgramState& ps) { return ps.model.COEF(2) == 310.0F; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case starts from a new program state, so a value set by one line cannot satisfy the
        // check of a later one. The model is loaded afterwards because it writes into that state.
        startProgram();
        model(state());
        input({c.line, ".END"});
        EXPECT_EQ(block(), c.errors);
        if (c.check) {
            EXPECT_TRUE(c.check(state()));
        }
    }
}

TEST_F(Rdckc, TimesOfABlock) {
    ProgramState& ps = state();
    // ".TEND+" counts from the T0 in force when the line is read, and a later line replaces an
    // earlier one. In the second block the last ".TEND+ 60" follows ".T0 30", which gives 30 + 60
    // = 90, not 50 + 60 = 110.
    input({".T0 20", ".TEND 50", ".INT", ".TEND+ 60", ".T0 30", ".TEND+ 60", ".INT"});
    block();
    EXPECT_EQ(ps.run.T0, 20.0F);
    EXPECT_EQ(ps.run.TEND, 50.0F);
    block();
    EXPECT_EQ(ps.run.T0, 30.0F);
    EXPECT_EQ(ps.run.TEND, 90.0F);
}

TEST_F(Rdckc, BadLinesAreReportedWithTheSystemsTexts) {
    // Each of the six lines before ".END" is one error. ".CONT" is out of place because other
    // lines of the block come before it, and ".INTCONT" does not end the block, or ".TEM" would
    // not be counted with the rest.
    input({"XYZ 1", ".DIL", ".LUMP A B", ".CONT", ".INTCONT", "  .TEM 300", ".END"});
    // Without a temperature coefficient the ".TEM" line must be refused. This has to be set before
    // block() reads it.
    state().model.ITEMP = 0;
    EXPECT_EQ(block(), 6);
    const Lines l = listing();
    for (const char* text :
         {" ** COEFFICIENT OR SPECIES NAME NOT FOUND.", " *** ERROR IN READING RUN CONDITIONS ***",
          " BAD LINE = \"XYZ 1\"", " INPUT = \"XYZ 1\"", " BAD LINE = \".DIL\"", " ** LUMP NOT SUPPORTED **",
          " RDCKC ERROR: '.CONT' COMMAND OUT-OF-PLACE.", "RDCKC ERROR.  '.INTCONT' NOT USED IN THIS VERSION.",
          " OLD TEMP =  300.0", " **CAN'T VARY TEMPERATURE WITH THIS MODEL**"})
        EXPECT_TRUE(hasLine(l, text)) << text;
    // Only the bad lines have the report; the other errors are counted with their message alone.
    EXPECT_EQ(std::count(l.begin(), l.end(), " *** ERROR IN READING RUN CONDITIONS ***"), 3);
    EXPECT_NE(console_.find("INPUT ERROR.  BAD LINE = \"XYZ 1\""), std::string::npos);
    EXPECT_NE(console_.find("INPUT ERROR.  BAD LINE = \".LUMP A B\""), std::string::npos);
}

// Lines are read from 80 columns: a value in columns 79-82 would read as "0." there.
TEST_F(Rdckc, TextBeyondColumn80IsAnInputError) {
    ProgramState& ps = state();
    const float tend = ps.run.TEND;
    // One letter and 77 blanks fill columns 1 to 78, so the value starts in column 79 and is cut
    // after two characters. ".TEND" has five letters and therefore takes 73 blanks.
    const std::string toColumn78 = std::string(77, ' ');
    input({"A" + toColumn78 + "0.25", ".TEND" + std::string(73, ' ') + "99.0", "B 0.7" + std::string(90, ' ') + "\t",
           ".INT" + std::string(80, ' ') + "X"});
    // The three errors are the "A", ".TEND" and ".INT" lines. The "B" line also runs past column
    // 80, but with blanks and a TAB alone.
    EXPECT_EQ(block(), 3);
    EXPECT_FALSE(ps.run.ENDINP) << "the .INT line still ends the block";
    EXPECT_EQ(ps.model.X(1), 1.0F) << "a value line with text beyond column 80 is not applied";
    EXPECT_EQ(ps.run.TEND, tend);
    EXPECT_EQ(ps.model.X(2), 0.7F) << "blanks and TABs beyond column 80 are no text";
    const Lines l = listing();
    EXPECT_EQ(std::count(l.begin(), l.end(), " ** TEXT BEYOND COLUMN 80 IS NOT READ **"), 3);
    // The line is too long for the report's free-format line and starts one of its own.
    EXPECT_TRUE(hasLine(l, "A" + toColumn78 + "0.25"));
    EXPECT_NE(console_.find("INPUT ERROR.  BAD LINE = \"\r\n.TEND" + std::string(73, ' ') + "99.0"), std::string::npos);
}

TEST_F(Rdckc, RateChangesLastOneBlockUnlessSetAsDefaults) {
    ProgramState& ps = state();
    const float k2 = ps.model.RK(2);
    const float k3 = ps.model.RK(3);
    // Confirms that the model starts with R2 at its Arrhenius value. The later checks against k2
    // would prove little otherwise.
    ASSERT_EQ(k2, arrhenius(2.0E-3F, 1.5F, -1.0F, 300.0F, 298.0F));
    // Each ".INT" closes one block, six in all, matching the six block() calls below.
    input({"K(R1) 5", "K(R1) 6", "K(R2) 7", "K(R3) 9 1 2 3", ".INT",                   // constants
           "K(R2) 1 4.0E-3 3.0", "KP8(R3) 2.0", ".INT",                               // parameters
           "KP2(R2) 2.5", ".INT",                                                      // one parameter
           ".INT",                                                                     // all restored
           "K(R1) 5", ".SETDEF", ".INT", ".INT"});
    block();
    EXPECT_EQ(ps.model.RK(1), 6.0F);
    EXPECT_EQ(ps.model.RK(2), 7.0F);
    // A single value turns a reaction with parameters into one of type 3, a constant. The undo has
    // to bring back the type as well as the number, which the next block checks.
    EXPECT_EQ(ps.rates.RTYPE(2), 3);
    EXPECT_EQ(ps.model.RK(3), 9.0F);
    EXPECT_EQ(ps.rates.RTYPE(3), 3);
    // One entry for each K line, including both for R1. Undoing them must end at the original 0.1
    // and not at the 5 set in between.
    EXPECT_EQ(ps.model.NSAVE, 4);

    block();
    EXPECT_EQ(ps.model.RK(1), 0.1F);
    EXPECT_EQ(ps.rates.RTYPE(2), 4);
    EXPECT_EQ(ps.rates.RTYPE(3), 5);
    EXPECT_EQ(ps.rates.RPARM(1), 4.0E-3F);
    EXPECT_EQ(ps.rates.RPARM(2), 3.0F);
    EXPECT_EQ(ps.rates.RPARM(3), 0.0F) << "a missing B reads as 0";
    EXPECT_EQ(ps.model.RK(2), arrhenius(4.0E-3F, 3.0F, 0.0F, 300.0F, 298.0F));
    EXPECT_EQ(ps.rates.RPARM(11), 2.0F);
    EXPECT_NE(ps.model.RK(3), k3);
    // Setting R2 by its parameters takes three entries, one for each parameter, and KP8(R3) takes
    // the fourth. The entries of the first block are gone by then.
    EXPECT_EQ(ps.model.NSAVE, 4);

    block();
    EXPECT_EQ(ps.rates.RPARM(1), 2.0E-3F);
    // KP2(R2) changes RPARM(1 + 2 - 1) alone. Its neighbours are back at 2.0E-3 and -1.0, which
    // shows that the previous block was undone before this line was applied.
    EXPECT_EQ(ps.rates.RPARM(2), 2.5F);
    EXPECT_EQ(ps.rates.RPARM(3), -1.0F);
    EXPECT_EQ(ps.rates.RPARM(11), 1.0F);
    EXPECT_EQ(ps.model.RK(2), arrhenius(2.0E-3F, 2.5F, -1.0F, 300.0F, 298.0F));

    block();
    EXPECT_EQ(ps.rates.RPARM(2), 1.5F);
    EXPECT_EQ(ps.model.RK(2), k2);
    EXPECT_EQ(ps.model.RK(3), k3);
    // A block without changes leaves the list empty, so there is nothing for the next one to undo.
    EXPECT_EQ(ps.model.NSAVE, 0);

    // The first of these calls reads "K(R1) 5" with ".SETDEF", the second a bare ".INT" that would
    // otherwise put R1 back to 0.1.
    block();
    block();
    EXPECT_EQ(ps.model.RK(1), 5.0F) << ".SETDEF makes the change permanent";
    EXPECT_EQ(ps.rates.RTYPE(1), 3);
}

TEST_F(Rdckc, TheUndoListHoldsAHundredChanges) {
    ProgramState& ps = state();
    // Repeated changes of one reaction are not merged, so 100 equal lines fill the list and the
    // K(R123) line is the first without room.
    std::vector<std::string> lines(100, "K(R1) 2");
    lines.emplace_back("K(R123) 2");
    lines.emplace_back(".INT");
    // 98 entries leave two free. The refused K(R2) line still uses one of them, so KP1(R2) takes
    // the last and KP2(R2) is refused.
    for (int i = 0; i < 98; ++i) lines.emplace_back("K(R1) 3");
    lines.emplace_back("K(R2) 1 4.0E-3 3.0 0.0");  // needs three entries where two are left
    lines.emplace_back("KP1(R2) 1.0E-3");          // the 100th entry
    lines.emplace_back("KP2(R2) 1.0");
    lines.emplace_back(".INT");
    lines.emplace_back(".INT");
    input(lines);

    EXPECT_EQ(block(), 1);
    EXPECT_EQ(ps.model.NSAVE, 100);
    // The refused line must leave its target alone: a change that cannot be recorded could not be
    // undone by the next block.
    EXPECT_EQ(ps.model.RK(6), 0.3F);
    const Lines first = listing();
    EXPECT_TRUE(hasLine(first, "**INCREASE MAXNKP**"));
    EXPECT_TRUE(hasLine(first, " BAD LINE = \"K(R123) 2\""));
    // The report on unit 4 is opened again once the listing has been read, before the next block
    // writes to it. Append keeps the lines already there.
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::Append));

    EXPECT_EQ(block(), 2);
    EXPECT_EQ(ps.model.NSAVE, 100);
    EXPECT_EQ(ps.model.RK(1), 3.0F);
    EXPECT_EQ(ps.rates.RPARM(1), 1.0E-3F);
    // Neither the refused K(R2) line, with 3.0, nor the refused KP2(R2) line, with 1.0, has
    // reached this parameter.
    EXPECT_EQ(ps.rates.RPARM(2), 1.5F);
    EXPECT_EQ(ps.rates.RTYPE(2), 4);
    const Lines second = listing();
    // The listing still holds the first block's lines, but its message is written without the
    // inner blanks, so the two counted here both come from the second block.
    EXPECT_EQ(std::count(second.begin(), second.end(), "** INCREASE MAXNKP **"), 2);
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::Append));

    EXPECT_EQ(block(), 0);
    EXPECT_EQ(ps.model.RK(1), 0.1F);
    EXPECT_EQ(ps.model.RK(2), arrhenius(2.0E-3F, 1.5F, -1.0F, 300.0F, 298.0F));
    EXPECT_EQ(ps.rates.RPARM(1), 2.0E-3F);
}

TEST_F(Rdckc, TemperatureAndTablesTakeEffectAtInt) {
    ProgramState& ps = state();
    input({".TEM 310", "DIL 1", ".INT", "KW 0.02 0.05", ".INT", ".INT"});
    block();
    EXPECT_EQ(ps.run.TEMP, 310.0F);
    EXPECT_EQ(ps.model.RK(2), arrhenius(2.0E-3F, 1.5F, -1.0F, 310.0F, 298.0F));
    // 0.01 + 0.02 * 37 / 50 = 0.0248, where 0.02 is the step from 0.01 to 0.03 and 50 the distance
    // between 273 and 323. The comparison allows for rounding, unlike those of the rate constants.
    EXPECT_FLOAT_EQ(ps.model.COEF(3), 0.01F + 0.02F * (310.0F - 273.0F) / 50.0F);

    block();  // back at 300 K; the new table is interpolated there
    EXPECT_EQ(ps.run.TEMP, 300.0F);
    EXPECT_EQ(ps.model.RK(2), arrhenius(2.0E-3F, 1.5F, -1.0F, 300.0F, 298.0F));
    EXPECT_FLOAT_EQ(ps.model.COEF(3), 0.02F + 0.03F * (300.0F - 273.0F) / 50.0F);

    block();  // the table stays; the coefficient comes from the defaults again
    EXPECT_EQ(ps.model.TVC(1, 2), 0.05F);
    // The changed table would give 0.02 + 0.03 * 27 / 50 = 0.0362 at 300 K. With neither a
    // temperature nor a table line in the block, the default of 0.0208 is what counts.
    EXPECT_EQ(ps.model.COEF(3), 0.0208F);
}

TEST_F(Rdckc, ContinuationIntApndAndLabels) {
    ProgramState& ps = state();
    // A continuation starts where the last calculation ended and keeps its values. Both are set to
    // something other than the defaults so that T0 = 45 and X(1) = 0.25 can be told from a normal
    // start.
    ps.run.TEND = 45.0F;
    ps.model.X(1) = 0.25F;
    input({".CONT", ".INTAPND 7",  // a continuation, appended to calc 7
           ".LBL3 ABCDEFGHIJ", ".LBL7 XYZ", ".LBL", ".LBL  FIRST", ".NAME B NEWB", ".NAME Q Z", ".NOLOGMAX",
           ".INTAPND X",  //
           ".LOGMAX", ".INTXYZ"});
    EXPECT_EQ(block(), 0);
    EXPECT_TRUE(ps.run.CONTIN);
    EXPECT_EQ(ps.run.T0, 45.0F);
    EXPECT_EQ(ps.model.X(1), 0.25F);
    EXPECT_TRUE(ps.run.APPEND);
    EXPECT_EQ(ps.run.CALCNO, 7);

    ps.model.NMAX = 2;
    // The one error is ".NAME Q Z", whose species does not exist. The ignored ".LBL" lines and the
    // calculation number that cannot be decoded are listed but not counted.
    EXPECT_EQ(block(), 1);
    EXPECT_FALSE(ps.run.CONTIN);
    EXPECT_FALSE(ps.run.APPEND);
    EXPECT_EQ(ps.names.TITLE.sub(1, 8), "FIRST   ");
    EXPECT_EQ(ps.names.TITLE.sub(17, 32), "ABCDEFGHIJ      ");
    EXPECT_EQ(ps.names.SPNAME(2), "NEWB");
    // ".NOLOGMAX" turns the sign of NMAX and ".LOGMAX" turns it back, so the size of the number
    // survives the switch.
    EXPECT_EQ(ps.model.NMAX, -2);

    EXPECT_EQ(block(), 0);
    // ".INTXYZ" has ended this block like a plain ".INT".
    EXPECT_EQ(ps.model.NMAX, 2);
    EXPECT_FALSE(ps.run.APPEND);

    const Lines l = listing();
    for (const char* text : {" *NOTE*  THIS IS A CONTINUATION OF THE LAST CALC.",
                             " THIS CALCULATION IS PART OF A MULTI-PART SET.", " ** IGNORED .LBL INPUT: \".LBL7 XYZ\"",
                             " ** IGNORED .LBL INPUT: \".LBL\"",
                             " ** .INTAPND ERROR.  CALC NO. COULDN'T BE DECODED.  CALC NOT APPENDED.",
                             " ** INPUT = .INTAPND X", " BAD LINE = \".NAME Q Z\""})
        EXPECT_TRUE(hasLine(l, text)) << text;
}

TEST_F(Rdckc, HeadingAndEchoFollowEcho) {
    ProgramState& ps = state();
    ps.names.MODTITLE = "TEST MODEL";
    ps.names.DEFTITLE = "CALC ONE";
    // The first three lines are comments: they are neither echoed nor counted as values. "A 2" is
    // the one line that appears as INPUT below.
    input({"! a comment", ". ignored", ".", "A 2", ".INT"});
    block();
    const Lines l = listing();
    // The default title stands in for the missing ".TITLE". Its 8 letters and 56 blanks make up
    // the 64 text columns, after one leading blank, and the date follows. Comparing the whole
    // listing also catches extra or missing blank lines.
    const Lines expected = {"\f", "TEST MODEL", "", " INITIAL CONDITIONS AND PARAMETERS SPECIFIED", "", " ",
                            " INPUT = \"A 2\"", "", " ", " CALC ONE" + std::string(56, ' ') + "01/02/03 (04:05)",
                            "+"};  // the constant-light photolysis step
    EXPECT_EQ(l, expected);

    startProgram();
    model(state());
    state().run.ECHO = false;
    input({"A 2", ".INT"});
    block();
    EXPECT_TRUE(listing().empty());
}

TEST_F(Rdckc, LogCommentsOfAnOptimisationRun) {
    ProgramState& ps = state();
    writeFile("FIT.LOG", "earlier\r\n");
    ps.optlog.OPTLOGFN = "FIT.LOG";
    ps.run.OPTIMIZE = true;
    // The first ".OPTLOG" takes lines up to "*END" as comments. The second has no "*END", which
    // matters once OPTIMIZE is off: "A 2" must then be read as a value line.
    input({".OPTLOG", "first comment   ", "*END", ".INT", ".OPTLOG", "A 2", ".INT"});
    EXPECT_EQ(block(), 0);
    EXPECT_FALSE(io::isOpen(10));
    // The earlier line is still there, so the comments are appended, and the trailing blanks of
    // the comment are cut off.
    EXPECT_EQ(fileLines("FIT.LOG"), (Lines{"earlier", " ", "first comment"}));
    const Lines l = listing();
    EXPECT_TRUE(hasLine(l, " LOG COMMENTS:"));
    EXPECT_TRUE(hasLine(l, std::string(20, ' ') + "first comment"));

    // Outside an optimisation run the line is passed over and the block goes on.
    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::Append));
    ps.run.OPTIMIZE = false;
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(ps.model.X(1), 2.0F);
}

TEST_F(Rdckc, VaryingLightGivesTheSolarGeometry) {
    ProgramState& ps = state();
    ps.run.VARYHV = true;
    input({".LAT 80", ".INT", ".LAT 34.06", ".DEC 23.5", ".INT"});
    block();
    EXPECT_EQ(ps.run.SUNRISE, 0.0F) << "the sun does not set at 80 degrees in summer";
    EXPECT_EQ(ps.run.TLAST, -1.6E38F);
    EXPECT_EQ(ps.run.TODLAST, -1.6E38F);
    EXPECT_TRUE(ps.run.NIGHT1);
    block();
    const double d = 3.14159265358979 / 180.0;
    // Cosine of the hour angle at sunrise, here about -0.294, so the angle is about 1.869. With
    // half a turn equal to 720 minutes, sunrise is at 720 - 428.4 = 291.6 minutes, the number in
    // the listing. At 80 degrees the cosine falls below -1 and no such angle exists.
    const double x = -std::tan(34.06 * d) * std::tan(23.5 * d);
    EXPECT_NEAR(ps.run.SUNRISE, 720.0 - 720.0 / 3.14159265358979 * std::acos(x), 0.01);
    EXPECT_TRUE(hasLine(listing(), "                  SUNRISE AT  291.6 MIN. AFTER MIDNIGHT."));
}

TEST_F(Rdckc, TheSegmentFileFollowsTheStartTime) {
    ProgramState& ps = state();
    ASSERT_TRUE(io::openRecord(11, "VCO.TMP", io::RecordOpen::WriteFromStart));
    // Each record holds a time followed by two numbers, in order of time. They join up: from 60
    // on, 1 + (120 - 60) / 30 = 3, the value at 120. The last time, 1.0E30, lies beyond any T0
    // used, so a search by time finds an end.
    const float segments[][3] = {{0.0F, 1.0F, 0.0F}, {60.0F, 1.0F, 1.0F / 30.0F}, {120.0F, 3.0F, 0.0F}, {1.0E30F, 3.0F, 0.0F}};
    for (const auto& s : segments) io::record(11).write(fmt::OutList(s[0], s[1], s[2]));
    ps.model.NVCO = 1;
    ps.model.IVCO(1) = 1;
    input({".T0 60", ".INT", ".CONT", ".INT", ".CONT", ".T0 0", ".INT", ".NOVCO", ".INT"});
    block();
    EXPECT_EQ(ps.model.TNEXT, 120.0F) << "the segment that holds T0 = 60";
    // The numbers loaded belong to the record at TNEXT, 120, and not to the one at 60.
    EXPECT_EQ(ps.integ.VCOA(1), 3.0F);
    // The continuation starts at 90, still before 120, so no further record may be read. Reading
    // on would move TNEXT to 1.0E30.
    ps.run.TEND = 90.0F;
    block();  // a continuation leaves the file where it was
    EXPECT_EQ(ps.model.TNEXT, 120.0F);
    block();  // ".T0" in a continuation rewinds it
    EXPECT_EQ(ps.model.TNEXT, 60.0F);
    EXPECT_EQ(ps.integ.VCOB(1), 1.0F / 30.0F);
    block();
    EXPECT_EQ(ps.model.NVCO, 0);
    EXPECT_FALSE(io::isOpen(11));
    EXPECT_FALSE(fs::exists("VCO.TMP"));
}

// ".VARYCO": the lines up to "#END" go to VCO.TMP as they stand, one record each however long; a
// second ".VARYCO" of the block replaces the first, and ".NOVCO" drops both.
TEST_F(Rdckc, VaryingTablesAreCopiedForTheirConversion) {
    ProgramState& ps = state();
    const std::string longLine = "20 3" + std::string(80, ' ') + "TAIL";
    input({".VARYCO", "L#DIL", "0 1", "60 2", "#END", "A 2", ".VARYCO", "C#DIL", "0 1", longLine, "#END", ".INT",
           ".VARYCO", "L#DIL", "0 1", "1 2", "#END", ".NOVCO", ".INT"});
    EXPECT_EQ(block(), 0);
    EXPECT_TRUE(ps.run.NEWVCO);
    // RDCKC copies the lines and sets NEWVCO, but does not convert them. NVCO stays 0 until RDVCO
    // is called below.
    EXPECT_EQ(ps.model.NVCO, 0);
    EXPECT_EQ(ps.model.X(1), 2.0F);
    // Closed so that the file can be read back here, and opened again below for RDVCO.
    io::close(11);
    EXPECT_EQ(fileLines("VCO.TMP"), (Lines{"C#DIL", "0 1", longLine}));

    // The tables read only the first 80 columns of the long line.
    ASSERT_TRUE(io::openText(11, "VCO.TMP", io::TextOpen::Append));
    ps.run.T0 = 0.0F;
    RDVCO();
    EXPECT_EQ(ps.model.NVCO, 1);
    // The table has points at 0 and 20, so the first change after T0 = 0 is at 20. The "TAIL"
    // beyond column 80 has not upset the reading of "20 3".
    EXPECT_EQ(ps.model.TNEXT, 20.0F);

    // At this point a converted table exists and the block brings a new one. ".NOVCO" has to clear
    // both, together with the file.
    EXPECT_EQ(block(), 0);
    EXPECT_FALSE(ps.run.NEWVCO);
    EXPECT_EQ(ps.model.NVCO, 0);
    EXPECT_FALSE(io::isOpen(11));
    EXPECT_FALSE(fs::exists("VCO.TMP"));
}

// ".GETALO n" names the aloft source of the block; a relative number counts back from the last
// calc; a bad line leaves the block without a source.
TEST_F(Rdckc, AloftSourceLines) {
    ProgramState& ps = state();
    input({".GETALO 3", ".INT", ".GETALO 0", ".INT", ".GETALO", ".GETALO 10000", ".GETALO -1", ".GETALO3", ".INT"});
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(ps.model.ALOFTCALC, 3);
    // ".GETALO 0" means the last calculation itself, 5 - 0 = 5.
    ps.run.LASTCALC = 5;
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(ps.model.ALOFTCALC, 5);
    // With no calculation done, ".GETALO -1" counts back to 0 - 1 = -1, which cannot be a source.
    // It is one of the four errors, and its report shows the number in a wider field than the line
    // had.
    ps.run.LASTCALC = 0;
    EXPECT_EQ(block(), 4);
    EXPECT_EQ(ps.model.ALOFTCALC, -9999);
    const Lines l = listing();
    for (const char* text : {" BAD LINE = \".GETALO\"", " BAD LINE = \".GETALO 10000\"", " BAD LINE = \".GETALO   -1\"",
                             " BAD LINE = \".GETALO3\""})
        EXPECT_TRUE(hasLine(l, text)) << text;
}

// ".GET n t" starts the block from a stored calculation; a failure reports the user's own line and
// keeps T0; in a ".CONT" block the segments start again from the first, as for ".T0".
TEST_F(Rdckc, StartFromAStoredCalculation) {
    ProgramState& ps = state();
    ModelData& md = ps.model;
    md.IBLD1 = 1;
    md.IACTN = 3;
    // The stored columns are B and then A, the reverse of the model's order, so values have to be
    // matched by name. At time 30 that gives A = 0.5 and B = 0.125.
    writeStoredCalc("CALC0009.CDT", 9, {"B", "A"}, {{0.0F, 0.25F, 0.75F}, {30.0F, 0.125F, 0.5F}});
    ASSERT_TRUE(io::openRecord(11, "VCO.TMP", io::RecordOpen::WriteFromStart));
    for (const float t : {0.0F, 30.0F, 60.0F, 1.0E30F}) io::record(11).write(fmt::OutList(t, t, 0.0F));
    md.NVCO = 1;
    md.IVCO(1) = 1;

    input({".T0 10", ".GET 9 45", ".INT", ".GET 9 30", ".INT", ".CONT", ".GET 9 0", ".INT"});
    // The file has times 0 and 30, not 45. The failed ".GET" must leave both the T0 of 10 and the
    // default values in place.
    EXPECT_EQ(block(), 1);
    EXPECT_EQ(ps.run.T0, 10.0F);
    EXPECT_EQ(md.X(1), 1.0F);
    EXPECT_EQ(md.X(2), 0.5F);
    const Lines l = listing();
    EXPECT_TRUE(hasLine(l, "GETCAL:  NO DATA FOR TIME SPECIFIED."));
    EXPECT_TRUE(hasLine(l, " BAD LINE = \".GET 9 45\""));

    ASSERT_TRUE(io::openText(4, "RUN.OUT", io::TextOpen::Append));
    EXPECT_EQ(block(), 0);
    EXPECT_EQ(ps.run.T0, 30.0F);
    EXPECT_EQ(md.X(1), 0.5F);
    EXPECT_EQ(md.X(2), 0.125F);
    EXPECT_EQ(md.X(3), 0.0F) << "no channel: the default stays";
    EXPECT_EQ(md.TNEXT, 60.0F);
    while (md.TNEXT < 1.0E30F) readCoefSegment();  // where an integration to the end leaves the file

    EXPECT_EQ(block(), 0);
    // A requested time of 0 gives T0 = 30, the last stored time, although the file also has a
    // record for 0.
    EXPECT_EQ(ps.run.T0, 30.0F);
    EXPECT_EQ(md.TNEXT, 60.0F) << "the segment that holds the new T0";
}

}  // namespace
}  // namespace kivo::testing
