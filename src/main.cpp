// Squish entry point (placeholder until the engine loop lands).
#include <cstdio>
int main() { std::puts("Squish"); return 0; }
