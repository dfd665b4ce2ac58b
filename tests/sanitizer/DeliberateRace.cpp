// A race on purpose: two threads write one plain int with nothing ordering them. The
// ThreadSanitizer build runs this program as a test that passes only when the sanitizer reports the
// race, so a suppression wide enough to hide a race of our own code fails the run.
#include <thread>

namespace {
int gValue = 0;

void WriteValue(int Value) { gValue = Value; }
}  // namespace

int main() {
  std::thread first([] { WriteValue(1); });
  std::thread second([] { WriteValue(2); });
  first.join();
  second.join();
  return gValue == 0 ? 1 : 0;
}
