#include <cstdio>

int main() {
  std::fputs("kronalyx: the terminal is not built yet\n", stderr);
  return 2;
}
