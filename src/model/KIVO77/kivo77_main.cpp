// The main program of KIVO77: hands the compiled model's name to the driver's main routine.
#include "driver/driver.hpp"
#include "input/stop.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    kivo::platform::setCommandTail(argc, argv);
    return kivo::runProgram([] { kivo::INTMAIN(kivo::Text<16>("KIVO77")); });
}
