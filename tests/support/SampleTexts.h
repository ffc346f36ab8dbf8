// Texts the tests and benchmarks encode.
#pragma once

#include <string>

// The window's initial text: a web address of 76 characters, version 8 at
// level H (49 modules).
inline const std::string kWebAddress =
    "https://www.example.org/products/catalogue/2024/spring/index.html?lang=en-gb";

// The most 8-bit data version 40 holds at level H (177 modules).
inline const std::string kLargestText(1273, 'a');
