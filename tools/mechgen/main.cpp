// mechgen: turns a mechanism description into its routines, main program and model file.
#include <iostream>
#include <string>
#include <vector>

#include "mechgen.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return mechgen::run(args, std::cerr);
}
