/*
 * Keeps snapshots as records through a Keeper, tagged with the game's version and a digest of its
 * data. Saving encodes a snapshot; newest() decodes one only when both tags match, and otherwise
 * gives the reason.
 */
#include "program/record_store.h"

#include <cstdio>

namespace hux {

RecordStore::RecordStore(Program& program, std::string name, Keeper keeper)
    : program_(program), name_(std::move(name)), keeper_(std::move(keeper)) {}

const std::string& RecordStore::digest() {
  // Empty means not yet computed; the first result is kept for the life of the store.
  if (digest_.empty()) {
    // Sixteen hex digits, padded with zeros, and the closing null: 0x1f becomes 000000000000001f.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx",
                  static_cast<unsigned long long>(dataDigest(program_)));
    digest_ = hex;
  }
  return digest_;
}

std::optional<std::string> RecordStore::save(const Snapshot& snapshot) {
  player::StateRecord record{Game::kVersion, digest(), {}};
  encodeSnapshot(snapshot, record.state);
  return keeper_.save(record);
}

StoredState RecordStore::newest() {
  player::RecordRead read = keeper_.newest();
  StoredState stored;
  stored.name = name_;
  if (!read.record) {
    // With no reason either, `why` stays empty, which QuickStates::load takes as nothing to load.
    if (!read.why.empty()) stored.why = name_ + ": " + read.why;
    return stored;
  }
  if (read.record->version != Game::kVersion) {
    stored.why = name_ + ": was saved by version " + read.record->version;
  } else if (read.record->digest != digest()) {
    stored.why = name_ + ": was saved with other data files";
  } else {
    DecodedSnapshot decoded = decodeSnapshot(read.record->state);
    if (decoded.snapshot) {
      stored.snapshot = std::move(decoded.snapshot);
    } else {
      stored.why = name_ + ": is damaged: " + decoded.error;
    }
  }
  return stored;
}

}  // namespace hux
