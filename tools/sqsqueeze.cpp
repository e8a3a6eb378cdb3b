// sqsqueeze: the project's squeezer as a command.
//   sqsqueeze INPUT OUTPUT [STORED-NAME]
// The stored name is the input's file name unless one is given.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/squeezer.h"

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: sqsqueeze INPUT OUTPUT [STORED-NAME]\n";
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    if (!input) {
        std::cerr << "sqsqueeze: cannot read " << argv[1] << "\n";
        return 1;
    }
    BYTES data((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    std::string name = argc == 4 ? argv[3] : std::string(argv[1]);
    if (argc == 3 && name.rfind('/') != std::string::npos) name = name.substr(name.rfind('/') + 1);
    BYTES squeezed = SQUEEZE(data, name);
    std::ofstream output(argv[2], std::ios::binary);
    output.write(reinterpret_cast<const char*>(squeezed.data()), std::streamsize(squeezed.size()));
    if (!output.flush()) {
        std::cerr << "sqsqueeze: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
