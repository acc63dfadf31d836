/*
 * Converts a TScheduleInput to and from JSON text, writes a TScheduleResult as JSON and rebuilds
 * one against a given input, and maps the engine's enumerations to and from fixed English texts.
 * Reading first counts bracket depth outside strings. It then parses the caller's bytes in place
 * through a cursor that shortens runs of blanks and can decode Windows-1252 to UTF-8. Getters fall
 * back to their default when a member is missing, and the numeric getters also fall back when a
 * value does not convert. Unknown day texts, array elements that are not objects, unparsable or
 * too deeply nested text, and newer format versions throw EScheduleJson. Records are read in a
 * fixed order (subjects, teachers, ordinary rooms, the class rooms that classes name, classes),
 * and relations are read after all of them.
 */
#include "engine/UnitVyTableJson.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/UnitVyTableCodePage.h"
#include "engine/UnitVyTableFormat.h"

namespace korvane {

namespace {

// Written into every input and result document.
constexpr std::int32_t kFormatVersion = 1;

// The day for a TWeekDay ordinal, with Monday at 0. The day writers emit these texts, and
// TextToWeekDay accepts them in any ASCII case.
const std::array<const char*, 7> kDayTexts = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                              "Friday", "Saturday", "Sunday"};
// Each of these arrays must list its texts in the ordinal order of its enum. The readers cast a
// found index straight to the enum, and the writers index the array by the enum value.
const std::array<const char*, 4> kFormTexts = {"SingleWeek", "AltUstWeek", "ThreeWeek", "FourWeek"};
const std::array<const char*, 4> kPolicyTexts = {"NoPreference", "PreferConsecutive", "PreferSpread",
                                                 "ForcePaired"};
const std::array<const char*, 4> kStatusTexts = {"OK", "Partial", "Infeasible", "Timeout"};
// Only written: nothing below maps a kind text back to a TViolationKind.
const std::array<const char*, 14> kKindTexts = {
    "ClassDayGap",        "TeacherCollision", "LoadNotPlaced",     "ClassMinHours",   "ClassMaxHours",
    "ClassDayNotAllowed", "TeacherUnavailable", "ConsecutivePolicy", "EarlyPreference", "TeacherGap",
    "ClassMinHoursSoft",  "RoomCollision",    "SubjectDayDensity", "ClassShiftNotAllowed"};

// Ordinals from N up fall back to outside. For example, a day ordinal of 7 writes "?" and a form
// ordinal of 9 writes "SingleWeek".
template <std::size_t N>
std::string TextAt(const std::array<const char*, N>& texts, unsigned ordinal, const char* outside) {
    return ordinal < N ? texts[ordinal] : outside;
}

// Only ASCII letters fold: a name is never matched through a locale's case rules.
bool SameTextIgnoringAsciiCase(std::string_view a, std::string_view b) {
    // Folds only A to Z, so every byte from 0x80 up compares exactly. "MONDAY" equals "monday",
    // and texts of different lengths fail before any byte is compared.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The ordinal of the text in texts, any ASCII case, or nothing.
template <std::size_t N>
std::optional<unsigned> OrdinalOf(const std::array<const char*, N>& texts, std::string_view text) {
    // A linear search over at most 14 entries.
    for (unsigned i = 0; i < N; ++i)
        if (SameTextIgnoringAsciiCase(texts[i], text)) return i;
    return std::nullopt;
}

// ---------------------------------------------------------------- scalars

// The text form of a scalar member; objects, arrays and null have none.
std::string TextOf(const TJson& value) {
    // A string comes back without its quotes, and a number comes back as dump() writes it, so 5
    // gives "5" and 2.5 gives "2.5". The text parsers below then read those texts again.
    if (value.is_string()) return value.get_ref<const std::string&>();
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number()) return value.dump();
    return std::string();
}

// The whole text must be the number. "12" gives 12, while "12 ", " 12", "+12" and "1.0" give
// nothing: from_chars accepts no blank or plus sign and stops at the dot. A value out of Int's
// range also gives nothing.
template <typename Int>
std::optional<Int> IntegerFromText(std::string_view text) {
    Int out{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return out;
}

// A JSON number converts only when its value fits Int exactly: converting a
// fractional or out-of-range value would be undefined.
template <typename Int>
std::optional<Int> IntegerOf(const TJson& value) {
    constexpr auto kMin = std::numeric_limits<Int>::min();
    constexpr auto kMax = std::numeric_limits<Int>::max();
    // An unsigned JSON number can only exceed the upper bound.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(kMax)) return std::nullopt;
        return static_cast<Int>(v);
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < kMin || v > kMax) return std::nullopt;
        return static_cast<Int>(v);
    }
    if (value.is_number_float()) {
        const double v = value.get<double>();
        const double lowest = static_cast<double>(kMin);  // -2^(n-1), exact
        // The upper bound is exclusive at 2^(n-1), the first value past kMax. For int32,
        // 2147483647.0 passes and 2147483648.0 fails. The negated comparison also rejects NaN, and
        // the trunc test rejects 2.5.
        if (!(v >= lowest && v < -lowest) || std::trunc(v) != v) return std::nullopt;
        return static_cast<Int>(v);
    }
    // A string member such as "42" converts through its text. A boolean gives "true" or "false",
    // and null, objects and arrays give an empty text, so none of those converts.
    return IntegerFromText<Int>(TextOf(value));
}

// Uses the same whole-text rule as IntegerFromText. A text out of range or not finite, such as
// "1e999" or "inf", gives nothing.
std::optional<double> FloatFromText(std::string_view text) {
    double out = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(out)) return std::nullopt;
    return out;
}

