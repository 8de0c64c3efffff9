#pragma once

class DlgObjectMainWindow;
class RotavistaApplication;
class WzBatchExporter;
struct WzCommandLine;

// The program: start-up, command line, batch mode or the event loop. Returns the exit code.
// exporter is what batch mode exports with; null takes the program's own.
int rotavistaMain(int argc, char **argv, WzBatchExporter *exporter = nullptr);

// Shows the first window and opens in it the first file of the command line (unless told not
// to) and the -t file. A file given there is what the user came for: the welcome dialog does
// not come over it, nor over a skin editor it opens, in this run.
void showFirstWindow(RotavistaApplication &app, DlgObjectMainWindow &window, const WzCommandLine &commandLine,
                     bool openFirstFile);
