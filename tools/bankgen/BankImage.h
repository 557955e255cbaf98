#pragma once
// Turns the program text into the factory bank file, using the instrument's own parameter table
// and state records, so the bank can never disagree with the parameters it is loaded into.

#include "BankText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarvo {
class Tarvo;
}

namespace tarvo::bankgen {

// The bank file as shipped: 64 programs, whose 64 names have 1096 characters together.
static constexpr size_t kBankFileBytes = 57328;
// The bank was last saved by version 2.3.1 of the plug-in, the version whose state records it
// holds.
static constexpr int32_t kSavedByVersion = 20301;

// Sets every parameter of `synth` to its default, then the program's values. False, with a
// "file:line: what" message per fault, for unknown names, unknown texts and values that are not
// numbers, not whole for integer parameters, or outside the parameter's range.
bool ApplyProgram(Tarvo& synth, const ProgramText& program, const std::string& fileName,
                  std::vector<std::string>& errors);

// The bank file image as the plug-in saves a bank while program 0 is current: every slot defined,
// every state record naming program 0. False (with messages) when a program is faulty, when there
// are not exactly 64 programs, or when the image is not kBankFileBytes long.
bool BuildBankImage(Tarvo& synth, const std::vector<ProgramText>& programs,
                    const std::string& fileName, std::vector<uint8_t>& image,
                    std::vector<std::string>& errors);

} // namespace tarvo::bankgen
