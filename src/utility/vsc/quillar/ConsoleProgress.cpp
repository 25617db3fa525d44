/*
 * Prints the done percentage whenever the step count reaches a multiple of total/10, and at the
 * last step.
 */
#include "utility/vsc/quillar/ConsoleProgress.h"

#include <cstdio>
#include <iostream>

void consoleProgressPercent(unsigned step, unsigned total) {
    if (total == 0) return;
    const unsigned long long done = static_cast<unsigned long long>(step) + 1;
    const unsigned tenth = total / 10;
    // Total 25: tenth is 2, so lines appear at 2, 4, ..., 24 and 25.
    const bool atTenth = tenth == 0 || done % tenth == 0;
    if (!atTenth && done != total) return;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.1f", static_cast<double>(done) * 100.0 / static_cast<double>(total));
    std::cout << '\n' << std::flush << "Done " << percent << " %" << std::flush;
}
