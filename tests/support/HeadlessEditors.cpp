// Every instrument a unit test makes gets a headless editor: the tests script its menus, entries
// and dialogs, and no test needs a display.

#include "editor/HeadlessEditor.h"

namespace {
const bool kHeadlessEditors = (tarvo::HeadlessEditor::UseForNewInstances(true), true);
} // namespace
