#pragma once
// The JSON text forms of the problem input and of a solver result. The writers
// produce one fixed layout (members in a fixed order, two blanks of indentation);
// the readers are lenient: every member is optional with a default, enumeration
// names match without regard to ASCII case, and numbers may be given as text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/UnitVyTableInput.h"
#include "engine/UnitVyTableTypes.h"

namespace korvane {

class EScheduleJson : public EEngine {
public:
    using EEngine::EEngine;
};

using TJson = nlohmann::ordered_json;

// Arrays and objects nest at most this deep in a text the readers take; the
// files this program writes nest four levels. Deeper texts are refused before a
// tree is built: the JSON library copies trees recursively, and a few kilobytes
// of brackets would otherwise overflow the stack.
inline constexpr int kJsonMaxDepth = 256;

// A weight read from a text lies within +-kJsonMaxWeight; a larger or
// non-finite one reads as its default, so that no sum of weighted penalties
// can leave the finite numbers.
inline constexpr double kJsonMaxWeight = 1e9;

// Enumeration texts. A value outside its enumeration writes "?" (days, statuses,
// kinds) or the first text (forms, policies).
std::string WeekDayToText(TWeekDay day);
// Full English day names only, any ASCII case; anything else raises EScheduleJson.
TWeekDay TextToWeekDay(std::string_view text);
std::string FormTypeToText(TFormType form);
// Also "single" and "altust"; anything unknown is ftSingleWeek.
TFormType TextToFormType(std::string_view text);
std::string PolicyToText(TConsecutivePolicy policy);
TConsecutivePolicy TextToPolicy(std::string_view text);
std::string StatusToText(TScheduleResultStatus status);
// "OK", "Partial", "Timeout" in any case; anything else is srInfeasible.
TScheduleResultStatus TextToStatus(std::string_view text);
std::string ViolationKindToText(TViolationKind kind);

// A day set as an array of day texts, Monday first.
TJson WeekDaysToJson(TWeekDays days);
// Reads every element's text as a day; nothing (an empty set) when value is null
// or not an array.
TWeekDays JsonToWeekDays(const TJson* value);

// Member getters of both readers. Each returns the default when obj is null, is
// not an object or has no such member. A number that does not fit the integer
// type, or has a fractional part, also reads as the default.
std::string JsonGetStr(const TJson* obj, std::string_view name, const std::string& def);
std::int32_t JsonGetInt(const TJson* obj, std::string_view name, std::int32_t def);
std::int64_t JsonGetInt64(const TJson* obj, std::string_view name, std::int64_t def);
double JsonGetFloat(const TJson* obj, std::string_view name, double def);
bool JsonGetBool(const TJson* obj, std::string_view name, bool def);
// The member when it is of that kind, else null.
const TJson* JsonGetArray(const TJson* obj, std::string_view name);
const TJson* JsonGetObject(const TJson* obj, std::string_view name);

// The input text. A null input raises EScheduleJson.
std::string ToJson(const TScheduleInput* input);
std::string ToJson(const TScheduleInput& input);

// How the bytes of a JSON text stand for its characters: UTF-8, or one byte per
// character in Windows-1252 (the single-byte strings of older project files).
enum class TJsonTextEncoding { jeUtf8, jeWindows1252 };

// Parses text and builds a new input from its top object. Text nested deeper
// than kJsonMaxDepth is refused as it stands. Either encoding is parsed in
// place, without a converted copy.
std::unique_ptr<TScheduleInput> InputFromJsonText(std::string_view text,
                                                  TJsonTextEncoding encoding = TJsonTextEncoding::jeUtf8);
// Builds a new input from a parsed object; passes on every failure of the
// input's own operations (duplicate IDs, unknown room-requirement references).
std::unique_ptr<TScheduleInput> FromJson(const TJson* obj);
std::unique_ptr<TScheduleInput> FromJson(const TJson& obj);

// The result text, walking the cycle of input's options; atoms gives the
// details of each placed atom (normally result.Atoms()).
std::string ResultToJson(const TScheduleResult& result, const TScheduleInput& input,
                         const std::vector<TAtomLesson>& atoms);
// A new result over a new schedule of the input options' dimensions, holding the
// placed lessons of the text and the run's statistics; violations and unplaced atoms
// stay empty.
// Text that does not parse, or nests deeper than kJsonMaxDepth, is refused.
std::unique_ptr<TScheduleResult> ResultFromJson(std::string_view text, const TScheduleInput& input,
                                                TJsonTextEncoding encoding = TJsonTextEncoding::jeUtf8);

}  // namespace korvane
