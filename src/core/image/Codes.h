#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The maps from the texts that the DALI access page stores to the codes of the image, and
// back to names for reading an image.
namespace telvari::image {

// 1 for a sensor, 0 for a device, decided as the page's check decides it.
int Code_DevSen(std::string_view text);

// Type code of a sensor (object 1) or device (object 0) type; 0 for a text in neither list.
// Letter case and surrounding blanks are ignored, as the page's check ignores them.
int Code_Type(int objectCode, std::string_view text);

// Push-button event code; any other text read as an integer, default 0.
int Code_Event(std::string_view text);

// Operation code of a function row; 0 for an unknown text.
int Code_Function(std::string_view text);

// Condition code of a function row; 0 for an unknown text.
int Code_Condition(std::string_view text);

// The value a function compares with: an event's number, or the text as a decimal number
// with "," or "." as the separator; 1.0 when it is neither.
float Code_Value(std::string_view text);

// Channel code 0..80 of a DALI target: "DALI Channel n" gives n, "DALI Group g" 63 + g,
// "DALI Broadcast" 80, anything else 0.
long long Code_Channel(std::string_view text);

// The function a rule starts, read as the page's check reads it; 0 when that is no number.
int ruleFunctionNumber(std::string_view text);

// Names for an image reader; an empty text where the code has no name.
std::string typeName(int objectCode, int typeCode);
std::string eventName(int eventCode);
std::string functionName(int functionCode);
std::string conditionName(int conditionCode);
std::string channelName(int channelCode);

} // namespace telvari::image
