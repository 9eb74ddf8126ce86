#pragma once
// The measuring loop of pegelwart: about one second of the input through its own capture
// device "recwave" into peek.wav, the largest sample as percent of full scale into the peak
// file, again and again until the main program deletes the run flag.
#include <functional>
#include <string>

namespace sonabel {

struct Pegelwartumgebung {
    std::string laufzeitordner;                     // with a trailing '/'
    std::function<void(int ms)> warten;             // lets time pass
    std::function<void(const std::string&)> melden; // an error message, title "Fehlermeldung"
};

// Runs until the run flag is gone at the start of a cycle (0) or an error was reported (1).
int PegelwartLaufen(const Pegelwartumgebung& umgebung);

} // namespace sonabel
