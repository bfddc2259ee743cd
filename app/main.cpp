// skpconvert: converts a SketchUp model into an FBX file for Maya, or shows the options dialog or the
// About box, as the mode on the command line asks.

#include <QApplication>
#include <clocale>
#include <csignal>

#include "app/plugin_sketchup_into_maya.h"

int main(int argc, char** argv) {
  if (argc < 2) return 0;

  // A file-size limit would otherwise end the program in the middle of a write, with no message:
  // ignored, the write fails with "File too large" and the conversion says so.
  std::signal(SIGXFSZ, SIG_IGN);
  // An output that is a pipe or FIFO whose reader went away would end the program the same way,
  // leaving its new files behind: ignored, the write fails with "Broken pipe" and is reported.
  std::signal(SIGPIPE, SIG_IGN);

  // Already registered before main; registering again is harmless and keeps the bundle linked.
  Q_INIT_RESOURCE(TavrinPlugin);

  // Takes Qt's own options (such as -reverse) out of argc and argv.
  QApplication application(argc, argv);
  // Creating the application adopted the user's locale; numbers in files are written and read in
  // the "C" form whatever the locale says.
  std::setlocale(LC_NUMERIC, "C");

  Tavrin::CTavrinPluginSketchupIntoMaya plugin;
  return plugin.Run(argc, argv, Tavrin::CTavrinString());
}
