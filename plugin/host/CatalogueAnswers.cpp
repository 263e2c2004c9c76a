/*
 * Turns a host's question about parameters into a 64-bit answer read from one catalogue.
 * IsCatalogueCode and ReadsPassedInstance tell the dispatcher whether a code belongs here and
 * whose catalogue to use; CatalogueAnswer then picks the helper for the code. Simple questions
 * carry the parameter index in the input itself, the others a pointer to a request struct. Text
 * pointers handed out lead into the catalogue's own storage, so they hold only while that entry
 * lives unchanged.
 */
#include "host/CatalogueAnswers.h"

#include <string>

#include "host/Answers.h"
#include "host/FFGLPluginManager.h"

namespace orvo::host {
namespace {

FFMixed Name(const ParameterInfo* info) { return Pointer(info ? info->name.c_str() : nullptr); }

FFMixed Default(const ParameterInfo* info) {
  if (!info) return Result(FF_FAIL);
  if (IsTextType(info->type)) return Pointer(info->defaultText.c_str());
  // The host gets the raw bits: a default of 0.5 is answered as 0x3F000000, not as 0 or 1.
  return FloatBits(info->defaultValue);
}

FFMixed ElementCount(const ParameterInfo* info) {
  return Result(info ? static_cast<FFUInt32>(info->elements.size()) : FF_FAIL);
}

FFMixed Visibility(const ParameterInfo* info) {
  return Result(info ? (info->visible ? 1u : 0u) : FF_FAIL);
}

const ParameterInfo::Element* FindElement(const CFFGLPluginManager& catalogue,
                                          const GetParameterElementNameStruct* request) {
  const ParameterInfo* info = request ? catalogue.FindParamInfo(request->ParameterNumber) : nullptr;
  // A null request leaves info null, so the request is read only when it exists. With 3 elements,
  // numbers 0 to 2 are found and 3 gives null.
  if (!info || request->ElementNumber >= info->elements.size()) return nullptr;
  return &info->elements[request->ElementNumber];
}

FFMixed ElementName(const CFFGLPluginManager& catalogue, FFMixed input) {
  const auto* element =
      FindElement(catalogue, static_cast<const GetParameterElementNameStruct*>(input.PointerValue));
  return Pointer(element ? element->label.c_str() : nullptr);
}

FFMixed ElementValue(const CFFGLPluginManager& catalogue, FFMixed input) {
  const auto* element = FindElement(
      catalogue, static_cast<const GetParameterElementValueStruct*>(input.PointerValue));
  return element ? FloatBits(element->value) : Result(FF_FAIL);
}

// An index outside the catalogue still gets an answer: the range 0..1.
FFMixed Range(const CFFGLPluginManager& catalogue, FFMixed input) {
  auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
  if (!request) return Result(FF_FAIL);
  const ParameterInfo* info = catalogue.FindParamInfo(request->parameterNumber);
  request->range = info ? info->range : RangeStruct{0.0f, 1.0f};
  return Result(FF_SUCCESS);
}

FFMixed Group(const CFFGLPluginManager& catalogue, FFMixed input) {
  const auto* request = static_cast<const GetStringStruct*>(input.PointerValue);
  const ParameterInfo* info = request ? catalogue.FindParamInfo(request->parameterNumber) : nullptr;
  // An index outside the catalogue copies an empty text and succeeds; FF_FAIL comes only from a
  // missing request or buffer.
  return Result(CopyToHostBuffer(request, info ? info->group : std::string()));
}

}  // namespace

bool IsCatalogueCode(FFUInt32 code) {
  switch (code) {
    case FF_GET_NUM_PARAMETERS:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DEFAULT:
    case FF_GET_PARAMETER_TYPE:
    case FF_GET_NUM_PARAMETER_ELEMENTS:
    case FF_GET_PARAMETER_USAGE:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_GET_RANGE:
    case FF_GET_PRAMETER_VISIBILITY:
    case FF_GET_PARAM_GROUP: return true;
    default: return false;
  }
}

bool ReadsPassedInstance(FFUInt32 code) {
  return code == FF_GET_NUM_PARAMETER_ELEMENTS || code == FF_GET_PARAMETER_ELEMENT_NAME ||
         code == FF_GET_PARAMETER_ELEMENT_VALUE || code == FF_GET_PRAMETER_VISIBILITY;
}

FFMixed NoCatalogueAnswer(FFUInt32 code) {
  // The name codes are answered with an address, where FF_FAIL would look like a non-null pointer
  // to read from.
  const bool answersText = code == FF_GET_PARAMETER_NAME || code == FF_GET_PARAMETER_ELEMENT_NAME;
  return answersText ? Pointer(nullptr) : Result(FF_FAIL);
}

FFMixed CatalogueAnswer(FFUInt32 code, FFMixed input, const CFFGLPluginManager& catalogue) {
  // For the element, range and group codes the input is a pointer, so this index is meaningless.
  // FindParamInfo checks it against the size before reading, and those cases ignore info and look
  // up the index in their request.
  const ParameterInfo* info = catalogue.FindParamInfo(input.UIntValue);
  switch (code) {
    case FF_GET_NUM_PARAMETERS: return Result(catalogue.GetNumParams());
    case FF_GET_PARAMETER_NAME: return Name(info);
    case FF_GET_PARAMETER_DEFAULT: return Default(info);
    case FF_GET_PARAMETER_TYPE: return Result(info ? info->type : FF_FAIL);
    case FF_GET_NUM_PARAMETER_ELEMENTS: return ElementCount(info);
    case FF_GET_PARAMETER_USAGE: return Result(info ? info->usage : FF_FAIL);
    case FF_GET_PRAMETER_VISIBILITY: return Visibility(info);
    case FF_GET_PARAMETER_ELEMENT_NAME: return ElementName(catalogue, input);
    case FF_GET_PARAMETER_ELEMENT_VALUE: return ElementValue(catalogue, input);
    case FF_GET_RANGE: return Range(catalogue, input);
    case FF_GET_PARAM_GROUP: return Group(catalogue, input);
    default: return Result(FF_FAIL);
  }
}

}  // namespace orvo::host
