// Benchmarks of the engine core; each file adds its own cases.
