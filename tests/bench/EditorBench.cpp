// Cost of the editor as a user meets it: a full repaint of the 1096 x 586 panel (opening the
// window), the redraw of one knob turned by host automation (one timer tick), and building the
// editor of a new instance up to its first full paint (skin images already cached, as for every
// instance after the first in a host).

#include "editor/HeadlessEditor.h"
#include "editor/instrument/EditorLayout.h"
#include "instrument/ParameterIndex.h"
#include "instrument/Tarvo.h"

#include <benchmark/benchmark.h>

namespace {

using namespace tarvo;

// Instruments made here get headless editors: the benchmarks draw off-screen.
const bool kHeadless = (HeadlessEditor::UseForNewInstances(true), true);

HeadlessEditor& EditorOf(Tarvo& synth) { return *static_cast<HeadlessEditor*>(synth.GetEditor()); }

void EditorFullRepaint(benchmark::State& state) {
    Tarvo synth(nullptr);
    HeadlessEditor& editor = EditorOf(synth);
    editor.open = true;
    for (auto _ : state) {
        editor.DrawAll();
        benchmark::DoNotOptimize(editor.BackBuffer()->Bits());
    }
}
BENCHMARK(EditorFullRepaint)->Unit(benchmark::kMillisecond);

void EditorOneKnobRedraw(benchmark::State& state) {
    Tarvo synth(nullptr);
    HeadlessEditor& editor = EditorOf(synth);
    editor.open = true;
    editor.DrawAll();
    double value = 0.25;
    for (auto _ : state) {
        value = value == 0.25 ? 0.75 : 0.25;
        editor.ParameterFromCore(kFilter1Cutoff, value, true);
        if (!editor.Tick())
            state.SkipWithError("the knob was not redrawn");
    }
}
BENCHMARK(EditorOneKnobRedraw)->Unit(benchmark::kMicrosecond);

void EditorOpenNewInstance(benchmark::State& state) {
    Tarvo synth(nullptr);
    EditorOf(synth).DrawAll(); // the skin images are in the process-wide cache from here on
    for (auto _ : state) {
        HeadlessEditor editor(&synth);
        EditorLayout::Build(editor, synth);
        editor.CreateSurfaces();
        editor.open = true;
        editor.DrawAll();
        benchmark::DoNotOptimize(editor.BackBuffer()->Bits());
    }
}
BENCHMARK(EditorOpenNewInstance)->Unit(benchmark::kMillisecond);

} // namespace
