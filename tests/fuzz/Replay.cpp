// Runs a fuzz target over files and folders of inputs (its corpus and the
// crash inputs kept as regressions), as `make test` does in the normal
// builds. A crash or a sanitizer's report ends the run; otherwise it prints
// how many inputs ran.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FuzzTarget.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path where(argv[i]);
        if (fs::is_directory(where)) {
            for (const auto& entry : fs::recursive_directory_iterator(where))
                if (entry.is_regular_file() && entry.path().filename() != ".keep")
                    inputs.push_back(entry.path());
        } else if (fs::is_regular_file(where)) {
            inputs.push_back(where);
        } else {
            std::fprintf(stderr, "replay: %s is no file or folder\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    for (const fs::path& path : inputs) {
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> data{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    }
    std::printf("replayed %zu inputs\n", inputs.size());
    return 0;
}
