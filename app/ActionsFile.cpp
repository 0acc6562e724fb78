#include "app/ActionsFile.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Utf16.h"
#include "platform/win/Environment.h"
#include "utility/Tarn.IniSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace Quellora {

std::string ActionsFilePath() {
    return DatabaseFolder + "actions.json";
}

Tarn::IJObject ToJson(const TActionData& action) {
    const Tarn::IJObject object = Tarn::TJObject::CreateNew();
    object->Put("k", static_cast<int32_t>(action.Kind));
    object->Put("ta", action.TAlarmTime);
    object->Put("tw", static_cast<double>(action.TWaitDuration));
    object->Put("d", static_cast<double>(action.Duration));
    object->Put("a", action.AssetId);
    return object;
}

namespace {

// Seconds as the file holds them: a whole number, clamped to 0..2^31-1 so that a value out of range
// (a negative one, or a larger one an older version wrote) loads and is saved as one that loads
// again. A number with a fraction or another kind of value raises as a damaged file.
uint32_t ReadSeconds(const Tarn::IJValue& value) {
    constexpr double Highest = 2147483647.0;
    if (value->IsFloat()) {
        const double number = value->AsFloat();
        if (std::isfinite(number) && number == std::floor(number) && (number < 0 || number > Highest))
            return number < 0 ? 0 : static_cast<uint32_t>(Highest);
    }
    return static_cast<uint32_t>(std::clamp<int64_t>(value->AsInteger(), 0, int64_t(Highest)));
}

} // namespace

void FromJson(TActionData& action, const Tarn::IJObject& value) {
    action.Clear();
    if (value->KeyExists("k"))
        action.Kind = static_cast<TActionKind>(value->GetMemory("k")->AsInteger() & 0xFF);
    if (value->KeyExists("ta"))
        action.TAlarmTime = value->GetMemory("ta")->AsFloat();
    if (value->KeyExists("tw"))
        action.TWaitDuration = ReadSeconds(value->GetMemory("tw"));
    if (value->KeyExists("d"))
        action.Duration = ReadSeconds(value->GetMemory("d"));
    if (value->KeyExists("a"))
        action.AssetId = value->GetMemory("a")->AsString();
}

namespace {

// The actions of a file; raises when it cannot be read or is damaged.
std::vector<TActionData> ReadActions(const std::string& path) {
    const Tarn::IJArray root = Tarn::TJValue::LoadFromFile(path)->AsArray();
    std::vector<TActionData> loaded;
    for (int i = 0; i < root->Count(); ++i) {
        TActionData action;
        FromJson(action, root->GetMemory(i)->AsObject());
        loaded.push_back(std::move(action));
    }
    return loaded;
}

void WriteActions(const std::string& path) {
    Tarn::TJValue::SaveToFile(ActionsToJson(), path, Tarn::FlushFileToDisk);
}

} // namespace

Tarn::IJArray ActionsToJson() {
    const Tarn::IJArray array = Tarn::TJArray::CreateNew();
    for (const TActionData& action : SessionActions)
        array->Add(ToJson(action));
    return array;
}

TActionsLoad LoadActions() {
    SessionActions.clear();
    const std::string path = ActionsFilePath();
    const std::string aside = path + ".bad";
    if (!rtl::FileExists(path))
        return TActionsLoad::Read;
    std::string bytes;
    std::vector<TActionData> loaded;
    try {
        bytes = rtl::ReadFileBytes(path);
        loaded = ReadActions(path);
    } catch (const rtl::Exception&) {
        // Damaged: keep it for the player instead of overwriting it with an empty list at close.
        if (!rtl::RenameFile(path, aside))
            throw rtl::Exception("The file \"" + path + "\" cannot be read and cannot be kept aside.");
        return TActionsLoad::KeptAside;
    }
    TActionsLoad result = TActionsLoad::Read;
    // Malformed UTF-8 was read as U+FFFD, which the next save would keep for good (a file name
    // that is not UTF-8 would be lost): a copy of the original goes aside unless it is there.
    if (!rtl::IsWellFormedUtf8(bytes) && !(rtl::FileExists(aside) && rtl::ReadFileBytes(aside) == bytes)) {
        if (!rtl::CopyFile(path, aside, false))
            throw rtl::Exception("The file \"" + path + "\" cannot be kept aside.");
        result = TActionsLoad::CopiedAside;
    }
    SessionActions = std::move(loaded);
    return result;
}

void SaveActions() {
    WriteActions(ActionsFilePath());
}

std::string RecoveryFilePath() {
    const std::optional<std::string> state = winapi::GetEnvironmentVariable("XDG_STATE_HOME");
    // Relative values are invalid and ignored, as the base-directory rules say.
    const std::string folder = state && !state->empty() && state->front() == '/'
                                   ? *state
                                   : winapi::GetEnvironmentVariable("HOME").value_or("") + "/.local/state";
    return rtl::IncludeTrailingPathDelimiter(folder) + "Quellora/recovered-actions.json";
}

void SaveRecoveryFile() {
    const std::string path = RecoveryFilePath();
    if (!rtl::ForceDirectories(rtl::ExtractFileDir(path)))
        throw rtl::EFCreateError("Cannot create the folder of \"" + path + "\"");
    WriteActions(path);
}

bool LoadRecoveryFile(std::vector<TActionData>& actions) {
    const std::string path = RecoveryFilePath();
    if (!rtl::FileExists(path))
        return false;
    try {
        actions = ReadActions(path);
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

void DeleteRecoveryFile() {
    rtl::DeleteFile(RecoveryFilePath());
}

bool ActionsCloseRequest(Tarn::TSettingsManager& status,
                         const std::function<void(const std::exception&)>& report) {
    try {
        SaveActions();
        status.Put<double>("Last ran", "App", rtl::Now());
        return true;
    } catch (const std::exception& e) {
        if (report)
            report(e);
        return false;
    }
}

} // namespace Quellora
