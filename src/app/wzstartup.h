#pragma once

class WzBatchExporter;

// The program: start-up, command line, batch mode or the event loop. Returns the exit code.
// exporter is what batch mode exports with; null takes the program's own.
int rotavistaMain(int argc, char **argv, WzBatchExporter *exporter = nullptr);

// Batch mode needs no display: with -x on the command line and neither a platform chosen nor
// a display to talk to, the offscreen platform is selected. Call before the application exists.
void chooseBatchPlatform(int argc, char **argv);
