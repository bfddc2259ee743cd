// A test-only program that stands for our code run from Qt's event loop in a started program: it
// makes the application object as the converter does, and a timer calls a function of ours that,
// with the argument "leak", loses a 4 KiB block before the loop ends. Run through the
// ProgramSandbox, it shows whether the started programs' leak check (options and suppressions)
// reports a leak of ours whose stack passes Qt's frames. Without the argument it leaks nothing.

#include <QApplication>
#include <QTimer>
#include <cstring>
#include <new>

namespace {

// Not inlined, so that the report names it. The block's address lives only in this frame.
[[gnu::noinline]] void LoseABlockInATimerSlot() {
  void* block = ::operator new(4096);
  std::memset(block, 0x5a, 4096);
  block = nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool leak = argc > 1 && std::strcmp(argv[1], "leak") == 0;
  QTimer::singleShot(0, &application, [leak] {
    if (leak) LoseABlockInATimerSlot();
    QCoreApplication::quit();
  });
  return QApplication::exec();
}
