// Judges runs for the demo tests:
//   demo_judge same A.json B.json   every field of two states equal (each difference is named)
//   demo_judge played TRACE.jsonl   the play holds a room change, a bomb, lives lost, and two
//                                   games lost (the question answered once with n, then y)

#include <algorithm>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

namespace {

using nlohmann::json;

// Walks both values together, prints each difference with its path and returns how many there
// were. Types are compared before values, so 1 and 1.0 count as different, and a value whose type
// differs counts once without being descended into.
int differences(const json& a, const json& b, const std::string& path) {
  if (a.type() != b.type() || (!a.is_structured() && a != b)) {
    std::cout << path << ": " << a.dump() << " and " << b.dump() << '\n';
    return 1;
  }
  int n = 0;
  if (a.is_object()) {
    for (auto it = a.begin(); it != a.end(); ++it) {
      if (!b.contains(it.key())) {
        std::cout << path << "." << it.key() << ": only in the first\n";
        ++n;
      } else {
        n += differences(*it, b[it.key()], path + "." + it.key());
      }
    }
    // The loop above has already compared the shared keys, so only keys missing from `a` are left
    // to find.
    for (auto it = b.begin(); it != b.end(); ++it) {
      if (!a.contains(it.key())) {
        std::cout << path << "." << it.key() << ": only in the second\n";
        ++n;
      }
    }
  } else if (a.is_array()) {
    if (a.size() != b.size()) {
      std::cout << path << ": " << a.size() << " and " << b.size() << " entries\n";
      ++n;
    }
    // Stops at the shorter length: arrays of 2 and 3 entries count one for the size, plus whatever
    // differs in the first two.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      n += differences(a[i], b[i], path + "[" + std::to_string(i) + "]");
    }
  }
  return n;
}

json readJson(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  return json::parse(in);
}

int same(const char* a, const char* b) {
  int n = differences(readJson(a), readJson(b), "state");
  if (n == 0) std::cout << "the states agree in every field\n";
  // The count itself would not do as an exit status, since 256 differences would reach a POSIX
  // shell as 0.
  return n == 0 ? 0 : 1;
}

int played(const char* path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  bool room2 = false, bomb = false, lifeLost = false;
  int gamesLost = 0;
  // Stands for the lives before the first line, so a trace that opens with fewer than 5 already
  // counts as a life lost.
  int lives = 5;
  for (std::string line; std::getline(in, line);) {
    json f = json::parse(line);
    int now = f["hero"]["lives"];
    if (f["room"] == 2) room2 = true;
    if (f["props"][0]["active"] == true) bomb = true;
    if (now < lives) lifeLost = true;
    // Counts only the step from zero or more to below zero, so lives of 0, -1, -1, 5, -1 give two
    // lost games, not three.
    if (lives >= 0 && now < 0) ++gamesLost;
    lives = now;
  }
  std::cout << "room 2 " << (room2 ? "entered" : "never entered") << ", bomb "
            << (bomb ? "thrown" : "never thrown") << ", "
            << (lifeLost ? "lives lost" : "no life lost") << ", " << gamesLost << " games lost\n";
  return room2 && bomb && lifeLost && gamesLost == 2 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::string what = argc > 1 ? argv[1] : "";
    if (what == "same" && argc == 4) return same(argv[2], argv[3]);
    if (what == "played" && argc == 3) return played(argv[2]);
    std::cerr << "usage: demo_judge same A.json B.json | played TRACE.jsonl\n";
    // Keeps a wrong command line apart from the 1 shared by failed judgements and exceptions.
    return 64;
  } catch (const std::exception& e) {
    std::cerr << "demo_judge: " << e.what() << '\n';
    return 1;
  }
}
