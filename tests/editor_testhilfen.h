#pragma once
// Stand-ins for the editor's tests: the shared main window, and the player of the tests that
// notes every call and reports the position the test sets.
#include "editor/editorsteuerung.h"
#include "tests/falscher_spieler.h"
#include "tests/falsches_hauptfenster.h"
