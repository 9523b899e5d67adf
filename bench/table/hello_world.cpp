// The peer of the book's memory figure: the smallest C++ program, built with the
// program's flags and linked with its libraries. It greets, then waits for a
// line so that its peak memory can be read while it runs.
#include <iostream>
#include <string>

int main() {
    std::cout << "hello, world" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    return 0;
}
