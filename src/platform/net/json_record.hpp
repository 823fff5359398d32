#pragma once
// Reading plain records from service replies: a field that is missing or of the wrong type keeps the
// record's default, so a partial reply still fills what it can.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace wobble::JsonRecord {

// The body as a JSON object, or nullopt with one line in error (empty, not JSON, or not an object).
std::optional<nlohmann::json> Parse(std::string_view body, std::string& error);

// Each returns true when the field was present with a fitting type and was stored. Integers take only
// integral numbers in range; floating fields take any number; strings and booleans only their own kind.
bool ReadField(const nlohmann::json& object, std::string_view name, std::string& out);
bool ReadField(const nlohmann::json& object, std::string_view name, int& out);
bool ReadField(const nlohmann::json& object, std::string_view name, float& out);
bool ReadField(const nlohmann::json& object, std::string_view name, double& out);
bool ReadField(const nlohmann::json& object, std::string_view name, bool& out);

}  // namespace wobble::JsonRecord
