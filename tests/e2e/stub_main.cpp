// The main program of the one-species test program: hands the model name KIVO77 to the driver.
#include "driver/driver.hpp"
#include "input/stop.hpp"
#include "platform/platform.hpp"

int main(int argc, char** argv) {
    kivo::platform::setCommandTail(argc, argv);
    return kivo::runProgram([] { kivo::INTMAIN(kivo::Text<16>("KIVO77")); });
}
