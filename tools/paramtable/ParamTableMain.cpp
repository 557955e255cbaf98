// tarvo-paramtable: prints the manual's parameter table from the instrument's own parameter
// records, checks the copy in the manual against it, or rewrites that copy.
// Exit status 0 on success (or when the copy matches), 1 when the copy differs or a file cannot be
// read or written, 2 for a wrong command line.

#include "ManualRegion.h"
#include "ParamTable.h"

#include "core/PluginCore.h"
#include "editor/HeadlessEditor.h"
#include "host/PluginFactory.h"
#include "host/VstPlugin.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace tarvo;

const char* kUsage = "usage: tarvo-paramtable                 print the table\n"
                     "       tarvo-paramtable --check FILE    does FILE hold the same table?\n"
                     "       tarvo-paramtable --update FILE   put the table into FILE\n"
                     "The table lies between these two lines of FILE:\n"
                     "  %s  %s";

// Closes the instance the way a host does.
struct InstanceCloser {
    void operator()(vst2::EffectRecord* effect) const {
        effect->dispatcher(effect, vst2::effClose, 0, 0, nullptr, 0.0f);
    }
};

// Every parameter at its default, as "Init Program" leaves a program: the displays that follow
// another parameter (voices with unison, LFO rates with sync) then read as on a fresh program.
bool GenerateTable(std::string& table) {
    HeadlessEditor::UseForNewInstances(true); // no window system needed
    std::unique_ptr<vst2::EffectRecord, InstanceCloser> effect(CreatePluginInstance(nullptr));
    VstPlugin* core = effect ? VstPlugin::FromEffect(effect.get()) : nullptr;
    if (!core)
        return false;
    PlugLock lock(core->Mutex());
    for (int i = 0; i < PluginCore::kNumParams; ++i) {
        const Parameter* p = core->ParamAt(i);
        if (p)
            core->SetParameterFromEditor(i, p->ValueToNormalized(p->defaultValue));
    }
    table = paramtable::ParameterTableMarkdown(*core);
    return true;
}

bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return !in.bad();
}

bool WriteFile(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// The first line where the two texts part, counted from 1, for the message.
int FirstDifferentLine(const std::string& a, const std::string& b) {
    int line = 1;
    for (size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == '\n')
            ++line;
    return line;
}

int CheckOrUpdate(const std::string& path, bool update, const std::string& table) {
    std::string document;
    if (!ReadFile(path, document)) {
        std::fprintf(stderr, "tarvo-paramtable: cannot read %s\n", path.c_str());
        return 1;
    }
    std::string error;
    const auto region = paramtable::FindRegion(document, error);
    if (!region) {
        std::fprintf(stderr, "tarvo-paramtable: %s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    const std::string current = document.substr(region->begin, region->end - region->begin);
    if (current == table)
        return 0;
    if (!update) {
        std::fprintf(stderr,
                     "tarvo-paramtable: the parameter table in %s differs from the plug-in's "
                     "parameters (from line %d of the table on).\nRegenerate it with: "
                     "tarvo-paramtable --update %s\n(the program lies in the tools folder of a "
                     "build, e.g. build/debug/tools/tarvo-paramtable)\n",
                     path.c_str(), FirstDifferentLine(current, table), path.c_str());
        return 1;
    }
    document.replace(region->begin, region->end - region->begin, table);
    if (!WriteFile(path, document)) {
        std::fprintf(stderr, "tarvo-paramtable: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool print = argc == 1;
    const bool check = argc == 3 && mode == "--check";
    const bool update = argc == 3 && mode == "--update";
    if (!print && !check && !update) {
        std::fprintf(stderr, kUsage, paramtable::kBeginMarker, paramtable::kEndMarker);
        return 2;
    }
    std::string table;
    if (!GenerateTable(table)) {
        std::fputs("tarvo-paramtable: the instrument could not be created\n", stderr);
        return 1;
    }
    if (print) {
        std::fputs(table.c_str(), stdout);
        return 0;
    }
    return CheckOrUpdate(argv[2], update, table);
}
