// The persisted key-value store of the browser page, on localStorage
// (web_store.cpp says how).
#pragma once

#include <memory>
#include <string>

#include "engine/core/store.h"

namespace engine {

// Never fails: where the browser refuses storage the values are kept in
// memory for the run, with one log line. Every key is stored under `prefix`,
// so that two stores of different prefixes never meet on one page's origin.
std::unique_ptr<KeyValueStore> openWebStore(const std::string& prefix);
// Removes every stored key under `prefix` (a store no one needs any more).
void clearWebStore(const std::string& prefix);

// The stored text of a value ("int:5", "float:0.5", "bool:true",
// "string:...") and back; false for a text this store did not write.
std::string encodeStoredValue(const StoreEntry& entry);
bool decodeStoredValue(const std::string& text, StoreEntry* entry);

}  // namespace engine
