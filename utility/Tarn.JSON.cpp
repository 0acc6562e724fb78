// The value model: the base value, the scalars and what the containers share.

#include "utility/Tarn.JSON.h"

#include "utility/Tarn.JSON.Containers.h"
#include "utility/Tarn.JSON.Writer.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

#include <charconv>
#include <cmath>

namespace Tarn {

namespace {

// Being noreturn lets the accessors below end without a return value.
[[noreturn]] void RaiseNotOfType(const char* kind) {
    throw rtl::Exception(std::string("JValue is not of [") + kind + "] type.");
}

} // namespace

// count is exclusive: with 3 the indices 0 to 2 pass, and with 0 none does.
void JsonDetail::CheckIndex(int index, int count) {
    if (index < 0 || index >= count)
        throw rtl::EArgumentOutOfRangeException("Argument out of range");
}

IJObject TJValue::AsObject() {
    RaiseNotOfType("OBJECT");
}
IJArray TJValue::AsArray() {
    RaiseNotOfType("ARRAY");
}
std::string TJValue::AsString() const {
    RaiseNotOfType("STRING");
}
// TJFloat does not override this, so asking a float for an integer raises instead of rounding.
int64_t TJValue::AsInteger() const {
    RaiseNotOfType("INTEGER");
}
double TJValue::AsFloat() const {
    RaiseNotOfType("FLOAT");
}
bool TJValue::AsBoolean() const {
    RaiseNotOfType("BOOLEAN");
}

// Null is whatever claims no other kind, which covers both a plain TJValue and TJNull. A new kind
// of value needs its own test here, or it would count as null.
bool TJValue::IsNull() const {
    return !IsObject() && !IsArray() && !IsString() && !IsInteger() && !IsFloat() && !IsBoolean();
}

// TJNull inherits this, so its copy is a plain TJValue that still answers IsNull and writes null.
IJValue TJValue::Copy() const {
    return std::make_shared<TJValue>();
}

std::string TJValue::ToJSON() const {
    TJsonWriter writer(false, 0);
    WriteTo(writer, 0);
    return writer.Take();
}

// Differs from ToJSON only in the writer's settings and the starting indent; the virtual WriteTo
// decides what to do with them, and the scalars ignore both.
std::string TJValue::Format(int indentation, int baseIdent) const {
    TJsonWriter writer(true, indentation);
    WriteTo(writer, baseIdent);
    return writer.Take();
}

void TJValue::WriteTo(TJsonWriter& writer, int) const {
    writer.Put("null");
}

IJValue TJValue::CreateNew(const std::string& value) {
    return std::make_shared<TJString>(value);
}
// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion and std::string is not. The pointer must not be null.
IJValue TJValue::CreateNew(const char* value) {
    return std::make_shared<TJString>(value);
}
IJValue TJValue::CreateNew(int32_t value) {
    return std::make_shared<TJInteger>(value);
}
IJValue TJValue::CreateNew(double value) {
    return std::make_shared<TJFloat>(value);
}
IJValue TJValue::CreateNew(bool value) {
    return std::make_shared<TJBoolean>(value);
}
IJValue TJValue::CreateNew() {
    return std::make_shared<TJValue>();
}

IJValue TJString::Copy() const {
    return std::make_shared<TJString>(FValue);
}
void TJString::WriteTo(TJsonWriter& writer, int) const {
    writer.String(FValue);
}

IJValue TJInteger::Copy() const {
    return std::make_shared<TJInteger>(FValue);
}
void TJInteger::WriteTo(TJsonWriter& writer, int) const {
    // The longest int64_t text is 20 characters with its sign, so to_chars cannot run out of room
    // here. It writes no terminator, and its end pointer is what Commit needs.
    char* out = writer.Room(24);
    writer.Commit(std::to_chars(out, out + 24, FValue).ptr);
}

IJValue TJFloat::Copy() const {
    return std::make_shared<TJFloat>(FValue);
}
void TJFloat::WriteTo(TJsonWriter& writer, int) const {
    // Not-finite values have no JSON form; null keeps the document readable.
    if (!std::isfinite(FValue))
        writer.Put("null");
    else
        writer.Commit(rtl::FloatToText(writer.Room(rtl::FloatTextSize), FValue));
}

IJValue TJBoolean::Copy() const {
    return std::make_shared<TJBoolean>(FValue);
}
void TJBoolean::WriteTo(TJsonWriter& writer, int) const {
    writer.Put(FValue ? "true" : "false");
}

} // namespace Tarn
