#pragma once
// A quick save as a host keeps it in a store of its own (the browser's database) rather than in
// a file: the game's version, the digest of the data it played on and the state's bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hux::player {

struct StateRecord {
  std::string version;
  std::string digest;  // the data's digest, 16 hexadecimal digits
  std::vector<std::uint8_t> state;
};

// The newest record a host keeps, or why it cannot be had; neither when there is none.
struct RecordRead {
  std::optional<StateRecord> record;
  std::string why;
};

}  // namespace hux::player
