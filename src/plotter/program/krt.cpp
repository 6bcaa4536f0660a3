// The plotting program KRT.
#include "plotter/plotter.hpp"

int main(int argc, char** argv) {
    krt::takeArguments(argc, argv);
    return krt::runKRT();
}
