#pragma once
// Progress of a long drive read on standard output: "Done 10.0 %" on a new
// line at every tenth of the steps and at the last one.

// step counts from 0 to total - 1. A total below 10 prints at every step.
void consoleProgressPercent(unsigned step, unsigned total);