// Returns null for a null pointer, a non-object or a missing name. Lookups can therefore be
// chained on absent parents: JsonGetInt(nullptr, ...) yields its default.
const TJson* Member(const TJson* obj, std::string_view name) {
    if (obj == nullptr || !obj->is_object()) return nullptr;
    const auto it = obj->find(std::string(name));
    return it == obj->end() ? nullptr : &*it;
}

// ---------------------------------------------------------------- parsing

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Follows a text byte by byte with the lexer's string rules, to tell the bytes
// that stand between tokens from those inside strings.
class TJsonLexState {
public:
    // True for a byte outside every string that is no quotation mark.
    bool Structural(char c) {
        // Inside a string, a backslash escapes exactly one following byte, whatever that byte is.
        // In "a\"b" the escaped quote does not end the string.
        if (fInString) {
            if (fEscaped) fEscaped = false;
            else if (c == '\\') fEscaped = true;
            else if (c == '"') fInString = false;
            return false;
        }
        // An opening quote starts a string and is reported as not structural. A closing quote also
        // returns false, through the branch above.
        fInString = c == '"';
        return !fInString;
    }

private:
    bool fInString = false;
    bool fEscaped = false;
};

// Counted outside strings by the lexer's rules, so that on any text the parser
// gets no deeper than this count before it stops, valid JSON or not.
bool NestsDeeperThan(std::string_view text, int limit) {
    TJsonLexState lex;
    int depth = 0;
    for (const char c : text) {
        if (!lex.Structural(c)) continue;
        if (c == '[' || c == '{') {
            // Stops at the first bracket past limit, without reading further. With a limit of 2,
            // "[[[" returns true at its third byte.
            if (++depth > limit) return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

// Hands the parser a text with each run of blanks between tokens cut to its first
// blank. The parser keeps every byte it skips until the next string or number, so
// a long run of blanks would otherwise cost its length in memory once more.
// A Windows-1252 text is decoded to UTF-8 on the way, byte by byte, so that it is
// parsed in place as well: blanks, quotes and brackets are the same byte in both.
class TCompactingCursor {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // Decodes the first character at once, so operator* is valid as soon as the cursor exists. The
    // end cursor, built from end and end, decodes nothing.
    TCompactingCursor(const char* at, const char* end, TJsonTextEncoding encoding)
        : fAt(at), fEnd(end), fWindows1252(encoding == TJsonTextEncoding::jeWindows1252) {
        Decode();
    }

    // While a decoded character is pending, yields its UTF-8 bytes one by one; otherwise yields
    // the raw byte at fAt.
    reference operator*() const { return fUnits > 0 ? fUnit[fUnitAt] : *fAt; }
    TCompactingCursor& operator++() {
        // Steps through the pending UTF-8 bytes first. fAt moves past the source byte only after
        // the last of them.
        if (fUnits > 0 && ++fUnitAt < fUnits) return *this;
        // The lexer sees the source byte, not its UTF-8 form. That is enough for it, because bytes
        // from 0x80 up are never a quote, a backslash or a bracket.
        const char c = *fAt++;
        // Only a blank outside strings starts a skip, and that first blank is kept. "[1,    2]"
        // reaches the parser as "[1, 2]", while blanks inside strings pass through whole. The
        // skipped blanks are never shown to fLex, because they cannot change its state.
        if (fLex.Structural(c) && IsJsonBlank(c))
            while (fAt != fEnd && IsJsonBlank(*fAt)) ++fAt;
        // Decodes whatever byte fAt now points at. At fEnd this leaves nothing pending.
        Decode();
        return *this;
    }
    TCompactingCursor operator++(int) {
        TCompactingCursor before = *this;
        ++*this;
        return before;
    }
    // Compares only the position and the unit index, so a cursor equals the end cursor once fAt
    // reaches end with nothing pending. fEnd and the encoding are not compared.
    friend bool operator==(const TCompactingCursor& a, const TCompactingCursor& b) {
        return a.fAt == b.fAt && a.fUnitAt == b.fUnitAt;
    }

private:
    // The UTF-8 bytes of the character at fAt when it takes more than its own byte.
    void Decode() {
        fUnits = 0;
        fUnitAt = 0;
        // ASCII bytes, text in another encoding and the end position need no decoding. Their bytes
        // pass through unchanged, so UTF-8 input is left as it is.
        if (!fWindows1252 || fAt == fEnd || static_cast<std::uint8_t>(*fAt) < 0x80) return;
        const char32_t c = Windows1252Char(static_cast<std::uint8_t>(*fAt));
        // Code points below 0x800 take two bytes; for example, U+00E9 becomes C3 A9. The rest take
        // three bytes, which covers code points up to U+FFFF.
        if (c < 0x800) {
            fUnit[0] = static_cast<char>(0xC0 | (c >> 6));
            fUnit[1] = static_cast<char>(0x80 | (c & 0x3F));
            fUnits = 2;
        } else {
            fUnit[0] = static_cast<char>(0xE0 | (c >> 12));
            fUnit[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            fUnit[2] = static_cast<char>(0x80 | (c & 0x3F));
            fUnits = 3;
        }
    }

    const char* fAt;
    const char* fEnd;
    bool fWindows1252;
    TJsonLexState fLex;
    // The pending UTF-8 bytes of one decoded character. fUnits counts them, with 0 meaning none,
    // and fUnitAt indexes the one operator* yields.
    char fUnit[3] = {};
    int fUnits = 0;
    int fUnitAt = 0;
};

// The parsed text, discarded when it is not JSON. Parses the caller's bytes in
// place: a project's JSON may be hundreds of megabytes.
TJson ParseText(std::string_view text, TJsonTextEncoding encoding) {
    const char* end = text.data() + text.size();
    // The callback is null and exceptions are off, so text that is not JSON comes back as a
    // discarded value instead of throwing. Callers test is_discarded.
    return TJson::parse(TCompactingCursor(text.data(), end, encoding),
                        TCompactingCursor(end, end, encoding), nullptr, false);
}

std::string TooDeepMessage() {
    return Format("JSON həddən artıq dərin iç-içədir (%d səviyyədən çox).", kJsonMaxDepth);
}

// ---------------------------------------------------------------- walking

std::string NotAnObjectMessage(const char* arrayName) {
    return Format("JSON: \"%s\" massivinin elementi obyekt deyil.", arrayName);
}

// Calls visit for every element of array (nothing when it is null); an element
// that is not an object fails the read.
template <typename Visit>
void ForEachObject(const TJson* array, const char* arrayName, Visit visit) {
    if (array == nullptr) return;
    // Every caller passes a JsonGetArray result, so array is a real array whenever it is not null.
    for (const TJson& element : *array) {
        // Throwing stops the read midway. The records already added stay only in the object being
        // built, which its unique_ptr destroys as the exception leaves FromJson or ResultFromJson.
        if (!element.is_object()) throw EScheduleJson(NotAnObjectMessage(arrayName));
        visit(element);
    }
}

// Writes the day as text, giving the shape {"week":0,"day":"Monday","hour":3}. SlotFromJson reads
// the same shape back.
TJson SlotToJson(const TSlotKey& slot) {
    TJson j = TJson::object();
    j["week"] = slot.Week;
    j["day"] = WeekDayToText(slot.Day);
    j["hour"] = slot.Hour;
    return j;
}

// Week 0, Monday, hour 0 when there is no slot object.
TSlotKey SlotFromJson(const TJson* slot) {
    // A day text that names no day throws through TextToWeekDay. Week or hour values that do not
    // fit int32 fall back to 0.
    return TSlotKey::Make(JsonGetInt(slot, "week", 0), TextToWeekDay(JsonGetStr(slot, "day", "Monday")),
                          JsonGetInt(slot, "hour", 0));
}

// Leaves the member out for -1, so a reader whose default is -1 gets the same value back.
void PutUnlessNone(TJson& j, const char* name, std::int32_t id) {
    if (id != -1) j[name] = id;
}

// Indents by two spaces and keeps non-ASCII text as UTF-8, because ensure_ascii is false. Invalid
// UTF-8 is replaced with U+FFFD instead of throwing.
std::string Dump(const TJson& j) { return j.dump(2, ' ', false, TJson::error_handler_t::replace); }

// ---------------------------------------------------------- input writing

TJson WeightsToJson(const TSolverWeights& w) {
    // These keys must match ReadWeights, which reads each weight back with its default as the
    // fallback.
    TJson j = TJson::object();
    j["earlyPreference"] = w.EarlyPreference;
    j["consecutiveViolation"] = w.ConsecutiveViolation;
    j["teacherUnavailable"] = w.TeacherUnavailable;
    j["teacherGap"] = w.TeacherGap;
    j["classMinHours"] = w.ClassMinHours;
    return j;
}

// Every element of ShiftHours is written. ReadShifts reads the hours back only when shiftCount is
// positive.
TJson OptionsToJson(const TSolverOptions& o) {
    TJson j = TJson::object();
    j["form"] = FormTypeToText(o.Form);
    j["hoursPerDay"] = o.HoursPerDay;
    j["timeLimitMs"] = o.TimeLimitMs;
    j["maxBacktrackSteps"] = o.MaxBacktrackSteps;
    j["annealingIterations"] = o.AnnealingIterations;
    j["initialTemperature"] = o.InitialTemperature;
    j["coolingFactor"] = o.CoolingFactor;
    j["minTemperature"] = o.MinTemperature;
    j["randomSeed"] = o.RandomSeed;
    j["weights"] = WeightsToJson(o.Weights);
    j["shiftCount"] = o.ShiftCount;
    TJson hours = TJson::array();
    for (const std::int32_t h : o.ShiftHours) hours.push_back(h);
    j["shiftHours"] = std::move(hours);
    return j;
}

template <typename Range, typename Convert>
TJson ArrayOf(const Range& items, Convert convert) {
    TJson out = TJson::array();
    for (const auto& item : items) out.push_back(convert(item));
    return out;
}

// ownRoomID is written even when it is -1, which ReadNamedClassRooms and ReadClasses treat as no
// own room.
TJson ClassToJson(const TClassInfo& c) {
    TJson j = TJson::object();
    j["id"] = c.ID;
    j["name"] = c.Name;
    j["workingDays"] = WeekDaysToJson(c.WorkingDays);
    j["minHoursPerDay"] = c.MinHoursPerDay;
    j["maxHoursPerDay"] = c.MaxHoursPerDay;
    j["ownRoomID"] = c.OwnRoomID;
    j["shift"] = c.Shift;
    return j;
}

// ownerClassID is written, but the reader never reads it back. It takes a class room's owner from
// the class that names the room.
TJson RoomToJson(const TRoomInfo& r) {
    TJson j = TJson::object();
    j["id"] = r.ID;
    j["name"] = r.Name;
    j["isClassRoom"] = r.IsClassRoom;
    j["ownerClassID"] = r.OwnerClassID;
    return j;
}

// The hour count is written under "hours", the key ReadRelations reads.
TJson LoadToJson(const TLoad& l) {
    TJson j = TJson::object();
    j["teacherID"] = l.TeacherID;
    j["subjectID"] = l.SubjectID;
    j["classID"] = l.ClassID;
    j["hours"] = l.HoursPerCycle;
    return j;
}

TJson PairToJson(std::int32_t classID, std::int32_t subjectID) {
    TJson j = TJson::object();
    j["classID"] = classID;
    j["subjectID"] = subjectID;
    return j;
}

// Asks GetRoomRequirement for every class-subject pair, in class ID order and then subject ID
// order. A requirement is written only when both its class and its subject exist. With 30 classes
// and 20 subjects, that is 600 lookups.
TJson RoomRequirementsToJson(const TScheduleInput& input) {
    TJson out = TJson::array();
    const auto subjects = input.AllSubjects();
    for (const auto& c : input.AllClasses()) {
        for (const auto& s : subjects) {
            std::int32_t room = -1;
            if (!input.GetRoomRequirement(c.ID, s.ID, room)) continue;
            TJson j = PairToJson(c.ID, s.ID);
            j["roomID"] = room;
            out.push_back(std::move(j));
        }
    }
    return out;
}

// Each section uses the key that ReadRecords or ReadRelations looks up. If a key here stops
// matching, imports fall back to defaults or empty lists without any error.
TJson InputToJsonTree(const TScheduleInput& input) {
    TJson root = TJson::object();
    root["version"] = kFormatVersion;
    root["options"] = OptionsToJson(input.Options());
    root["classes"] = ArrayOf(input.AllClasses(), ClassToJson);
    root["subjects"] = ArrayOf(input.AllSubjects(), [](const TSubjectInfo& s) {
        TJson j = TJson::object();
        j["id"] = s.ID;
        j["name"] = s.Name;
        return j;
    });
    root["teachers"] = ArrayOf(input.AllTeachers(), [](const TTeacherInfo& t) {
        TJson j = TJson::object();
        j["id"] = t.ID;
        j["name"] = t.Name;
        // "target" holds TargetHoursPerCycle, the key ReadRecords reads.
        j["target"] = t.TargetHoursPerCycle;
        return j;
    });
    root["rooms"] = ArrayOf(input.AllRooms(), RoomToJson);
    root["loads"] = ArrayOf(input.AllLoads(), LoadToJson);
    root["splits"] = ArrayOf(input.AllSplits(), [](const TSplit& s) {
        TJson j = PairToJson(s.ClassID, s.SubjectID);
        j["groupCount"] = s.GroupCount;
        return j;
    });
    root["roomReqs"] = RoomRequirementsToJson(input);
    root["earlyPrefs"] = ArrayOf(input.AllEarlyPreferences(), [](const TEarlyPreference& p) {
        TJson j = PairToJson(p.ClassID, p.SubjectID);
        j["weight"] = p.Weight;
        return j;
    });
    root["consecutivePrefs"] = ArrayOf(input.AllConsecutivePreferences(), [](const TConsecutivePreference& p) {
        TJson j = PairToJson(p.ClassID, p.SubjectID);
        j["policy"] = PolicyToText(p.Policy);
        return j;
    });
    root["allowedGaps"] = ArrayOf(input.AllAllowedGaps(), [](const TAllowedGap& g) {
        TJson j = TJson::object();
        j["classID"] = g.ClassID;
        j["week"] = g.Week;
        j["day"] = WeekDayToText(g.Day);
        j["hour"] = g.Hour;
        return j;
    });
    root["teacherUnavailable"] = ArrayOf(input.AllTeacherUnavailabilities(), [](const TTeacherUnavailability& u) {
        TJson j = TJson::object();
        j["teacherID"] = u.TeacherID;
        j["week"] = u.Week;
        j["day"] = WeekDayToText(u.Day);
        j["hour"] = u.Hour;
        return j;
    });
    return root;
}

// ---------------------------------------------------------- input reading

double ReadWeight(const TJson* obj, std::string_view name, double def) {
    // Falls back to def for a weight that is not finite or whose magnitude is above
    // kJsonMaxWeight. A weight exactly at the bound is accepted.
    const double weight = JsonGetFloat(obj, name, def);
    return std::isfinite(weight) && std::fabs(weight) <= kJsonMaxWeight ? weight : def;
}

TSolverWeights ReadWeights(const TJson* w) {
    // Starts from the defaults, so every weight that is missing or rejected keeps its default
    // value.
    TSolverWeights out = TSolverWeights::Default();
    out.EarlyPreference = ReadWeight(w, "earlyPreference", out.EarlyPreference);
    out.ConsecutiveViolation = ReadWeight(w, "consecutiveViolation", out.ConsecutiveViolation);
    out.TeacherUnavailable = ReadWeight(w, "teacherUnavailable", out.TeacherUnavailable);
    out.TeacherGap = ReadWeight(w, "teacherGap", out.TeacherGap);
    out.ClassMinHours = ReadWeight(w, "classMinHours", out.ClassMinHours);
    return out;
}

// A missing, zero or negative shiftCount leaves the shift fields as they are. A larger count is
// cut to 3, so 5 becomes 3.
void ReadShifts(const TJson* o, TSolverOptions& out) {
    const std::int32_t count = JsonGetInt(o, "shiftCount", 0);
    if (count <= 0) return;
    out.ShiftCount = std::min(count, 3);
    const TJson* hours = JsonGetArray(o, "shiftHours");
    // Without a shiftHours array, the count is still taken but the hours keep their previous
    // values.
    if (hours == nullptr) return;
    for (std::size_t i = 0; i < out.ShiftHours.size(); ++i)
        out.ShiftHours[i] = i < hours->size() ? IntegerFromText<std::int32_t>(TextOf((*hours)[i])).value_or(0) : 0;
}

TSolverOptions ReadOptions(const TJson* o) {
    // Starts from the defaults, so a missing member keeps its default. An unknown form text reads
    // as SingleWeek.
    TSolverOptions out = TSolverOptions::Default();
    out.Form = TextToFormType(JsonGetStr(o, "form", "SingleWeek"));
    out.HoursPerDay = JsonGetInt(o, "hoursPerDay", out.HoursPerDay);
    // Read as a 64-bit number and held at the field's range: wrapped, 2^32 would
    // become 0, no limit at all.
    out.TimeLimitMs = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        JsonGetInt64(o, "timeLimitMs", out.TimeLimitMs), 0, std::numeric_limits<std::uint32_t>::max()));
    out.MaxBacktrackSteps = JsonGetInt64(o, "maxBacktrackSteps", out.MaxBacktrackSteps);
    out.AnnealingIterations = JsonGetInt(o, "annealingIterations", out.AnnealingIterations);
    out.InitialTemperature = JsonGetFloat(o, "initialTemperature", out.InitialTemperature);
    out.CoolingFactor = JsonGetFloat(o, "coolingFactor", out.CoolingFactor);
    out.MinTemperature = JsonGetFloat(o, "minTemperature", out.MinTemperature);
    out.RandomSeed = JsonGetInt(o, "randomSeed", out.RandomSeed);
    // The weights are replaced only when "weights" is present as an object.
    if (const TJson* w = JsonGetObject(o, "weights")) out.Weights = ReadWeights(w);
    ReadShifts(o, out);
    // Runs after ReadShifts, so it sees the shift count and hours just read.
    out.RecomputeHoursPerDay();
    return out;
}

// A linear scan in which the first match wins. An entry with the right ID that is not flagged
// isClassRoom does not count.
const TJson* FindClassRoomEntry(const TJson* rooms, std::int32_t roomID) {
    if (rooms == nullptr) return nullptr;
    for (const TJson& r : *rooms)
        if (JsonGetInt(&r, "id", -1) == roomID && JsonGetBool(&r, "isClassRoom", false)) return &r;
    return nullptr;
}

// Every class room a class names must exist before the first class is added:
// otherwise a class without an own room could take that ID for its new room and
// the later class would silently point at another class's room.
void ReadNamedClassRooms(const TJson* classes, const TJson* rooms, TScheduleInput& input) {
    ForEachObject(classes, "classes", [&](const TJson& c) {
        const std::int32_t roomID = JsonGetInt(&c, "ownRoomID", -1);
        if (roomID == -1) return;
        const TJson* entry = FindClassRoomEntry(rooms, roomID);
        // Adds nothing when no class-room entry has that ID or when the room already exists, for
        // example when a second class names the same room. That class still keeps the ID as its
        // own room.
        if (entry == nullptr || input.HasRoom(roomID)) return;
        TRoomInfo room;
        room.ID = roomID;
        // When the entry has no name, the room takes the class name with a fixed suffix.
        room.Name = JsonGetStr(entry, "name", JsonGetStr(&c, "name", "") + " otağı");
        room.IsClassRoom = true;
        // The owner comes from the class being read, not from the room entry.
        room.OwnerClassID = JsonGetInt(&c, "id", -1);
        input.AddRoom(room);
    });
}

// Must run after ReadNamedClassRooms. Missing values give 0 to 7 hours a day and shift 0. A
// missing or non-array workingDays gives a default-constructed TWeekDays.
void ReadClasses(const TJson* classes, TScheduleInput& input) {
    ForEachObject(classes, "classes", [&](const TJson& c) {
        TClassInfo info;
        info.ID = JsonGetInt(&c, "id", -1);
        info.Name = JsonGetStr(&c, "name", "");
        info.WorkingDays = JsonToWeekDays(JsonGetArray(&c, "workingDays"));
        info.MinHoursPerDay = JsonGetInt(&c, "minHoursPerDay", 0);
        info.MaxHoursPerDay = JsonGetInt(&c, "maxHoursPerDay", 7);
        info.OwnRoomID = JsonGetInt(&c, "ownRoomID", -1);
        info.Shift = JsonGetInt(&c, "shift", 0);
        input.AddClass(info);
    });
}

// Subjects and teachers pass their JSON IDs into the add calls. Rooms flagged isClassRoom are
// skipped here and come only from ReadNamedClassRooms, so a class room that no class names is not
// imported.
void ReadRecords(const TJson& root, TScheduleInput& input) {
    ForEachObject(JsonGetArray(&root, "subjects"), "subjects", [&](const TJson& s) {
        input.AddSubject(TSubjectInfo{JsonGetInt(&s, "id", -1), JsonGetStr(&s, "name", "")});
    });
    ForEachObject(JsonGetArray(&root, "teachers"), "teachers", [&](const TJson& t) {
        input.AddTeacher(TTeacherInfo{JsonGetInt(&t, "id", -1), JsonGetStr(&t, "name", ""), JsonGetInt(&t, "target", 0)});
    });
    const TJson* rooms = JsonGetArray(&root, "rooms");
    ForEachObject(rooms, "rooms", [&](const TJson& r) {
        if (JsonGetBool(&r, "isClassRoom", false)) return;  // added with the class that names it
        input.AddRoom(TRoomInfo{JsonGetInt(&r, "id", -1), JsonGetStr(&r, "name", ""), false, -1});
    });
    const TJson* classes = JsonGetArray(&root, "classes");
    ReadNamedClassRooms(classes, rooms, input);
    ReadClasses(classes, input);
}

// Runs after ReadRecords, so every relation is added with all records already present. Missing
// numbers take defaults: IDs -1, hours 1, groupCount 2 and weight 1.0. An unknown policy text
// becomes NoPreference, while an unknown day text throws.
void ReadRelations(const TJson& root, TScheduleInput& input) {
    ForEachObject(JsonGetArray(&root, "loads"), "loads", [&](const TJson& l) {
        input.AddLoad(JsonGetInt(&l, "teacherID", -1), JsonGetInt(&l, "subjectID", -1), JsonGetInt(&l, "classID", -1),
                      JsonGetInt(&l, "hours", 1));
    });
    ForEachObject(JsonGetArray(&root, "splits"), "splits", [&](const TJson& s) {
        // SetSplit takes the subject first, so the IDs are passed in that order.
        input.SetSplit(JsonGetInt(&s, "subjectID", -1), JsonGetInt(&s, "classID", -1), JsonGetInt(&s, "groupCount", 2));
    });
    ForEachObject(JsonGetArray(&root, "roomReqs"), "roomReqs", [&](const TJson& r) {
        input.SetRoomRequirement(JsonGetInt(&r, "classID", -1), JsonGetInt(&r, "subjectID", -1),
                                 JsonGetInt(&r, "roomID", -1));
    });
    ForEachObject(JsonGetArray(&root, "earlyPrefs"), "earlyPrefs", [&](const TJson& p) {
        input.SetEarlyPreference(JsonGetInt(&p, "classID", -1), JsonGetInt(&p, "subjectID", -1),
                                 ReadWeight(&p, "weight", 1.0));
    });
    ForEachObject(JsonGetArray(&root, "consecutivePrefs"), "consecutivePrefs", [&](const TJson& p) {
        input.SetConsecutivePolicy(JsonGetInt(&p, "classID", -1), JsonGetInt(&p, "subjectID", -1),
                                   TextToPolicy(JsonGetStr(&p, "policy", "NoPreference")));
    });
    ForEachObject(JsonGetArray(&root, "allowedGaps"), "allowedGaps", [&](const TJson& g) {
        input.AddAllowedGap(JsonGetInt(&g, "classID", -1), JsonGetInt(&g, "week", 0),
                            TextToWeekDay(JsonGetStr(&g, "day", "Monday")), JsonGetInt(&g, "hour", 0));
    });
    ForEachObject(JsonGetArray(&root, "teacherUnavailable"), "teacherUnavailable", [&](const TJson& u) {
        input.AddTeacherUnavailable(JsonGetInt(&u, "teacherID", -1), JsonGetInt(&u, "week", 0),
                                    TextToWeekDay(JsonGetStr(&u, "day", "Monday")), JsonGetInt(&u, "hour", 0));
    });
}

// --------------------------------------------------------- result writing

TJson StatsToJson(const TSolverStats& s) {
    // These keys must match StatsFromJson.
    TJson j = TJson::object();
    j["backtrackSteps"] = s.BacktrackSteps;
    j["annealingIterations"] = s.AnnealingIterations;
    j["totalElapsedMs"] = s.TotalElapsedMs;
    j["constructPhaseMs"] = s.ConstructPhaseMs;
    j["optimizePhaseMs"] = s.OptimizePhaseMs;
    j["initialSoftCost"] = s.InitialSoftCost;
    j["finalSoftCost"] = s.FinalSoftCost;
    return j;
}

// roomID is left out when the atom has none, and the groups keep their stored order.
TJson PlacedToJson(const TAtomLesson& atom, const TSlotKey& slot) {
    TJson j = TJson::object();
    j["atomID"] = atom.AtomID;
    j["classID"] = atom.ClassID;
    j["subjectID"] = atom.SubjectID;
    PutUnlessNone(j, "roomID", atom.RoomID);
    j["slot"] = SlotToJson(slot);
    j["groups"] = ArrayOf(atom.Groups, [](const TGroupAssignment& g) {
        TJson gj = TJson::object();
        gj["teacherID"] = g.TeacherID;
        gj["groupIndex"] = g.GroupIndex;
        return gj;
    });
    return j;
}

// Walks the input's cycle, but never past the schedule's own grid: after an
// import the input's dimensions may differ from those of the kept result.
TJson PlacedLessonsToJson(const TSchedule& schedule, const TScheduleInput& input,
                          const std::vector<TAtomLesson>& atoms) {
    // Indexes the atoms by ID for the cell lookups below. When two atoms share an ID, the later
    // one wins.
    std::unordered_map<std::int32_t, const TAtomLesson*> byID;
    for (const auto& a : atoms) byID[a.AtomID] = &a;
    // For example, an input with 2 weeks and 8 hours against a kept schedule of 1 week and 7 hours
    // walks 1 week and 7 hours.
    const std::int32_t weeks = std::min(input.Options().WeeksInCycle(), schedule.WeeksInCycle());
    const std::int32_t hours = std::min(input.Options().HoursPerDay, schedule.HoursPerDay());
    TJson out = TJson::array();
    // Output runs by class, then week, day and hour. An atom found in several cells is written
    // once per cell, and cells whose atom ID is not in atoms are skipped.
    for (const auto& c : input.AllClasses())
        for (std::int32_t w = 0; w < weeks; ++w)
            for (int d = 0; d < kDaysPerWeek; ++d)
                for (std::int32_t h = 0; h < hours; ++h) {
                    const TSlotKey slot = TSlotKey::Make(w, static_cast<TWeekDay>(d), h);
                    const std::int32_t atomID = schedule.ClassAtom(c.ID, slot);
                    if (atomID == -1) continue;
                    const auto it = byID.find(atomID);
                    if (it != byID.end()) out.push_back(PlacedToJson(*it->second, slot));
                }
    return out;
}

// IDs equal to -1 are left out, but slot is always written.
TJson ViolationToJson(const TViolation& v) {
    TJson j = TJson::object();
    j["kind"] = ViolationKindToText(v.Kind);
    j["description"] = v.Description;
    PutUnlessNone(j, "atomID", v.AtomID);
    PutUnlessNone(j, "classID", v.ClassID);
    PutUnlessNone(j, "teacherID", v.TeacherID);
    PutUnlessNone(j, "subjectID", v.SubjectID);
    PutUnlessNone(j, "roomID", v.RoomID);
    j["slot"] = SlotToJson(v.Slot);
    return j;
}

// --------------------------------------------------------- result reading

TAtomLesson PlacedAtomFromJson(const TJson& e) {
    // SequenceIndex and TotalInCycle are not stored in the JSON, so they are reset to 0. The
    // groups keep the order of the array.
    TAtomLesson atom;
    atom.AtomID = JsonGetInt(&e, "atomID", -1);
    atom.ClassID = JsonGetInt(&e, "classID", -1);
    atom.SubjectID = JsonGetInt(&e, "subjectID", -1);
    atom.RoomID = JsonGetInt(&e, "roomID", -1);
    atom.SequenceIndex = 0;
    atom.TotalInCycle = 0;
    ForEachObject(JsonGetArray(&e, "groups"), "groups", [&](const TJson& g) {
        atom.Groups.push_back(TGroupAssignment{JsonGetInt(&g, "groupIndex", 0), JsonGetInt(&g, "teacherID", -1)});
    });
    return atom;
}

// The figures of the run that made the result, as StatsToJson wrote them.
TSolverStats StatsFromJson(const TJson* s) {
    // A missing stats object yields all zeros and soft costs of 0.0, because every getter then
    // receives a null object.
    TSolverStats stats;
    stats.BacktrackSteps = JsonGetInt64(s, "backtrackSteps", 0);
    stats.AnnealingIterations = JsonGetInt(s, "annealingIterations", 0);
    stats.TotalElapsedMs = static_cast<std::uint32_t>(JsonGetInt64(s, "totalElapsedMs", 0));
    stats.ConstructPhaseMs = static_cast<std::uint32_t>(JsonGetInt64(s, "constructPhaseMs", 0));
    stats.OptimizePhaseMs = static_cast<std::uint32_t>(JsonGetInt64(s, "optimizePhaseMs", 0));
    stats.InitialSoftCost = JsonGetFloat(s, "initialSoftCost", 0.0);
    stats.FinalSoftCost = JsonGetFloat(s, "finalSoftCost", 0.0);
    return stats;
}

}  // namespace

// ------------------------------------------------------------ enumerations

std::string WeekDayToText(TWeekDay day) { return TextAt(kDayTexts, day, "?"); }

// The only enum reader that throws. "tuesday" and "TUESDAY" both give the Tuesday ordinal, and any
// other text fails the read.
TWeekDay TextToWeekDay(std::string_view text) {
    if (const auto i = OrdinalOf(kDayTexts, text)) return static_cast<TWeekDay>(*i);
    throw EScheduleJson(Format("Naməlum həftə günü: \"%s\"", std::string(text).c_str()));
}

std::string FormTypeToText(TFormType form) { return TextAt(kFormTexts, form, kFormTexts[0]); }

// Also accepts the short forms "single" and "altust" in any case, checked before the full names.
// Unknown text reads as ftSingleWeek.
TFormType TextToFormType(std::string_view text) {
    if (SameTextIgnoringAsciiCase(text, "single")) return ftSingleWeek;
    if (SameTextIgnoringAsciiCase(text, "altust")) return ftAltUstWeek;
    return static_cast<TFormType>(OrdinalOf(kFormTexts, text).value_or(ftSingleWeek));
}

std::string PolicyToText(TConsecutivePolicy policy) { return TextAt(kPolicyTexts, policy, kPolicyTexts[0]); }

TConsecutivePolicy TextToPolicy(std::string_view text) {
    return static_cast<TConsecutivePolicy>(OrdinalOf(kPolicyTexts, text).value_or(cpNoPreference));
}

std::string StatusToText(TScheduleResultStatus status) { return TextAt(kStatusTexts, status, "?"); }

// An unknown or missing status reads as srInfeasible.
TScheduleResultStatus TextToStatus(std::string_view text) {
    return static_cast<TScheduleResultStatus>(OrdinalOf(kStatusTexts, text).value_or(srInfeasible));
}

std::string ViolationKindToText(TViolationKind kind) { return TextAt(kKindTexts, kind, "?"); }

// Lists the days Monday first, whatever order they were included in.
TJson WeekDaysToJson(TWeekDays days) {
    TJson out = TJson::array();
    for (int d = 0; d < kDaysPerWeek; ++d)
        if (days.Contains(static_cast<TWeekDay>(d))) out.push_back(kDayTexts[d]);
    return out;
}

TWeekDays JsonToWeekDays(const TJson* value) {
    TWeekDays days;
    if (value == nullptr || !value->is_array()) return days;
    // An element naming no day throws through TextToWeekDay. A number such as 1 also throws,
    // because its text "1" is not a day name. A repeated day is simply included again.
    for (const TJson& element : *value) days.Include(TextToWeekDay(TextOf(element)));
    return days;
}

// ----------------------------------------------------------------- getters

std::string JsonGetStr(const TJson* obj, std::string_view name, const std::string& def) {
    // A present member that is an object, an array or null reads as an empty string, not as def.
    const TJson* m = Member(obj, name);
    return m == nullptr ? def : TextOf(*m);
}

std::int32_t JsonGetInt(const TJson* obj, std::string_view name, std::int32_t def) {
    const TJson* m = Member(obj, name);
    // A present member that does not convert to int32, such as "abc", 2.5 or 3000000000, gives
    // def.
    return m == nullptr ? def : IntegerOf<std::int32_t>(*m).value_or(def);
}

std::int64_t JsonGetInt64(const TJson* obj, std::string_view name, std::int64_t def) {
    const TJson* m = Member(obj, name);
    return m == nullptr ? def : IntegerOf<std::int64_t>(*m).value_or(def);
}

double JsonGetFloat(const TJson* obj, std::string_view name, double def) {
    const TJson* m = Member(obj, name);
    if (m == nullptr) return def;
    // Numbers are taken as they are. Strings such as "0.5" are parsed, and anything else gives
    // def.
    if (m->is_number()) return m->get<double>();
    return FloatFromText(TextOf(*m)).value_or(def);
}

bool JsonGetBool(const TJson* obj, std::string_view name, bool def) {
    const TJson* m = Member(obj, name);
    if (m == nullptr) return def;
    if (m->is_boolean()) return m->get<bool>();
    // A non-boolean member gives true only for the text "true" in any ASCII case. Every other
    // value, such as 1 or "yes", gives false, not def.
    return SameTextIgnoringAsciiCase(TextOf(*m), "true");
}

const TJson* JsonGetArray(const TJson* obj, std::string_view name) {
    const TJson* m = Member(obj, name);
    // Null unless the member is an array, so an object in its place reads as no list.
    return m != nullptr && m->is_array() ? m : nullptr;
}

const TJson* JsonGetObject(const TJson* obj, std::string_view name) {
    const TJson* m = Member(obj, name);
    return m != nullptr && m->is_object() ? m : nullptr;
}

// ------------------------------------------------------------------- input

std::string ToJson(const TScheduleInput* input) {
    if (input == nullptr) throw EScheduleJson("ToJson: Input nil ola bilməz.");
    return Dump(InputToJsonTree(*input));
}

std::string ToJson(const TScheduleInput& input) { return ToJson(&input); }

std::unique_ptr<TScheduleInput> InputFromJsonText(std::string_view text, TJsonTextEncoding encoding) {
    // The depth scan runs first, on the raw bytes, before the parser builds anything. The brackets
    // and quotes it counts are the same bytes in both encodings.
    if (NestsDeeperThan(text, kJsonMaxDepth)) throw EScheduleJson(TooDeepMessage());
    const TJson root = ParseText(text, encoding);
    if (root.is_discarded()) throw EScheduleJson("JSON parse uğursuz oldu.");
    if (!root.is_object()) throw EScheduleJson("JSON kök obyekt deyil.");
    return FromJson(&root);
}

std::unique_ptr<TScheduleInput> FromJson(const TJson* obj) {
    if (obj == nullptr) throw EScheduleJson("FromJson: obyekt boşdur.");
    if (!obj->is_object()) throw EScheduleJson("JSON kök obyekt deyil.");
    // Only versions above kFormatVersion are refused. A missing version, 0 or a negative value is
    // read with the same code.
    const std::int32_t version = JsonGetInt(obj, "version", kFormatVersion);
    if (version > kFormatVersion)
        throw EScheduleJson(Format("JSON formatı versiyası %d - bu versiya yalnız %d-ə qədər dəstəklənir.", version,
                                   kFormatVersion));
    auto input = std::make_unique<TScheduleInput>();
    // Options come before records and records before relations, so each step finds the earlier
    // ones already in place.
    if (const TJson* options = JsonGetObject(obj, "options")) input->SetOptions(ReadOptions(options));
    ReadRecords(*obj, *input);
    ReadRelations(*obj, *input);
    return input;
}

std::unique_ptr<TScheduleInput> FromJson(const TJson& obj) { return FromJson(&obj); }

// ------------------------------------------------------------------ result

std::string ResultToJson(const TScheduleResult& result, const TScheduleInput& input,
                         const std::vector<TAtomLesson>& atoms) {
    TJson root = TJson::object();
    root["version"] = kFormatVersion;
    root["status"] = StatusToText(result.Status());
    root["stats"] = StatsToJson(result.Stats());
    root["softCost"] = result.SoftCost();
    // Lessons are written against the given input and atoms. A cell whose atom is not in atoms is
    // left out.
    root["placed"] = PlacedLessonsToJson(result.Schedule(), input, atoms);
    root["hardViolations"] = ArrayOf(result.HardViolations(), ViolationToJson);
    root["softViolations"] = ArrayOf(result.SoftViolations(), ViolationToJson);
    return Dump(root);
}

// Builds an empty schedule sized from the input's current options, not from the saved document,
// and places each stored lesson into it. One error text covers every failure of depth, parsing or
// root type.
std::unique_ptr<TScheduleResult> ResultFromJson(std::string_view text, const TScheduleInput& input,
                                                TJsonTextEncoding encoding) {
    const char* const kInvalid = "Yararsız JSON: TScheduleResult";
    if (NestsDeeperThan(text, kJsonMaxDepth)) throw EScheduleJson(kInvalid);
    const TJson root = ParseText(text, encoding);
    if (root.is_discarded() || !root.is_object()) throw EScheduleJson(kInvalid);
    const TSolverOptions& options = input.Options();
    auto result =
        std::make_unique<TScheduleResult>(std::make_unique<TSchedule>(options.WeeksInCycle(), options.HoursPerDay));
    // A missing status reads as "Infeasible".
    result->SetStatus(TextToStatus(JsonGetStr(&root, "status", "Infeasible")));
    result->SetSoftCost(JsonGetFloat(&root, "softCost", 0.0));
    // Kept, so that a project saved again writes the run it was made by.
    result->SetStats(StatsFromJson(JsonGetObject(&root, "stats")));
    TSchedule& schedule = result->Schedule();
    ForEachObject(JsonGetArray(&root, "placed"), "placed", [&](const TJson& e) {
        TAtomLesson atom = PlacedAtomFromJson(e);
        const TSlotKey slot = SlotFromJson(JsonGetObject(&e, "slot"));
        if (!schedule.InGrid(slot)) return;  // a lesson outside this cycle has no cell to go to
        // Every placed entry is placed and kept as an atom of its own. An atom written for several
        // cells therefore comes back as that many atoms sharing one AtomID.
        schedule.Place(atom, slot);
        result->MutableAtoms().push_back(std::move(atom));
    });
    return result;
}

}  // namespace korvane
