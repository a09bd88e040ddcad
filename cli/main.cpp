#include <cstdio>

int main() {
  std::puts("usage: twinsweep-scan [options] PATH...");
  return 0;
}
