// What the processor this program runs on can do, asked once. The vector
// paths that need more than the build's baseline are chosen by it at run time.
#pragma once

// SSSE3: byte shuffles.
bool ProcessorHasSsse3();

// AVX2 with POPCNT, BMI1 and BMI2, on an operating system that saves the
// 256-bit registers.
bool ProcessorHasAvx2();

// AVX2 as above and AVX-512 F, BW and VL, on an operating system that saves
// the mask registers and all of the 512-bit registers.
bool ProcessorHasAvx512();

// AVX-512 as above, with VBMI2's byte expansion.
bool ProcessorHasAvx512Vbmi2();
