// The program's texts (UTF-8 in std::string and std::string_view) as Qt strings.
//
// Thread contract: none; a pure function.
#pragma once

#include <QString>
#include <string_view>

namespace wirbelix {

// The UTF-8 text as a QString, zero bytes included: the whole view, not up to its first zero.
inline QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace wirbelix
