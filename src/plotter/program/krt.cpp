// The plotting program KRT.
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "plotter/plotter.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> words = krt::regroupArguments(argc, argv);
    std::vector<char*> tail{argv[0]};
    for (std::string& w : words) tail.push_back(w.data());
    kivo::platform::setCommandTail(static_cast<int>(tail.size()), tail.data());
    return krt::runKRT();
}
