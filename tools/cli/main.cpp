#include <cstdio>
int main() { std::puts("quorvel"); return 0; }
