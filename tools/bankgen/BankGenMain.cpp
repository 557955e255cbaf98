// tarvo-bankgen: builds the factory bank file from its program text.
//   tarvo-bankgen PROGRAMS.txt OUTPUT.fxb
// Runs on the build machine. Constructing the instrument reads the per-user configuration, so the
// build runs it with HOME and XDG_CONFIG_HOME pointing into the build folder.

#include "BankImage.h"
#include "BankText.h"

#include "instrument/Tarvo.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: tarvo-bankgen PROGRAMS.txt OUTPUT.fxb\n");
        return 2;
    }
    const std::string input = argv[1];
    const std::string output = argv[2];

    std::ifstream in(input, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read the file\n", input.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::vector<std::string> errors;
    std::vector<tarvo::bankgen::ProgramText> programs;
    std::vector<uint8_t> image;
    if (tarvo::bankgen::ParseBankText(text, input, programs, errors)) {
        tarvo::Tarvo synth(nullptr);
        tarvo::bankgen::BuildBankImage(synth, programs, input, image, errors);
    }
    if (!errors.empty() || image.empty()) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        std::fprintf(stderr, "tarvo-bankgen: no bank written\n");
        return 1;
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()),
              static_cast<std::streamsize>(image.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write the file\n", output.c_str());
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
