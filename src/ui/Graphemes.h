#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// User-perceived characters (grapheme clusters), counted the way the typing
// tutor counts them, so a limit of five letters allows five accented letters.
namespace Graphemes {

std::vector<std::string> split(std::string_view utf8);
qsizetype count(const QString& text);
// The first n user-perceived characters of a text.
QString prefix(const QString& text, qsizetype n);

} // namespace Graphemes
