// krt_kit_demo: writes the kit demonstration as KITDEMO.png, KITDEMO.svg, KITDEMO.pdf and
// KITDEMO.hgl in the current directory, through the same back ends the plotting program uses.
#include "input/stop.hpp"
#include "kit_demo.hpp"

int main() { return kivo::runProgram([] { krt::kit::demo::writeDemonstrationFiles(); }); }
