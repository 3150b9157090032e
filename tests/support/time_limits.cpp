// Lists every test of a build folder that has no time limit of its own, and fails when there is
// one: a test without a TIMEOUT that hangs holds up the whole suite until CTest's default.
//   hux_time_limits CTEST BUILD_DIR

#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: hux_time_limits CTEST BUILD_DIR\n";
    return 2;
  }
  const std::string command =
      "'" + std::string(argv[1]) + "' --show-only=json-v1 --test-dir '" + argv[2] + "'";
  std::FILE* ctest = ::popen(command.c_str(), "r");
  if (!ctest) {
    std::cerr << "cannot run " << command << '\n';
    return 2;
  }
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, ctest)) > 0;)
    text.append(buffer, n);
  if (::pclose(ctest) != 0) {
    std::cerr << command << " failed\n";
    return 2;
  }
  const nlohmann::json tests = nlohmann::json::parse(text).at("tests");
  int missing = 0;
  for (const auto& test : tests) {
    bool limited = false;
    for (const auto& p : test.value("properties", nlohmann::json::array())) {
      limited = limited || (p.at("name") == "TIMEOUT" && p.at("value").get<double>() > 0);
    }
    if (!limited) {
      std::cout << "no time limit: " << test.at("name").get<std::string>() << '\n';
      ++missing;
    }
  }
  return missing == 0 ? 0 : 1;
}
