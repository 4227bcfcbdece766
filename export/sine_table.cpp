// SPDX-License-Identifier: MIT
// sine_table LABEL K D A B LAST OUT: one of the kit's sine tables (the
// kit's own BuildSineTable) as a nasm include, so the players read the
// very bytes the demos build at start-up.
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "kit/sine.h"
#include "vpc/base/atomic_file.h"

int main(int argc, char** argv) {
  if (argc != 8) {
    std::cerr << "usage: sine_table LABEL K D A B LAST OUT\n";
    return 64;
  }
  const int k = std::atoi(argv[2]);
  const int d = std::atoi(argv[3]);
  const int a = std::atoi(argv[4]);
  const int b = std::atoi(argv[5]);
  const int last = std::atoi(argv[6]);
  if (last < 0 || last > 255 || d == 0) {
    std::cerr << "sine_table: LAST must be 0..255 and D not 0\n";
    return 64;
  }
  std::vector<std::uint8_t> table(static_cast<std::size_t>(last) + 1);
  BuildSineTable(table, k, d, a, b);
  std::ostringstream out;
  out << "; SPDX-License-Identifier: MIT\n; Made by sine_table from the kit's BuildSineTable"
      << " (k " << k << ", d " << d << ", a " << a << ", b " << b << ").\n"
      << argv[1] << ":";
  for (std::size_t i = 0; i < table.size(); ++i) {
    out << (i % 16 == 0 ? "\n        db      " : ", ") << static_cast<int>(table[i]);
  }
  out << "\n";
  const std::string text = out.str();
  std::string error;
  if (!vpc::WriteFileAtomically(
          argv[7], {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, error)) {
    std::cerr << "sine_table: " << error << "\n";
    return 73;
  }
  return 0;
}
