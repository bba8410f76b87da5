// Text conversions of the test driver: UTF-16 window texts to and from UTF-8, and JSON literals.
#pragma once

#include <string>

std::string Utf8Of(const std::wstring& text);
std::wstring WideOf(const std::string& text);

// A JSON string literal of the text, UTF-8 encoded.
std::string Quoted(const std::wstring& text);

// "true" or "false".
const char* JsonBool(bool value);
