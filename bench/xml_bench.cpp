// The XML element reader's growth with the length of a web service's answer. Each figure is a
// ratio against a baseline measured in the same run:
//   5 MB answer     reading all 10,000 elements / one pass over the same text that counts its
//                   "<" characters (the least any text search must do)
//   growth          time per element with 50,000 elements / with 5,000 (same element size);
//                   a reader that stays linear keeps this near 1 (target: at most 1.2)
// for elements written plainly and with attributes (found by the reader's second search).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "net/xml_text.h"

namespace {

using Clock = std::chrono::steady_clock;

// An answer of n elements of about 500 bytes each.
std::string answer(int n, bool withAttributes) {
  std::string filler(460, 'x');
  std::string xml = "<?xml version=\"1.0\"?><Antwort>";
  xml.reserve(static_cast<std::size_t>(n) * 520 + 64);
  for (int i = 0; i < n; ++i) {
    xml += withAttributes ? "<Posten nr=\"" + std::to_string(i) + "\">" : std::string("<Posten>");
    xml += "<Info>" + filler + "</Info>Gast " + std::to_string(i) + "</Posten>\r\n";
  }
  return xml + "</Antwort>";
}

double readAllOnce(const std::string& xml, std::size_t expected) {
  net::ReadOptions o;
  o.all = true;
  auto t0 = Clock::now();
  core::Value v = net::XXML_DET(xml, "posten", o);
  double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  if (v.size() != expected) std::fprintf(stderr, "wrong count %zu\n", v.size());
  return seconds;
}

double scanOnce(const std::string& xml) {
  auto t0 = Clock::now();
  volatile auto n = std::count(xml.begin(), xml.end(), '<');
  (void)n;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

}  // namespace

int main() {
  // Each figure is the best of many runs, taken in turns, so that both sides of a ratio meet
  // the same load of a shared machine.
  constexpr int kRuns = 21;
  for (bool attributes : {false, true}) {
    const char* form = attributes ? "with attributes" : "plain";
    const std::string big = answer(10000, attributes);
    const std::string small = answer(5000, attributes), large = answer(50000, attributes);
    double reader = 1e99, scan = 1e99, perSmall = 1e99, perLarge = 1e99;
    for (int r = 0; r < kRuns; ++r) {
      reader = std::min(reader, readAllOnce(big, 10000));
      scan = std::min(scan, scanOnce(big));
      perSmall = std::min(perSmall, readAllOnce(small, 5000) / 5000);
      perLarge = std::min(perLarge, readAllOnce(large, 50000) / 50000);
    }
    std::printf("XXML_DET %s, %.1f MB, 10,000 elements: %.2f ms = %.2f x one pass over the text\n", form,
                static_cast<double>(big.size()) / 1e6, reader * 1e3, reader / scan);
    std::printf("XXML_DET %s, time per element 50,000 / 5,000 elements: %.2f (target <= 1.2)\n", form,
                perLarge / perSmall);
  }
  return 0;
}
