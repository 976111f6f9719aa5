#include <benchmark/benchmark.h>

// One entry point for every bench/*_bench.cpp.
BENCHMARK_MAIN();
