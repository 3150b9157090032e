#pragma once
// Quick saves kept by a host as records of its own (player::StateRecord), checked when read
// as a state file's header is.

#include <functional>
#include <optional>
#include <string>

#include "platform/player/state_record.h"
#include "program/state_store.h"

namespace hux {

class RecordStore : public StateStore {
 public:
  struct Keeper {
    // Keeps the record as the newest (the oldest past the host's few let go); why not.
    std::function<std::optional<std::string>(const player::StateRecord&)> save;
    std::function<player::RecordRead()> newest;
  };
  // `name`: what the newest record is called in the lines that say why it is refused.
  RecordStore(Program& program, std::string name, Keeper keeper);

  std::optional<std::string> save(const Snapshot& snapshot) override;
  // The newest record's state, when this version of the game took it on this data.
  StoredState newest() override;

 private:
  const std::string& digest();

  Program& program_;
  std::string name_;
  Keeper keeper_;
  std::string digest_;  // once read
};

}  // namespace hux
