// The program's entry.
#include "app/main_sequence.h"

int main(int argc, char** argv) {
    return RunKelvarin(argc, argv);
}
